/*
 * Carries out recovery writes and removals on one worker thread, so the window thread does not
 * wait for the disk. Write and Remove leave a request under the lock, Run takes it and works
 * unlocked, and Finish waits until none is left. Only the latest request counts, as each replaces
 * the one waiting. A written snapshot is kept for Spare to hand back, and the one condition
 * variable wakes both sides.
 */
#include "app/recovery_writer.h"

RecoveryWriter::RecoveryWriter(RecoveryFolder folder, std::string id, Done done)
    : folder(std::move(folder)), id(std::move(id)), done(std::move(done)), worker(&RecoveryWriter::Run, this) {}

// Run returns only once no request is left, so a waiting one is still carried out before the join
// ends.
RecoveryWriter::~RecoveryWriter() {
    {
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
}

void RecoveryWriter::Write(std::unique_ptr<RecoverySnapshot> snapshot, int64_t now) {
    {
        std::lock_guard<std::mutex> hold(lock);
        // Freed here, on the window thread, only when a newer one replaces it.
        waiting = std::move(snapshot);
        waitingTime = now;
        removeWaiting = false;
    }
    wake.notify_all();
}

void RecoveryWriter::Remove() {
    // Declared outside the locked block, so the snapshot is freed after the lock is released.
    std::unique_ptr<RecoverySnapshot> dropped;
    {
        std::lock_guard<std::mutex> hold(lock);
        dropped = std::move(waiting);
        removeWaiting = true;
    }
    wake.notify_all();
}

void RecoveryWriter::Finish() {
    std::unique_lock<std::mutex> hold(lock);
    wake.wait(hold, [this] { return !waiting && !removeWaiting && !busy; });
}

std::unique_ptr<RecoverySnapshot> RecoveryWriter::Spare() {
    std::lock_guard<std::mutex> hold(lock);
    return std::move(spare);
}

void RecoveryWriter::Run() {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        wake.wait(hold, [this] { return stopping || waiting || removeWaiting; });
        if (!waiting && !removeWaiting) return;  // stopping, with nothing left to do
        std::unique_ptr<RecoverySnapshot> snapshot = std::move(waiting);
        const int64_t now = waitingTime;
        const bool remove = removeWaiting;
        removeWaiting = false;
        // Set under the same lock that took the request, so Finish cannot see an idle moment in
        // between.
        busy = true;
        hold.unlock();
        std::unique_ptr<RecoverySnapshot> freed;
        if (snapshot) {
            std::string why;
            const bool written = folder.Write(id, *snapshot, now, why);
            // Called on the worker thread, without the lock held.
            if (done) done(written, why);
        } else if (remove) {
            folder.Remove(id);
        }
        hold.lock();
        // The work is saved or thrown away: so is the spare, here rather
        // than on the window thread.
        if (remove) freed = std::move(spare);
        else if (snapshot) spare = std::move(snapshot);
        hold.unlock();
        freed.reset();
        hold.lock();
        busy = false;
        wake.notify_all();
    }
}
