// gridlark-cli: inspects, converts and renders the editor's files headlessly,
// with the same code the editor uses.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include <cxxopts.hpp>

#include "cli.h"
#include "core/file.h"
#include "core/file_platform.h"
#include "core/version.h"

namespace cli {

// cli.h does not declare these two, and the command table below needs their addresses.
int RunRender(int argc, char** argv);  // render_command.cpp
int RunCheck(int argc, char** argv);   // check_command.cpp

namespace {

// Every kind of document the CLI reads; one line each.
const Kind* const kKinds[] = {
    &kMapKind,
    &kVspKind,
    &kChrKind,
    &kPngKind,
};

// Declared ahead because kCommands takes their addresses before they are defined.
int RunInfo(int argc, char** argv);
int RunConvert(int argc, char** argv);

// Every command; one line each.
const Command kCommands[] = {
    {"info", "print a document (sizes, names, records; --json, --cells)", RunInfo},
    {"convert", "load a document and save it in the current format", RunConvert},
    {"export-png", "write a tileset as one PNG sheet, 32 tiles per row", RunExportPng},
    {"render", "draw a map as the map view shows it into a PNG (streamed, any size)", RunRender},
    {"export-tmx", "write a map as a TMX map for Tiled, with its tileset as .tsx and PNG", RunExportTmx},
    {"import-tmx", "read a TMX map (Tiled) into a map and its tileset", RunImportTmx},
    {"check", "list every problem of each file with its byte offset (--json)", RunCheck},
};

// The caller picks the stream: stdout when help was asked for, stderr when the command is missing.
// Both lists come from the tables, so a new entry shows up here by itself; names are padded to 12
// columns, which fits the longest command name, of 10 characters.
void PrintUsage(FILE* out) {
    fputs("usage: gridlark-cli COMMAND [ARGS]\n       gridlark-cli --version\n\ncommands:\n", out);
    for (const Command& c : kCommands) fprintf(out, "  %-12s %s\n", c.name, c.summary);
    fputs("\nfile kinds (recognised by content first, then by extension):\n", out);
    for (const Kind* k : kKinds) fprintf(out, "  %-12s %s\n", k->name, k->description);
    fputs("\nRun 'gridlark-cli COMMAND --help' for a command's options.\n"
          "Exit codes: 0 success, 1 a file could not be read or written, 2 usage error.\n",
          out);
}

int RunInfo(int argc, char** argv) {
    cxxopts::Options options("gridlark-cli info", "Prints a document: a short summary, or JSON.");
    options.positional_help("FILE");
    options.add_options()
        ("json", "print a JSON object instead of the summary")
        ("cells", "also print the grids (tiles of each layer, obstruction, zones) or pixels")
        ("file", "the file to read", cxxopts::value<std::string>());
    cxxopts::ParseResult result;
    int rc = ParseCommandLine(options, argc, argv, {"file"}, result);
    if (rc >= 0) return rc;

    std::string file = result["file"].as<std::string>();
    // rc is -1 at this point and gets a real exit code only if no kind is found.
    const Kind* kind = KindOfFile(file, rc);
    if (!kind) return rc;
    // The pointer is null for a kind without info, so it must be tested before the call below.
    if (!kind->info) return FileError(file, std::string("info does not support ") + kind->name + " files");
    InfoOptions io;
    io.json = result.count("json") > 0;
    io.cells = result.count("cells") > 0;
    return kind->info(file, io);
}

int RunConvert(int argc, char** argv) {
    cxxopts::Options options("gridlark-cli convert",
                             "Loads a document of any version the editor reads and saves it in the current "
                             "format. A map of either version becomes a current map.");
    options.positional_help("IN OUT");
    options.add_options()
        ("in", "the file to read", cxxopts::value<std::string>())
        ("out", "the file to write", cxxopts::value<std::string>())
        ("v2", "tilesets: write the old format instead (version 3 or 5, 16 x 16 tiles only)");
    cxxopts::ParseResult result;
    int rc = ParseCommandLine(options, argc, argv, {"in", "out"}, result);
    if (rc >= 0) return rc;

    std::string in = result["in"].as<std::string>();
    std::string out = result["out"].as<std::string>();
    // Both checks come before the input is identified or loaded, so a bad output name fails before
    // any conversion work. The second one keeps the conversion from writing over its own input.
    if (!OutputsPlaceable({out}, rc) || !OutputsApart({in}, {out}, rc)) return rc;
    const Kind* kind = KindOfFile(in, rc);
    if (!kind) return rc;
    // Comparing addresses works because kKinds points at the same object as kVspKind. This path
    // goes round the kind's own convert function, so it is decided before the null test below.
    if (result.count("v2")) return kind == &kVspKind ? ConvertVspV2(in, out) : UsageError("--v2 is for tilesets only");
    if (!kind->convert) return FileError(in, std::string("convert does not support ") + kind->name + " files");
    return kind->convert(in, out);
}

}  // namespace

int ParseCommandLine(cxxopts::Options& options, int argc, char** argv, const std::vector<std::string>& names,
          cxxopts::ParseResult& result) {
    options.add_options()("h,help", "show this help");
    // Positional words fill the named options in order: for convert, the first becomes "in" and
    // the second "out".
    options.parse_positional(names);
    try {
        result = options.parse(argc, argv);
    } catch (const cxxopts::exceptions::exception& e) {
        return UsageError(e.what());
    }
    // Tested before the missing arguments, so that "info --help" works without a file.
    if (result.count("help")) {
        fputs(options.help().c_str(), stdout);
        return kExitOk;
    }
    // Words beyond the declared positions end up here: in "info a b", b is reported.
    if (!result.unmatched().empty()) return UsageError("unexpected argument '" + result.unmatched()[0] + "'");
    // A copy, because the name is turned to upper case for the message: "file" is reported as
    // "missing FILE". Only the first missing name is reported.
    for (std::string n : names) {
        if (result.count(n)) continue;
        // toupper is undefined for negative values other than EOF, hence the cast to unsigned
        // char.
        for (char& c : n) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        return UsageError("missing " + n + " (see --help)");
    }
    return -1;
}

const Kind* KindOfFile(const std::string& file, int& exitCode) {
    FileKindResult found;
    std::string why;
    if (!IdentifyFile(file, found, why)) {
        exitCode = FileError(file, why);
        return nullptr;
    }
    // A file that IdentifyFile recognises still fails below if its kind has no entry in kKinds.
    for (const Kind* k : kKinds)
        if (k->kind == found.kind) return k;
    exitCode = FileError(file, "unknown signature (not a file gridlark reads)");
    return nullptr;
}

bool OutputsPlaceable(const std::vector<std::string>& outputs, int& exitCode) {
    for (const std::string& out : outputs) {
        // Links are followed first, so the test is made on the folder the data would really land
        // in, not the one holding the link.
        const FixedString final = FollowLinks(out.c_str());
        FixedString name, why;
        if (IsSpecialFile(final.text, why)) {
            exitCode = FileError(out, std::string("cannot write the file: it ") + why.text);
            return false;
        }
        // A trial temporary tells whether the folder takes files, in the
        // system's words, before any work is done.
        FILE* probe = CreateTemporaryFile(final.text, true, name, why);
        if (!probe) {
            exitCode = FileError(out, std::string("cannot write the file: cannot create it (") + why.text + ")");
            return false;
        }
        // The name stays noted until the file is removed; forgetting it first would leave a file
        // on disk that is no longer noted. The file is closed before removal, which Windows
        // commonly requires.
        NoteTemporary(name.text);
        fclose(probe);
        RemoveTemporaryFile(name.text);
        ForgetTemporary(name.text);
    }
    return true;
}

bool OutputsApart(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs, int& exitCode) {
    namespace fs = std::filesystem;
    // Gives a comparable path even when the last parts do not exist yet, with links and ".."
    // resolved. If that fails, the name is used as typed.
    const auto place = [](const std::string& name) {
        std::error_code ec;
        const fs::path p = fs::weakly_canonical(fs::path(FollowLinks(name.c_str()).text), ec);
        return ec ? fs::path(name) : p;
    };
    for (size_t i = 0; i < outputs.size(); ++i) {
        for (const std::string& in : inputs) {
            if (in.empty() || !SameFile(in.c_str(), outputs[i].c_str())) continue;
            exitCode = FileError(outputs[i], "refused: this output is the input " + in + "; name another file");
            return false;
        }
        // Looking only at earlier outputs compares each pair once and never an output with itself.
        for (size_t j = 0; j < i; ++j) {
            // Either test is enough to refuse. Comparing places also covers outputs not yet on
            // disk: with a folder "out" present, "out/a.png" and "out/../out/a.png" give the same
            // path.
            if (!SameFile(outputs[i].c_str(), outputs[j].c_str()) && place(outputs[i]) != place(outputs[j])) continue;
            exitCode = FileError(outputs[i], "refused: the command would write this file twice (also as " +
                                                 outputs[j] + "); name another file");
            return false;
        }
    }
    return true;
}

std::string FileProblem() {
    const char* why = LastFileProblem();
    return *why ? why : "the system gave no reason";
}

int FileError(const std::string& file, const std::string& reason) {
    // Errors go to stderr so that stdout holds only the document, which matters when its JSON is
    // piped on.
    fprintf(stderr, "gridlark-cli: %s: %s\n", file.c_str(), reason.c_str());
    return kExitFile;
}

int UsageError(const std::string& message) {
    fprintf(stderr, "gridlark-cli: %s\n", message.c_str());
    return kExitUsage;
}

nlohmann::ordered_json JsonText(const char* bytes) {
    std::string utf8;
    // Read as unsigned, since a signed char would make bytes from 0x80 up negative and send them
    // down the ASCII branch. The text ends at the first zero byte.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes); *p; ++p) {
        if (*p < 0x80) {
            utf8 += static_cast<char>(*p);
        } else {
            // Code points 0x80 to 0xFF take two bytes in UTF-8: the top two bits go in the first,
            // the low six in the second. Byte 0xE9 becomes 0xC3 0xA9.
            utf8 += static_cast<char>(0xC0 | (*p >> 6));
            utf8 += static_cast<char>(0x80 | (*p & 0x3F));
        }
    }
    return utf8;
}

void PrintJson(const nlohmann::ordered_json& value) {
    // dump throws on strings that are not valid UTF-8, so document texts must have passed through
    // JsonText before they get here.
    std::string text = value.dump(2);
    text += '\n';
    fwrite(text.data(), 1, text.size(), stdout);
}


}  // namespace cli

int main(int argc, char** argv) {
    using namespace cli;
    if (argc < 2) {
        PrintUsage(stderr);
        return kExitUsage;
    }
    if (strcmp(argv[1], "--version") == 0) {
        printf("gridlark-cli %s\n", GLK_VERSION);
        return kExitOk;
    }
    if (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "help") == 0) {
        PrintUsage(stdout);
        return kExitOk;
    }
    // Installed before any command runs, since commands may create temporary files; the help and
    // version answers above create none.
    InstallInterruptCleanup();
    for (const Command& c : kCommands) {
        if (strcmp(argv[1], c.name) != 0) continue;
        // Whatever a command runs out of ends it with the reason, not an
        // abort; its temporary files go with their owners.
        try {
            // Shifting by one makes argv[0] the command name, which the option parser skips as it
            // would a program name.
            return c.run(argc - 1, argv + 1);
        } catch (const std::bad_alloc&) {
            // This handler has to stand before the general one: bad_alloc derives from
            // std::exception and would be caught there instead. Both fall through to the return of
            // kExitFile below.
            fprintf(stderr, "gridlark-cli: %s: not enough memory to finish\n", c.name);
        } catch (const std::exception& e) {
            fprintf(stderr, "gridlark-cli: %s: failed: %s\n", c.name, e.what());
        }
        return kExitFile;
    }
    // Reached only when no name in the table matched, as a matching command returns inside the
    // loop.
    return UsageError(std::string("unknown command '") + argv[1] + "' (see --help)");
}
