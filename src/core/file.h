#pragma once
// File: the binary stream every loader and saver goes through, plus the
// program-wide file-name alias table.
//
// Beyond plain reads and writes a File keeps an error flag. Loaders read
// field after field and ask Good() once at the end: a short read, a refused
// string or compressed block, or a failed write all clear it. Writing goes to
// a temporary file beside the target, created exclusively under an
// unpredictable name; Close() renames it over the target only when every
// write succeeded, so a failed save never destroys the old file, and the new
// file keeps the old one's permissions. A target that is a symbolic link
// stays one: the file it points to is replaced. A target that is a folder,
// device or pipe is refused, and so is reading anything but a regular file.
#include <cstdint>
#include <cstdio>

#include "core/fixed_string.h"

class File {
public:
    enum Mode { Closed = 0, Reading = 1, Writing = 2 };

    FILE* stream = nullptr;
    int mode = Closed;

    File() = default;
    // A File still writing when destroyed discards what it wrote: only an
    // explicit Close() replaces the target.
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens a file for reading; the name passes through ResolveFileName.
    // Returns false for an empty name, a file that cannot be opened or one
    // that is not a regular file (Problem() says which).
    bool OpenRead(const char* name, bool binary = true);
    // Starts writing `name` (used as given; through a symbolic link, the
    // file it points to). The bytes go to a temporary file beside it until
    // Close(). Returns false when that cannot be created or the target
    // exists and is not a regular file (Problem() says why).
    bool OpenWrite(const char* name, bool binary = true);
    // Closes the stream. After writing, replaces the target with what was
    // written and returns true only if every write, the flush and the rename
    // succeeded; otherwise the target is untouched and false is returned.
    // Closing a reading or closed File returns Good().
    bool Close();
    // Ends a write without storing it: the temporary file is removed and
    // the target left as it was. For a reading or closed File, Close().
    void Discard();

    // Moves the read position to `offset` from the start. False (and Good()
    // cleared) when not reading or the offset lies outside the file.
    bool SeekTo(int64_t offset);
    // Reads up to count bytes; a short read leaves the rest of buffer as it
    // was and clears Good(). A negative count reads nothing and clears Good().
    void Read(void* buffer, int count);
    void Write(const void* buffer, int count);

    template <typename T> void ReadValue(T& value) { Read(&value, static_cast<int>(sizeof(T))); }
    template <typename T> void WriteValue(const T& value) { Write(&value, static_cast<int>(sizeof(T))); }
    int32_t ReadInt() { int32_t v = 0; ReadValue(v); return v; }
    uint8_t ReadByte() { uint8_t v = 0; ReadValue(v); return v; }

    // Length-prefixed string into a 1024-character buffer. A stored length
    // above 1023 keeps the first 1023 characters and skips the rest; a length
    // beyond the end of the file clears Good().
    void ReadString(char* buffer);
    void ReadString(FixedString& s) { ReadString(s.text); }
    void WriteString(const char* text);

    // One compressed block into `size` bytes of destination. Returns false
    // (and clears Good()) when the block's size exceeds the bytes left in the
    // file or the data is not a zlib stream. A block holding fewer bytes
    // than `size` leaves the rest of destination as it was; `produced`, if
    // given, receives the number of bytes the block yielded.
    //
    // Given `more`, also says whether the block holds bytes beyond `size`
    // (which are dropped). Given `notDeflate`, a block that is no zlib
    // stream sets it and leaves Good() as it was: the read position is past
    // the block, so a loader reporting problems (see Diagnostics) can tell
    // it and read on.
    bool ReadCompressed(void* destination, int size, int* produced = nullptr, bool* more = nullptr,
                        bool* notDeflate = nullptr);
    // Returns false (and clears Good()) when compression or a write fails.
    bool WriteCompressed(const void* source, int size);

    // Reads one whitespace-delimited word into a 256-character buffer: a
    // longer word is cut at 255 characters and its rest skipped. Returns
    // false (buffer empty) when no word was left.
    bool ReadWord(char* buffer);
    static constexpr int kWordCapacity = 256;

    // True when closed, or once a read has hit the end of the file.
    bool AtEnd() const;
    // False after any short read, refused string or block, or failed write.
    bool Good() const { return good; }
    // Bytes between the read position and the end of the file; 0 when not
    // reading. Loaders compare counts from the file with this before
    // allocating.
    int64_t BytesLeft() const;
    // The read position, from the start of the file.
    int64_t Position() const { return position; }
    // Where the read that first cleared Good() started (a field, a string,
    // a block), or -1 while Good(): the place a loader names for a file that
    // ends early.
    int64_t FailedAt() const { return failedAt; }
    // Why the last open, read, write or close failed, in the system's words
    // ("No such file or directory", "is a folder, not a file"); "" if none.
    const char* Problem() const { return problem.text; }

private:
    void Fail(const char* why);
    void FailWithErrno();
    FixedString problem;
    bool good = true;
    bool hitEnd = false;
    int64_t size = 0;
    int64_t position = 0;
    int64_t failedAt = -1;
    FixedString target;
    FixedString temporary;
    void Skip(int64_t count);
    // Notes where a read that fails began (see FailedAt).
    class FailurePlace {
    public:
        explicit FailurePlace(File& f) : file(f), wasGood(f.good), at(f.position) {}
        ~FailurePlace() {
            if (wasGood && !file.good && file.failedAt < 0) file.failedAt = at;
        }
        FailurePlace(const FailurePlace&) = delete;
        FailurePlace& operator=(const FailurePlace&) = delete;

    private:
        File& file;
        bool wasGood;
        int64_t at;
    };
};

// Why the last File operation of this thread that failed did (as Problem()),
// for callers that reach File through a loader or saver.
const char* LastFileProblem();
// Sets what LastFileProblem() says, for a loader that failed for a reason
// other than the file's bytes (memory).
void SetFileProblem(const char* why);

// Adds (key, directory) to the alias table or replaces the directory of an
// existing key. A '\' is appended to the directory.
void AddFileAlias(const char* key, const char* directory);
// The name under which a file is opened for reading (see the alias table).
FixedString ResolveFileName(const char* name);
// Whether `name` opens for reading (through the alias table).
bool FileExists(const char* name);
// Empties the alias table (start of a run; tests).
void ClearFileAliases();
