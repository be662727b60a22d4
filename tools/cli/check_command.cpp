// gridlark-cli check FILE...: every problem of each file, with its offset.
#include <cstdio>
#include <string>
#include <vector>

#include "app/file_check.h"
#include "cli.h"

namespace cli {

namespace {

nlohmann::ordered_json JsonFindings(const std::vector<CheckFinding>& findings) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const CheckFinding& f : findings) {
        nlohmann::ordered_json item;
        item["offset"] = f.offset >= 0 ? nlohmann::ordered_json(f.offset) : nlohmann::ordered_json();
        item["message"] = JsonText(f.message.c_str());
        list.push_back(item);
    }
    return list;
}

void PrintFindings(const char* label, const std::vector<CheckFinding>& findings) {
    for (const CheckFinding& f : findings) {
        if (f.offset >= 0) printf("  %s at byte %lld: %s\n", label, static_cast<long long>(f.offset), f.message.c_str());
        else printf("  %s: %s\n", label, f.message.c_str());
    }
}

}  // namespace

int RunCheck(int argc, char** argv) {
    cxxopts::Options options("gridlark-cli check",
                             "Reads each file strictly and lists every problem with its byte offset. Maps are also "
                             "checked against the tileset they name, looked up next to the map. Exit 0 when every "
                             "file is clean, 1 when any has a problem; warnings do not change it.");
    options.positional_help("FILE...");
    options.add_options()
        ("json", "print a JSON list of the files and their findings")
        ("files", "the files to check", cxxopts::value<std::vector<std::string>>());
    cxxopts::ParseResult result;
    int rc = ParseCommandLine(options, argc, argv, {"files"}, result);
    if (rc >= 0) return rc;

    const bool json = result.count("json") > 0;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    int code = kExitOk;
    for (const std::string& file : result["files"].as<std::vector<std::string>>()) {
        CheckResult r = CheckFile(file);
        if (!r.Clean()) code = kExitFile;
        if (json) {
            nlohmann::ordered_json item;
            item["file"] = file;
            item["kind"] = r.kind;
            item["clean"] = r.Clean();
            item["problems"] = JsonFindings(r.problems);
            item["warnings"] = JsonFindings(r.warnings);
            list.push_back(item);
            continue;
        }
        if (r.Clean()) printf("%s: clean", file.c_str());
        else printf("%s: %d problem%s", file.c_str(), static_cast<int>(r.problems.size()), r.problems.size() == 1 ? "" : "s");
        if (!r.warnings.empty()) printf(", %d warning%s", static_cast<int>(r.warnings.size()), r.warnings.size() == 1 ? "" : "s");
        printf("%s%s\n", r.kind.empty() ? "" : " (", r.kind.empty() ? "" : (r.kind + ")").c_str());
        PrintFindings("problem", r.problems);
        PrintFindings("warning", r.warnings);
    }
    if (json) PrintJson(list);
    return code;
}

}  // namespace cli
