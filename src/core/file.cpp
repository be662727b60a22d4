#include "core/file.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>

#include "core/file_platform.h"

namespace {

struct FileAlias {
    FixedString key;
    FixedString directory;
};

std::vector<FileAlias>& Aliases() {
    static std::vector<FileAlias> table;
    return table;
}

int64_t Tell(FILE* f) {
#ifdef _WIN32
    return _ftelli64(f);
#else
    return ftello(f);
#endif
}

bool Seek(FILE* f, int64_t offset, int origin) {
#ifdef _WIN32
    return _fseeki64(f, offset, origin) == 0;
#else
    return fseeko(f, static_cast<off_t>(offset), origin) == 0;
#endif
}

// Writes are buffered and flushed at Close; the bytes on disk are the same.
constexpr size_t kWriteBuffer = 1 << 16;

// Why the last open, read, write or close of any File failed.
thread_local FixedString lastProblem;

// The temporaries being written, for an interrupt to remove. A slot is
// filled before it is marked ready, so a handler never reads half a name.
enum SlotState { kFree = 0, kFilling = 1, kReady = 2 };
struct TemporarySlot {
    std::atomic<int> state{kFree};
    char name[FixedString::kCapacity];
};
TemporarySlot temporarySlots[32];

}  // namespace

const char* LastFileProblem() { return lastProblem.text; }

void SetFileProblem(const char* why) { lastProblem = why; }

void File::Fail(const char* why) {
    good = false;
    problem = why;
    lastProblem = why;
}

void File::FailWithErrno() { Fail(errno ? strerror(errno) : "the system gave no reason"); }

FixedString TemporaryName(const char* target) {
    static std::mt19937_64 random = [] {
        std::random_device device;
        const uint64_t now = static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
        std::seed_seq seed{device(), device(), static_cast<unsigned>(now), static_cast<unsigned>(now >> 32)};
        return std::mt19937_64(seed);
    }();
    static std::mutex lock;
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    char suffix[16] = ".gltmp-";
    uint64_t bits;
    {
        std::lock_guard<std::mutex> hold(lock);
        bits = random();
    }
    for (int i = 7; i < 15; ++i, bits /= 36) suffix[i] = kLetters[bits % 36];
    suffix[15] = 0;
    FixedString name(target);
    const char* slash = nullptr;
    for (const char* p = name.text; *p; ++p)
        if (*p == '/' || *p == '\\') slash = p;
    const int part = static_cast<int>(strlen(slash ? slash + 1 : name.text));
    // File names hold at most 255 bytes on the common file systems.
    if (part + 15 > 255) name = name.Left(slash ? static_cast<int>(slash + 1 - name.text) : 0);
    name.Append(suffix);
    return name;
}

void NoteTemporary(const char* name) {
    for (TemporarySlot& slot : temporarySlots) {
        int expected = kFree;
        if (!slot.state.compare_exchange_strong(expected, kFilling)) continue;
        strncpy(slot.name, name, sizeof slot.name - 1);
        slot.name[sizeof slot.name - 1] = 0;
        slot.state.store(kReady);
        return;
    }
}

void ForgetTemporary(const char* name) {
    for (TemporarySlot& slot : temporarySlots) {
        if (slot.state.load() != kReady || strcmp(slot.name, name) != 0) continue;
        int expected = kReady;
        if (slot.state.compare_exchange_strong(expected, kFilling)) slot.state.store(kFree);
        return;
    }
}

void RemoveNotedTemporaries() {
    for (TemporarySlot& slot : temporarySlots)
        if (slot.state.load() == kReady) RemoveTemporaryFile(slot.name);
}

// A write that was never closed was abandoned half-way: keep the old file.
File::~File() { Discard(); }

bool File::OpenRead(const char* name, bool binary) {
    Close();
    good = true;
    failedAt = -1;
    problem.Clear();
    hitEnd = false;
    if (!name || !*name) return Fail("no file name"), false;
    FixedString resolved = ResolveFileName(name);
    FixedString why;
    stream = OpenRegularFile(resolved.text, binary, why);
    if (!stream) return Fail(why.text), false;
    lastProblem.Clear();  // a problem named later is this file's
    mode = Reading;
    size = 0;
    position = 0;
    if (Seek(stream, 0, SEEK_END)) size = std::max<int64_t>(0, Tell(stream));
    Seek(stream, 0, SEEK_SET);
    return true;
}

bool File::OpenWrite(const char* name, bool binary) {
    Close();
    good = true;
    problem.Clear();
    hitEnd = false;
    if (!name || !*name) return Fail("no file name"), false;
    // Through a symbolic link the file it points to is replaced, beside
    // which the temporary must then lie; the link stays.
    target = FollowLinks(name);
    FixedString why;
    // A folder, device or pipe is never swapped for a plain file.
    if (IsSpecialFile(target.text, why)) return Fail(why.text), false;
    if (target.Length() + 16 > FixedString::kMaxLength) return Fail("the file name is too long"), false;
    stream = CreateTemporaryFile(target.text, binary, temporary, why);
    if (!stream) return Fail(why.text), false;
    NoteTemporary(temporary.text);
    lastProblem.Clear();
    setvbuf(stream, nullptr, _IOFBF, kWriteBuffer);
    mode = Writing;
    return true;
}

bool File::Close() {
    if (mode == Closed) return good;
    if (mode == Reading) {
        fclose(stream);
    } else {
        // The first failure's reason is the one to keep.
        errno = 0;
        const bool flushed = fflush(stream) == 0 && !ferror(stream);
        if (!flushed && good) FailWithErrno();
        if (fclose(stream) != 0 && good) FailWithErrno();
        FixedString why;
        if (good && !MoveTemporaryOver(temporary.text, target.text, why)) Fail(why.text);
        if (!good) RemoveTemporaryFile(temporary.text);
        ForgetTemporary(temporary.text);
    }
    stream = nullptr;
    mode = Closed;
    return good;
}

void File::Discard() {
    if (mode == Writing) good = false;
    Close();
}

bool File::SeekTo(int64_t offset) {
    if (mode != Reading || offset < 0 || offset > size || !Seek(stream, offset, SEEK_SET)) {
        good = false;
        return false;
    }
    position = offset;
    hitEnd = false;
    return true;
}

void File::Read(void* buffer, int count) {
    if (count == 0 || !buffer || mode != Reading) return;
    FailurePlace place(*this);
    if (count < 0) {
        // A count that went negative came from a size that did not fit.
        good = false;
        return;
    }
    errno = 0;
    size_t n = fread(buffer, 1, static_cast<size_t>(count), stream);
    position += static_cast<int64_t>(n);
    if (n < static_cast<size_t>(count)) {
        if (ferror(stream)) FailWithErrno();
        good = false;
        hitEnd = true;
    }
}

void File::Write(const void* buffer, int count) {
    if (count <= 0 || !buffer || mode != Writing) return;
    if (!good) return;  // the save has already failed; Close will discard it
    errno = 0;
    if (fwrite(buffer, 1, static_cast<size_t>(count), stream) != static_cast<size_t>(count)) FailWithErrno();
}

void File::Skip(int64_t count) {
    if (count <= 0 || mode != Reading) return;
    FailurePlace place(*this);
    if (count > BytesLeft()) {
        good = false;
        hitEnd = true;
        Seek(stream, 0, SEEK_END);
        position = size;
        return;
    }
    Seek(stream, count, SEEK_CUR);
    position += count;
}

void File::ReadString(char* buffer) {
    if (!buffer) return;
    if (mode != Reading) return;
    FailurePlace place(*this);
    uint32_t n = 0;
    ReadValue(n);
    if (!good && hitEnd) { buffer[0] = 0; return; }
    if (static_cast<int64_t>(n) > BytesLeft()) {
        // Cannot be a real string: take what is there and mark the file bad.
        good = false;
    }
    uint32_t keep = std::min<uint32_t>(n, FixedString::kMaxLength);
    int64_t avail = BytesLeft();
    if (static_cast<int64_t>(keep) > avail) keep = static_cast<uint32_t>(avail);
    size_t got = keep ? fread(buffer, 1, keep, stream) : 0;
    position += static_cast<int64_t>(got);
    buffer[got] = 0;
    if (got < keep) { good = false; hitEnd = true; }
    Skip(static_cast<int64_t>(n) - static_cast<int64_t>(keep));
}

void File::WriteString(const char* text) {
    if (!text) text = "";
    uint32_t n = static_cast<uint32_t>(strnlen(text, FixedString::kMaxLength));
    WriteValue(n);
    Write(text, static_cast<int>(n));
}

bool File::ReadCompressed(void* destination, int size_, int* produced, bool* more, bool* notDeflate) {
    if (produced) *produced = 0;
    if (more) *more = false;
    if (notDeflate) *notDeflate = false;
    if (mode != Reading) return false;
    FailurePlace place(*this);
    uint32_t c = 0;
    ReadValue(c);
    if (!good) return false;
    if (static_cast<int64_t>(c) > BytesLeft() || size_ < 0 || (size_ > 0 && !destination)) {
        good = false;
        return false;
    }
    std::vector<unsigned char> packed(c);
    Read(packed.data(), static_cast<int>(c));
    if (!good) return false;

    // zlib refuses a null output pointer even with no room; a 0-byte block
    // (header and sync marker only) is valid, so give it a dummy.
    unsigned char dummy = 0;
    z_stream z{};
    z.next_in = packed.data();
    z.avail_in = c;
    z.next_out = destination ? static_cast<Bytef*>(destination) : &dummy;
    z.avail_out = static_cast<uInt>(size_);
    if (inflateInit(&z) != Z_OK) { good = false; return false; }
    int rc = inflate(&z, Z_SYNC_FLUSH);
    if (produced) *produced = static_cast<int>(z.total_out);
    if (more && rc == Z_OK && z.avail_out == 0) {
        // One byte of room more shows whether the block holds too many.
        unsigned char extra = 0;
        z.next_out = &extra;
        z.avail_out = 1;
        const int after = inflate(&z, Z_SYNC_FLUSH);
        *more = (after == Z_OK || after == Z_STREAM_END) && z.avail_out == 0;
    }
    inflateEnd(&z);
    // The writer never finishes its stream, so running out of input (or of
    // room) is normal; only data that is not a deflate stream is damage.
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
        if (notDeflate) *notDeflate = true;
        else good = false;
        return false;
    }
    return true;
}

bool File::WriteCompressed(const void* source, int size_) {
    if (mode != Writing) return false;
    if (size_ < 0 || (size_ > 0 && !source)) { good = false; return false; }
    // Output room: a tenth more plus 12 bytes, or zlib's own bound plus the
    // sync-flush marker if that is larger; either lets one call take all.
    uint64_t room = static_cast<uint64_t>(size_) * 11 / 10 + 12;
    room = std::max<uint64_t>(room, deflateBound(nullptr, static_cast<uLong>(size_)) + 16);
    std::vector<unsigned char> packed(room);

    z_stream z{};
    z.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    z.avail_in = static_cast<uInt>(size_);
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(room);
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) { good = false; return false; }
    int rc = deflate(&z, Z_SYNC_FLUSH);
    uint32_t produced = static_cast<uint32_t>(z.total_out);
    bool complete = rc == Z_OK && z.avail_in == 0 && z.avail_out > 0;
    deflateEnd(&z);
    if (!complete) { good = false; return false; }
    WriteValue(produced);
    Write(packed.data(), static_cast<int>(produced));
    return good;
}

bool File::ReadWord(char* buffer) {
    if (!buffer || mode != Reading) return false;
    buffer[0] = 0;
    int c;
    do {
        c = fgetc(stream);
    } while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f');
    if (c == EOF) { hitEnd = true; return false; }
    int n = 0;
    while (c != EOF && !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')) {
        if (n < kWordCapacity - 1) buffer[n++] = static_cast<char>(c);
        c = fgetc(stream);
    }
    buffer[n] = 0;
    if (c == EOF) hitEnd = true;
    int64_t now = Tell(stream);
    if (now >= 0) position = now;
    return true;
}

bool File::AtEnd() const {
    if (mode == Closed) return true;
    return hitEnd || (stream && feof(stream));
}

int64_t File::BytesLeft() const {
    if (mode != Reading) return 0;
    return std::max<int64_t>(0, size - position);
}

void AddFileAlias(const char* key, const char* directory) {
    FixedString dir(directory ? directory : "");
    int len = dir.Length();
    if (len == 0 || dir.text[len - 1] != '\\') dir.Append('\\');
    for (FileAlias& a : Aliases()) {
        if (a.key == (key ? key : "")) {
            a.directory = dir;
            return;
        }
    }
    Aliases().push_back({FixedString(key ? key : ""), dir});
}

void ClearFileAliases() { Aliases().clear(); }

FixedString ResolveFileName(const char* name) {
    FixedString n(name ? name : "");
    if (strncmp(n.text, ".\\", 2) == 0 || strncmp(n.text, "./", 2) == 0) return n;
    const char* dot = strrchr(n.text, '.');
    FixedString key;
    if (!dot) key = n;
    else if (dot == n.text) key = "*";
    else key = dot + 1;
    FixedString lookup = key.Lower();

    const FileAlias* fallback = nullptr;
    for (const FileAlias& a : Aliases()) {
        if (a.key == "*") { fallback = &a; continue; }
        if (a.key.Lower() == lookup) return a.directory + n.text;
    }
    if (fallback) return fallback->directory + n.text;
    return n;
}

bool FileExists(const char* name) {
    File f;
    bool ok = f.OpenRead(name, true);
    f.Close();
    return ok;
}
