// gridlark-cli check FILE...: every problem of each file, with its offset.
#include <cstdio>
#include <string>
#include <vector>

#include "app/file_check.h"
#include "cli.h"

namespace cli {

namespace {

// Keeps one item per finding in the given order, with no grouping, unlike PrintFindings.
nlohmann::ordered_json JsonFindings(const std::vector<CheckFinding>& findings) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const CheckFinding& f : findings) {
        nlohmann::ordered_json item;
        // A negative offset means the finding has no place in the file. It becomes null, so the
        // key is present in each item.
        item["offset"] = f.offset >= 0 ? nlohmann::ordered_json(f.offset) : nlohmann::ordered_json();
        // Messages may carry bytes that are not valid UTF-8, on which dumping the JSON would
        // throw; JsonText converts them first.
        item["message"] = JsonText(f.message.c_str());
        list.push_back(item);
    }
    return list;
}

// 1234567 as "1,234,567".
std::string WithThousands(int64_t n) {
    // The sign is taken off first and put back at the end, so the grouping below counts digits
    // only.
    std::string digits = std::to_string(n < 0 ? -n : n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: for 1234567 before index
        // 1 (6 left) and index 4 (3 left). Testing i keeps 123456 from starting with a comma.
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return (n < 0 ? "-" : "") + out;
}

void PrintLine(const char* label, int64_t offset, const std::string& text) {
    if (offset >= 0) printf("  %s at byte %lld: %s\n", label, static_cast<long long>(offset), text.c_str());
    else printf("  %s: %s\n", label, text.c_str());
}

// Findings of one kind make one line, where the first of them stands: their
// count and the first few numbers ("1,199 zone records are not used in the
// zone grid: 1, 2, 3, …"), so that a map with thousands of them stays
// readable. --json keeps every one.
void PrintFindings(const char* label, const std::vector<CheckFinding>& findings) {
    constexpr size_t kNumbersShown = 3;
    // Marks findings already covered by a group's line, so that later members are passed over.
    std::vector<bool> done(findings.size(), false);
    for (size_t i = 0; i < findings.size(); ++i) {
        if (done[i]) continue;
        const CheckFinding& f = findings[i];
        std::vector<size_t> same;
        // Findings without a group are never merged. The search can start at i, because an earlier
        // member of the group would have marked this one done.
        if (!f.group.empty())
            for (size_t k = i; k < findings.size(); ++k)
                if (findings[k].group == f.group) same.push_back(k);
        // A group with a single member gets its own full message instead of a count.
        if (same.size() < 2) {
            PrintLine(label, f.offset, f.message);
            continue;
        }
        std::string text = WithThousands(static_cast<int64_t>(same.size())) + " " + f.group + ":";
        for (size_t n = 0; n < same.size() && n < kNumbersShown; ++n)
            text += (n ? ", " : " ") + std::to_string(findings[same[n]].number);
        // Exactly three numbers are shown without the ellipsis; it appears from the fourth member
        // on.
        if (same.size() > kNumbersShown) text += ", \u2026";
        for (size_t k : same) done[k] = true;
        PrintLine(label, f.offset, text);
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
    // -1 means go on; 0 or more is an exit code, for help shown or a usage error.
    if (rc >= 0) return rc;

    const bool json = result.count("json") > 0;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    int code = kExitOk;
    for (const std::string& file : result["files"].as<std::vector<std::string>>()) {
        CheckResult r = CheckFile(file);
        // The code is only ever raised, so one bad file decides the result while the remaining
        // files are still checked.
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
        // The kind stands in brackets at the end of the line and is left out, brackets included,
        // when it is empty.
        printf("%s%s\n", r.kind.empty() ? "" : " (", r.kind.empty() ? "" : (r.kind + ")").c_str());
        PrintFindings("problem", r.problems);
        PrintFindings("warning", r.warnings);
    }
    // Printed once after the loop, so the output is a single JSON array even for one file.
    if (json) PrintJson(list);
    return code;
}

}  // namespace cli
