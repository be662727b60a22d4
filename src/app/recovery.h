#pragma once
// Recovery copies of unsaved work: when one is due, what a copy holds and
// how it is written, read back, offered and cleaned away. Everything here
// takes its clock and its folder from the caller; the editor passes the
// per-user folder (%LOCALAPPDATA%\Gridlark\Recovery) and the system clock.
//
// A copy is a map file and, when the map's tileset is in memory, a tileset
// file, both in the recovery folder, plus a small record (<id>.rec) that
// says which user files they stand for and when they were taken. The
// record is written last and each file crash-safely (a temporary, then a
// rename), so a record always names complete files of one moment.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/map_files.h"
#include "core/map.h"
#include "tileset/vsp.h"

// When a copy is due: once the oldest change not yet in a copy is an
// interval old, and only while the documents differ from their files.
// Times are milliseconds of a steady clock.
class AutosaveSchedule {
public:
    explicit AutosaveSchedule(uint32_t intervalSeconds = 120) : interval(int64_t{intervalSeconds} * 1000) {}
    // 0 turns autosave off.
    void SetInterval(uint32_t seconds) { interval = int64_t{seconds} * 1000; }
    // The documents changed at `now`.
    void Changed(int64_t now);
    // Whether to take a copy at `now`. Without unsaved changes nothing is
    // pending any more (a save, an undo back to the saved state).
    bool Due(int64_t now, bool modified);
    // A copy of everything changed so far was taken.
    void Copied() { pending = false; }

private:
    int64_t interval;
    bool pending = false;
    int64_t pendingSince = 0;
};

// Which user files a copy stands for, and when it was taken.
struct RecoveryRecord {
    // The map's full path; empty for a new map that has no file yet.
    std::string mapFile;
    // As MapFiles::tilesetFile (the tileset is copied exactly when
    // MapFiles::tilesetLoaded is set).
    std::string tilesetFile;
    // The name the tileset window's Save writes (Vsp::fileName).
    std::string vspFileName;
    // When the copy was taken: seconds since 1970, UTC.
    int64_t savedAt = 0;
    // The copies' names inside the recovery folder; tilesetCopy is empty
    // when the tileset was not copied (it is not the map's).
    std::string mapCopy;
    std::string tilesetCopy;

    std::string ToText() const;
    // Nothing for a text that is not a whole record.
    static std::optional<RecoveryRecord> FromText(const std::string& text);
};

// What the window thread hands to the writer: a copy of the documents as
// they are now, and the files they stand for.
struct RecoverySnapshot {
    Map map;
    std::unique_ptr<Vsp> vsp;  // null when the tileset is not the map's
    std::string mapFile;
    bool tilesetLoaded = true;
    std::string tilesetFile;
};
// Copies the documents: the grids and records as they are, the tileset
// only when it is the map's (otherwise it is never saved with the map).
// `out` may hold an earlier snapshot, whose memory is then filled again
// (the grids of a map of the same size without a single allocation).
// False (out of memory) leaves `out` unusable.
bool TakeSnapshot(const Map& map, const Vsp& vsp, const MapFiles& files, RecoverySnapshot& out);

// A copy found in the folder.
struct RecoveryCopy {
    std::string id;
    RecoveryRecord record;
};

class RecoveryFolder {
public:
    // Copies older than this are deleted at start without asking.
    static constexpr int64_t kKeepSeconds = int64_t{30} * 24 * 60 * 60;
    static constexpr const char* kRecordExtension = ".rec";
    // What a refused copy's files are renamed to end with.
    static constexpr const char* kAsideExtension = ".damaged";

    explicit RecoveryFolder(std::string path = {}) : path(std::move(path)) {}
    const std::string& Path() const { return path; }
    // The full name of `name` inside the folder.
    std::string PathOf(const std::string& name) const;

    // Writes `snapshot` as copy `id` taken at `now` (seconds since 1970),
    // replacing that copy's earlier files once the new ones are complete.
    // Makes the folder when missing. False, with the reason in `why`, when
    // anything could not be written; an earlier copy then stays whole.
    bool Write(const std::string& id, const RecoverySnapshot& snapshot, int64_t now, std::string& why) const;
    // The copies whose records read, newest first.
    std::vector<RecoveryCopy> List() const;
    // Deletes copy `id`: its record, then its files.
    void Remove(const std::string& id) const;
    // Renames the record and files of copy `id` aside (kAsideExtension
    // appended), so they are kept but never offered again.
    void SetAside(const std::string& id) const;
    // At start: deletes each copy taken more than kKeepSeconds before `now`,
    // and each file of the folder no record names (a copy left half written,
    // one set aside) once it is that old; sets aside records that do not
    // read. Returns the names of the files it deleted or set aside.
    std::vector<std::string> CleanUp(int64_t now) const;

private:
    std::optional<RecoveryRecord> ReadRecord(const std::string& id) const;
    std::string path;
};

// A name for this run's copy, unlike any other run's: `now` (seconds since
// 1970) and `salt` (a random number) in hexadecimal.
std::string RecoveryId(int64_t now, uint64_t salt);

// "Gridlark found unsaved changes to town.map from <when>. Recover them?",
// or "... to the new map ..." for a map without a file.
std::string RecoveryQuestion(const RecoveryRecord& record, const std::string& when);

// The copies to offer when `mapFile` was opened: those of that file (by
// name, as Windows compares them) taken after `fileTime`, newest first.
std::vector<RecoveryCopy> CopiesNewerThan(const std::vector<RecoveryCopy>& copies, const char* mapFile,
                                          int64_t fileTime);

struct RecoverResult {
    bool recovered = false;
    std::vector<std::string> messages;
};

// Answer Yes: reads the copy into `map` and `vsp` and makes `files` the
// user's files it stands for, so a save writes there. A copy that does not
// read is refused like any damaged map (the reason is in the messages) and
// set aside; the documents are then as they were. When only the map was
// copied, the tileset is read from the user's folder as Open Map does.
RecoverResult RecoverCopy(const RecoveryFolder& folder, const RecoveryCopy& copy, Map& map, Vsp& vsp,
                          MapFiles& files);
