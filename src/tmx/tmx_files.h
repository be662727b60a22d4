#pragma once
// How the TMX import reads the files a map names (external tilesets and
// tileset images): through a reader its caller supplies, so that the
// library itself never touches the file system. The command line hands it
// one over File; tests and the fuzz target hand it files held in memory.
#include <cstdint>
#include <map>
#include <string>

// The largest TMX or TSX file read: far beyond what a map's layers as text
// take, and a bound on the memory a hostile file can claim. Tileset images
// are read up to the same size.
constexpr int64_t kTmxMaxFileBytes = int64_t{1} << 30;

// The reason given for a file longer than `limit` bytes.
std::string TmxFileTooLarge(int64_t size, int64_t limit);

class TmxFiles {
public:
    virtual ~TmxFiles() = default;
    // Reads the whole file `name` (the name in the TMX joined to the folder
    // of the file that names it, with "/" between folders) into `bytes`. False, with the reason in
    // `why` ("cannot open the file: ...", or TmxFileTooLarge for a file of
    // more than `limit` bytes), when it cannot be had.
    virtual bool Read(const std::string& name, int64_t limit, std::string& bytes, std::string& why) = 0;
};

// Files held in memory, by name.
class TmxMemoryFiles : public TmxFiles {
public:
    std::map<std::string, std::string> files;
    bool Read(const std::string& name, int64_t limit, std::string& bytes, std::string& why) override;
};
