#pragma once
// Shared pieces of gridlark-cli. Each kind of document (map, tileset, sprite
// set, image) lives in its own *_commands.cpp and is listed once in main.cpp;
// the kind of an input file is decided by IdentifyFile, as the editor
// decides it.
//
// Adding a kind: define `const Kind kFooKind` in foo_commands.cpp, declare it
// below and add `&kFooKind,` to kKinds in main.cpp. Adding a command: define
// its run function in its own file, declare it below and add one line to
// kCommands in main.cpp.
#include <cstddef>
#include <string>
#include <vector>

#include <cxxopts.hpp>
#include <nlohmann/json.hpp>

#include "app/file_kind.h"

namespace cli {

// Exit codes: success, a file that cannot be opened, is not recognised or
// is refused as damaged (or cannot be written), and a usage error.
enum ExitCode { kExitOk = 0, kExitFile = 1, kExitUsage = 2 };

struct InfoOptions {
    bool json = false;
    bool cells = false;  // also the bulk data: grids, pixels
};

struct Kind {
    const char* name;         // "map"
    const char* description;  // one line for the top-level help
    FileKind kind;            // the files it reads, told by IdentifyFile
    // `info FILE`: prints the document and returns an exit code. Null when
    // the kind has no info.
    int (*info)(const std::string& file, const InfoOptions& options);
    // `convert IN OUT` with IN of this kind. Null when not supported.
    int (*convert)(const std::string& in, const std::string& out);
};

// Commands besides info and convert, each in its own file.
struct Command {
    const char* name;
    const char* summary;
    int (*run)(int argc, char** argv);  // argv[0] is the command name
};

// The kinds, each defined in its own file.
extern const Kind kMapKind;
extern const Kind kVspKind;  // vsp_commands.cpp
extern const Kind kChrKind;  // chr_commands.cpp
extern const Kind kPngKind;  // png_commands.cpp

// Commands besides info and convert, each defined in its own file.
int RunExportPng(int argc, char** argv);  // vsp_commands.cpp
// `convert --v2 IN OUT` of a tileset: the old format, version 3 or 5.
int ConvertVspV2(const std::string& in, const std::string& out);
// The tileset a map names, next to the map file by the editor's rule
// (TilesetPathFor): false, with the reason in `why`, when the name would
// lead out of the map's folder or is no file name. render_command.cpp.
bool TilesetBesideMap(const std::string& mapFile, const char* vspName, std::string& path, std::string& why);
// gridlark-cli export-tmx and import-tmx (tmx_export.cpp, tmx_import.cpp).
int RunExportTmx(int argc, char** argv);
int RunImportTmx(int argc, char** argv);
// Lower-case hex digits of raw bytes, as info --cells prints pixels.
std::string HexBytes(const unsigned char* bytes, size_t count);

// Parses a command line whose only positional arguments are `names` (all
// required), adding -h/--help. Returns -1 when the command should go on,
// else the exit code to return (help shown, or a usage error reported).
int ParseCommandLine(cxxopts::Options& options, int argc, char** argv, const std::vector<std::string>& names,
                     cxxopts::ParseResult& result);

// Finds the kind of `file` from its first bytes and name. On failure prints
// the reason, sets `exitCode` and returns null.
const Kind* KindOfFile(const std::string& file, int& exitCode);

// Before any work: each output can be created where it is named (its folder
// exists and takes files) and is not a folder, device or pipe. On failure
// prints why, sets `exitCode` and returns false.
bool OutputsPlaceable(const std::vector<std::string>& outputs, int& exitCode);
// No output is one of the inputs, or another output, by identity (links,
// other spellings). On failure prints why, sets `exitCode`, returns false.
bool OutputsApart(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs, int& exitCode);
// Why the last file operation failed, in the system's words, for messages
// ("cannot write the file: " + ...).
std::string FileProblem();

// Prints "gridlark-cli: FILE: REASON" on stderr; returns kExitFile.
int FileError(const std::string& file, const std::string& reason);
// Prints "gridlark-cli: MESSAGE" on stderr; returns kExitUsage.
int UsageError(const std::string& message);

// Document texts are bytes in no fixed encoding; JSON carries each byte as
// the code point of the same number (ISO 8859-1), so nothing is lost.
nlohmann::ordered_json JsonText(const char* bytes);
// Writes a JSON value with two-space indentation and a newline to stdout.
void PrintJson(const nlohmann::ordered_json& value);

}  // namespace cli
