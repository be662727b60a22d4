/*
 * Copies a map and its tileset in memory, writes them to a folder beside a small text record that
 * names them, and later lists, restores or clears such copies. TakeSnapshot fills the
 * RecoverySnapshot that RecoveryFolder::Write turns into files; List reads the records back, and
 * RecoverCopy loads the files one of them names. The record decides whether a copy exists, so
 * Write saves it last and Remove deletes it first. RecoveryFolder keeps nothing but its path, so
 * its calls read the state from disk anew.
 */
#include "app/recovery.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <new>
#include <set>
#include <sstream>

#include "app/file_names.h"
#include "core/file.h"
#include "core/file_platform.h"
#include "core/format_text.h"

namespace {

constexpr const char* kRecordHeader = "Gridlark recovery copy 1";
// A record is a few lines; anything far larger is not one.
constexpr int64_t kMaxRecordBytes = 64 * 1024;
#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A record is read from disk: the names it gives must stay inside the
// folder, or removing a copy could remove any file.
bool PlainName(const std::string& name) {
    // "x-a.map" passes; "../town.map" and "C:town.map" do not. A zero character is refused because
    // c_str() would end the name there, and the file touched would not be the one checked.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool ReadWhole(const std::string& path, std::string& out) {
    File f;
    if (!f.OpenRead(path.c_str())) return false;
    const int64_t size = f.BytesLeft();
    // Tested before the buffer is made, so an oversized file costs no memory; the limit also keeps
    // the cast to int below in range.
    if (size > kMaxRecordBytes) return false;
    out.assign(static_cast<size_t>(size), '\0');
    f.Read(out.data(), static_cast<int>(size));
    return f.Good();
}

bool WriteWhole(const std::string& path, const std::string& text) {
    File f;
    if (!f.OpenWrite(path.c_str())) return false;
    f.Write(text.data(), static_cast<int>(text.size()));
    return f.Close();
}

std::string Why(const char* what, const std::string& path) {
    std::string why = what;
    why += ' ';
    why += path;
    if (*LastFileProblem()) {
        why += ": ";
        why += LastFileProblem();
    }
    return why;
}

}  // namespace

void AutosaveSchedule::Changed(int64_t now) {
    // Later changes keep the first one's time, so steady editing cannot put the copy off. With an
    // interval of 120 s, changes at 10 s and 100 s make it due at 130 s.
    if (pending) return;
    pending = true;
    pendingSince = now;
}

bool AutosaveSchedule::Due(int64_t now, bool modified) {
    // Cleared before the test, so unmodified documents are not due however old the change. A true
    // answer leaves `pending` set: Due goes on saying true until Copied is called.
    if (!modified) pending = false;
    return interval > 0 && pending && now - pendingSince >= interval;
}

std::string RecoveryRecord::ToText() const {
    // FromText wants this header as the first line and all six keys after it, so empty values are
    // written too.
    std::string text = kRecordHeader;
    text += "\nsaved=";
    text += std::to_string(savedAt);
    text += "\nmap=";
    text += mapFile;
    text += "\ntileset=";
    text += tilesetFile;
    text += "\nvsp=";
    text += vspFileName;
    text += "\nmapCopy=";
    text += mapCopy;
    text += "\ntilesetCopy=";
    text += tilesetCopy;
    text += '\n';
    return text;
}

std::optional<RecoveryRecord> RecoveryRecord::FromText(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kRecordHeader) return std::nullopt;
    RecoveryRecord r;
    // One bit for each key found. An unknown key sets none and is skipped; when a key comes twice,
    // the last value wins.
    unsigned seen = 0;
    while (std::getline(in, line)) {
        // Split at the first '=', so a path may hold more of them: "map=C:\a=b.map" gives the
        // value "C:\a=b.map". A line without any, even an empty one, refuses the whole record.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) return std::nullopt;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "saved") {
            char* end = nullptr;
            r.savedAt = std::strtoll(value.c_str(), &end, 10);
            // `end` stands at the first character that is not part of the number, so "12x" is
            // refused. An empty value would pass that test as 0 and needs its own.
            if (value.empty() || *end) return std::nullopt;
            seen |= 1;
        } else if (key == "map") {
            r.mapFile = value, seen |= 2;
        } else if (key == "tileset") {
            r.tilesetFile = value, seen |= 4;
        } else if (key == "vsp") {
            r.vspFileName = value, seen |= 32;
        } else if (key == "mapCopy") {
            r.mapCopy = value, seen |= 8;
        } else if (key == "tilesetCopy") {
            r.tilesetCopy = value, seen |= 16;
        }
    }
    // 63 is 1 + 2 + 4 + 8 + 16 + 32: all six keys were there. An empty mapCopy fails PlainName,
    // while an empty tilesetCopy is allowed and means that no tileset was copied.
    if (seen != 63 || !PlainName(r.mapCopy) || (!r.tilesetCopy.empty() && !PlainName(r.tilesetCopy)))
        return std::nullopt;
    return r;
}

bool TakeSnapshot(const Map& map, const Vsp& vsp, const MapFiles& files, RecoverySnapshot& out) {
    try {
        out.map = map;
    } catch (const std::bad_alloc&) {
        return false;
    }
    out.mapFile = files.mapFileName.text;
    out.tilesetLoaded = files.tilesetLoaded;
    out.tilesetFile = files.tilesetFile.text;
    if (!files.tilesetLoaded) {
        // Drops a tileset left from an earlier snapshot. RecoveryFolder::Write goes by whether
        // `vsp` is null and would otherwise save the old one with this map.
        out.vsp.reset();
        return true;
    }
    if (!out.vsp) out.vsp.reset(new (std::nothrow) Vsp());
    return out.vsp && out.vsp->CopyFrom(vsp);
}

std::string RecoveryFolder::PathOf(const std::string& name) const {
    std::string full = path;
    // Either slash counts as an ending on every platform. An empty folder path gives the bare
    // name, without a separator in front.
    if (!full.empty() && full.back() != '/' && full.back() != '\\') full += kSeparator;
    full += name;
    return full;
}

std::optional<RecoveryRecord> RecoveryFolder::ReadRecord(const std::string& id) const {
    std::string text;
    if (!ReadWhole(PathOf(id + kRecordExtension), text)) return std::nullopt;
    return RecoveryRecord::FromText(text);
}

bool RecoveryFolder::Write(const std::string& id, const RecoverySnapshot& snapshot, int64_t now,
                           std::string& why) const {
    FixedString problem;
    if (!MakeFolders(path.c_str(), problem)) {
        why = "Could not make the recovery folder ";
        why += path;
        why += ": ";
        why += problem.text;
        return false;
    }
    // Read before anything is written, as it decides the new names: for id "x" the first copy is
    // x-a.map, the next x-b.map, then x-a.map again. Without a readable record the names start at
    // "-a" and nothing is removed at the end.
    const std::optional<RecoveryRecord> old = ReadRecord(id);
    // The new files take the other of two names, so the files the record
    // names now stay whole until the new record replaces it.
    const std::string generation = old && old->mapCopy == id + "-a.map" ? "-b" : "-a";
    RecoveryRecord record;
    record.mapFile = snapshot.mapFile;
    record.tilesetFile = snapshot.tilesetFile;
    if (snapshot.vsp) record.vspFileName = snapshot.vsp->fileName;
    record.savedAt = now;
    record.mapCopy = id + generation + ".map";
    if (snapshot.vsp) record.tilesetCopy = id + generation + ".vsp";

    const auto fail = [&](const char* what, const std::string& file) {
        // The reason is put together before the removals, so that it tells of the failed write and
        // not of them. Only the new names are deleted; the earlier record names the other
        // generation.
        why = Why(what, file);
        RemoveFile(PathOf(record.mapCopy).c_str());
        if (!record.tilesetCopy.empty()) RemoveFile(PathOf(record.tilesetCopy).c_str());
        return false;
    };
    if (!snapshot.map.Save(PathOf(record.mapCopy).c_str())) return fail("Could not write", PathOf(record.mapCopy));
    if (snapshot.vsp && !snapshot.vsp->Save(PathOf(record.tilesetCopy).c_str()))
        return fail("Could not write", PathOf(record.tilesetCopy));
    const std::string recordPath = PathOf(id + kRecordExtension);
    // This is the switch from the old copy to the new: until it succeeds, ReadRecord still finds
    // the earlier one.
    if (!WriteWhole(recordPath, record.ToText())) return fail("Could not write", recordPath);
    if (old) {
        // The comparisons keep a file just written from being deleted should the old record name
        // it too. When the new copy has no tileset, its name is empty and the old tileset copy
        // goes.
        if (old->mapCopy != record.mapCopy) RemoveFile(PathOf(old->mapCopy).c_str());
        if (!old->tilesetCopy.empty() && old->tilesetCopy != record.tilesetCopy)
            RemoveFile(PathOf(old->tilesetCopy).c_str());
    }
    return true;
}

std::vector<RecoveryCopy> RecoveryFolder::List() const {
    std::vector<RecoveryCopy> copies;
    std::vector<FolderEntry> entries;
    if (!ListFolder(path.c_str(), entries)) return copies;
    for (const FolderEntry& e : entries) {
        if (!EndsWith(e.name, kRecordExtension)) continue;
        const std::string id = e.name.substr(0, e.name.size() - std::string(kRecordExtension).size());
        // Records that do not parse are passed over here; CleanUp sets them aside.
        if (std::optional<RecoveryRecord> r = ReadRecord(id)) copies.push_back({id, std::move(*r)});
    }
    std::sort(copies.begin(), copies.end(), [](const RecoveryCopy& a, const RecoveryCopy& b) {
        return a.record.savedAt != b.record.savedAt ? a.record.savedAt > b.record.savedAt : a.id < b.id;
    });
    return copies;
}

void RecoveryFolder::Remove(const std::string& id) const {
    // Read before the record is deleted, since it alone tells the names of the other files. If it
    // does not parse, those files stay until CleanUp finds them old enough.
    const std::optional<RecoveryRecord> r = ReadRecord(id);
    // The record first: files without one are never offered.
    RemoveFile(PathOf(id + kRecordExtension).c_str());
    if (!r) return;
    RemoveFile(PathOf(r->mapCopy).c_str());
    if (!r->tilesetCopy.empty()) RemoveFile(PathOf(r->tilesetCopy).c_str());
}

void RecoveryFolder::SetAside(const std::string& id) const {
    const std::optional<RecoveryRecord> r = ReadRecord(id);
    // A record that does not parse can name no files, so it is renamed alone. "x.rec" becomes
    // "x.rec.damaged", which no longer ends like a record.
    std::vector<std::string> names{id + kRecordExtension};
    if (r) {
        names.push_back(r->mapCopy);
        if (!r->tilesetCopy.empty()) names.push_back(r->tilesetCopy);
    }
    FixedString why;
    for (const std::string& name : names)
        MoveTemporaryOver(PathOf(name).c_str(), PathOf(name + kAsideExtension).c_str(), why);
}

std::vector<std::string> RecoveryFolder::CleanUp(int64_t now) const {
    std::vector<std::string> gone;
    std::vector<FolderEntry> entries;
    if (!ListFolder(path.c_str(), entries)) return gone;
    std::set<std::string> named;
    // The first pass settles the records and collects the names still in use; the second deletes
    // what is left over. Both walk the listing made at the start, so a file set aside here is not
    // met under its new name until the next call.
    for (const FolderEntry& e : entries) {
        if (!EndsWith(e.name, kRecordExtension)) continue;
        const std::string id = e.name.substr(0, e.name.size() - std::string(kRecordExtension).size());
        const std::optional<RecoveryRecord> r = ReadRecord(id);
        if (!r) {
            SetAside(id);
            gone.push_back(e.name);
        } else if (now - r->savedAt > kKeepSeconds) {
            Remove(id);
            gone.push_back(e.name);
        } else {
            named.insert(e.name);
            named.insert(r->mapCopy);
            named.insert(r->tilesetCopy);
        }
    }
    for (const FolderEntry& e : entries) {
        // A young file without a record is kept: it may belong to a copy whose record Write has
        // yet to save.
        if (named.count(e.name) || EndsWith(e.name, kRecordExtension) || now - e.modified <= kKeepSeconds) continue;
        if (RemoveFile(PathOf(e.name).c_str())) gone.push_back(e.name);
    }
    return gone;
}

std::string RecoveryId(int64_t now, uint64_t salt) {
    char text[64];
    // Both halves of the salt are folded into 32 bits: now = 255 and salt = 0x100000002 give
    // "ff-00000003". At most 16 + 1 + 8 characters, so the buffer cannot overflow.
    std::snprintf(text, sizeof text, "%" PRIx64 "-%08" PRIx32, static_cast<uint64_t>(now),
                  static_cast<uint32_t>(salt ^ (salt >> 32)));
    return text;
}

std::string RecoveryQuestion(const RecoveryRecord& record, const std::string& when) {
    std::string text = "Gridlark found unsaved changes to ";
    text += record.mapFile.empty() ? "the new map" : BareName(record.mapFile.c_str());
    text += " from ";
    text += when;
    text += ". Recover them?";
    return text;
}

std::vector<RecoveryCopy> CopiesNewerThan(const std::vector<RecoveryCopy>& copies, const char* mapFile,
                                          int64_t fileTime) {
    std::vector<RecoveryCopy> found;
    // Keeps the order of `copies`, so newest first holds only if they came that way, as from List.
    // A copy from the very second of `fileTime` is not offered.
    for (const RecoveryCopy& c : copies)
        if (SameFileName(c.record.mapFile.c_str(), mapFile) && c.record.savedAt > fileTime) found.push_back(c);
    return found;
}

RecoverResult RecoverCopy(const RecoveryFolder& folder, const RecoveryCopy& copy, Map& map, Vsp& vsp,
                          MapFiles& files) {
    RecoverResult r;
    Map loaded;
    std::string why;
    const std::string mapPath = folder.PathOf(copy.record.mapCopy);
    if (!loaded.Load(mapPath.c_str(), &why)) {
        r.messages.push_back(
            FormatText("Could not open the map %s%s%s", mapPath.c_str(), why.empty() ? "" : ": ", why.c_str()));
        folder.SetAside(copy.id);
        return r;
    }
    Vsp tiles;
    const bool tilesetLoaded = !copy.record.tilesetCopy.empty();
    if (tilesetLoaded) {
        const std::string vspPath = folder.PathOf(copy.record.tilesetCopy);
        if (!tiles.Load(vspPath.c_str(), &why)) {
            r.messages.push_back(FormatText("Error loading vsp %s: %s", vspPath.c_str(),
                                            why.empty() ? "damaged, or not a tileset" : why.c_str()));
            // Sets the map copy aside as well, though it could be read: the two are recovered
            // together or not at all.
            folder.SetAside(copy.id);
            return r;
        }
    }
    // Only now, when both read: a refused copy leaves the documents alone.
    map = std::move(loaded);
    if (tilesetLoaded) {
        vsp.Swap(tiles);
        // The tileset window saves under this name: the user's, never the copy's.
        std::snprintf(vsp.fileName, sizeof vsp.fileName, "%s", copy.record.vspFileName.c_str());
    } else {
        vsp.Reset();
    }
    // From here on the documents stand for the user's files, not the copies. An empty mapFile
    // stays empty, which marks a new map.
    files.mapFileName = copy.record.mapFile.c_str();
    files.tilesetLoaded = tilesetLoaded;
    files.tilesetFile = tilesetLoaded ? copy.record.tilesetFile.c_str() : "";
    r.recovered = true;
    return r;
}
