#pragma once
// One fuzz input for the TMX import: the TMX text, then any number of
// files it may name, each after a line "<!--file NAME-->" (an XML comment,
// so a seed still reads as a TMX file in an editor).
#include <string>
#include <utility>
#include <vector>

inline constexpr const char kTmxFileMark[] = "\n<!--file ";

// The bundle of a TMX text and its files.
inline std::string JoinTmxBundle(const std::string& tmx, const std::vector<std::pair<std::string, std::string>>& files) {
    std::string bundle = tmx;
    for (const auto& f : files) bundle += kTmxFileMark + f.first + "-->\n" + f.second;
    return bundle;
}

// Splits a bundle into the TMX text and its files; a mark without its
// closing "-->\n" is part of the text before it.
inline std::string SplitTmxBundle(const std::string& bundle, std::vector<std::pair<std::string, std::string>>& files) {
    const std::string mark = kTmxFileMark, close = "-->\n";
    files.clear();
    std::string tmx;
    std::string* into = &tmx;
    size_t at = 0;
    while (true) {
        const size_t next = bundle.find(mark, at);
        const size_t nameEnd = next == std::string::npos ? next : bundle.find(close, next + mark.size());
        if (nameEnd == std::string::npos) {
            *into += bundle.substr(at);
            return tmx;
        }
        *into += bundle.substr(at, next - at);
        files.emplace_back(bundle.substr(next + mark.size(), nameEnd - next - mark.size()), std::string());
        into = &files.back().second;
        at = nameEnd + close.size();
    }
}
