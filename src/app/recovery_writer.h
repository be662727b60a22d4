#pragma once
// Writes this run's recovery copy on a thread of its own, so that
// compressing and writing a large map never stalls the window: the window
// thread only takes the snapshot. Requests run in the order given; a write
// still waiting when a newer one comes is dropped for it, and one waiting
// when the copy is to be removed is dropped too.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/recovery.h"

class RecoveryWriter {
public:
    // Called on the writer's thread after each write: whether it
    // succeeded, and why not.
    using Done = std::function<void(bool written, const std::string& why)>;

    RecoveryWriter(RecoveryFolder folder, std::string id, Done done = {});
    // Finishes what was asked, then ends the thread.
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    // Writes `snapshot` as the copy taken at `now` (seconds since 1970).
    void Write(std::unique_ptr<RecoverySnapshot> snapshot, int64_t now);
    // Deletes the copy, after a write under way has ended.
    void Remove();
    // Waits until every request so far has been carried out.
    void Finish();
    // A snapshot written already, to be filled anew (null when there is
    // none): copying into memory in use spares the window thread the
    // system's work of handing out fresh pages, most of a first copy's
    // time on a large map. Kept until the copy is removed.
    std::unique_ptr<RecoverySnapshot> Spare();

    const RecoveryFolder& Folder() const { return folder; }
    const std::string& Id() const { return id; }

private:
    void Run();

    const RecoveryFolder folder;
    const std::string id;
    const Done done;
    std::mutex lock;
    std::condition_variable wake;
    std::unique_ptr<RecoverySnapshot> waiting;
    std::unique_ptr<RecoverySnapshot> spare;
    int64_t waitingTime = 0;
    bool removeWaiting = false;
    bool busy = false;
    bool stopping = false;
    std::thread worker;
};
