// The TMX reader's XML: parsing a file's text and reading numbers and
// custom properties from it.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "tmx/tmx_common.h"
#include "tmx/tmx_reader.h"

namespace tmx_reader {
namespace {

// Where a character reference to U+0000 lies in XML text, or npos. XML
// cannot hold NUL; a parser would end the text there without a word.
size_t NulReference(const std::string& text) {
    for (size_t at = text.find("&#"); at != std::string::npos; at = text.find("&#", at + 2)) {
        size_t p = at + 2;
        const bool hex = p < text.size() && (text[p] == 'x' || text[p] == 'X');
        if (hex) ++p;
        const size_t digits = p;
        while (p < text.size() && text[p] == '0') ++p;
        if (p > digits && p < text.size() && text[p] == ';') return at;
    }
    return std::string::npos;
}

// The element whose text or attributes hold byte `offset` of the file:
// the last element that starts before it.
std::string ElementAt(const pugi::xml_document& doc, size_t offset) {
    std::string found = "the document";
    struct Finder : pugi::xml_tree_walker {
        size_t offset;
        std::string* found;
        bool for_each(pugi::xml_node& node) override {
            if (node.type() != pugi::node_element) return true;
            if (static_cast<size_t>(node.offset_debug()) > offset) return false;
            // Appended piece by piece: GCC 12 warns (wrongly) of an overlap
            // in "<" + std::string.
            std::string text = "<";
            text += node.name();
            text += '>';
            if (node.attribute("name")) {
                text += ' ';
                text += Quote(node.attribute("name").value());
            }
            *found = std::move(text);
            return true;
        }
    } finder;
    finder.offset = offset;
    finder.found = &found;
    const_cast<pugi::xml_document&>(doc).traverse(finder);
    return found;
}

// A property's value: its `value` attribute, or its text (Tiled writes
// texts with line breaks as element text).
const char* PropertyValue(pugi::xml_node p) {
    pugi::xml_attribute value = p.attribute("value");
    return value ? value.value() : p.text().get();
}

}  // namespace

std::string Quote(const char* utf8) { return std::string("\"") + utf8 + "\""; }

bool ParseXml(pugi::xml_document& doc, const std::string& text, const char* kind, std::string& why) {
    const pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size());
    if (!r)
        return why = std::string("not a ") + kind + " file: " + r.description() + " at byte " + std::to_string(r.offset),
               false;
    const size_t raw = text.find('\0');
    if (raw != std::string::npos) return why = "holds a NUL byte at byte " + std::to_string(raw) + "; XML cannot", false;
    const size_t nul = NulReference(text);
    if (nul != std::string::npos)
        return why = ElementAt(doc, nul) + " holds the character U+0000 (at byte " + std::to_string(nul) +
                     "), which XML and the map's texts cannot hold",
               false;
    return true;
}

bool ParseInt(const char* text, int64_t lo, int64_t hi, int64_t& out) {
    while (*text == ' ') ++text;
    if (!*text) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = strtoll(text, &end, 10);
    while (*end == ' ') ++end;
    if (errno || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool ParseNumber(const char* text, double& out) {
    if (!*text) return false;
    char* end = nullptr;
    out = strtod(text, &end);
    return *end == 0 && std::isfinite(out);
}

pugi::xml_node Property(pugi::xml_node properties, const char* name) {
    return properties.find_child_by_attribute("property", "name", name);
}

bool PropertyText(pugi::xml_node properties, const char* name, const std::string& where, FixedString& out,
                  std::string& why) {
    pugi::xml_node p = Property(properties, name);
    if (!p) return true;
    std::string text, problem;
    if (!Utf8ToLatin1(PropertyValue(p), FixedString::kMaxLength, text, problem))
        return why = where + ", property \"" + name + "\" " + problem, false;
    out = text.c_str();
    return true;
}

bool PropertyNumber(pugi::xml_node properties, const char* name, const std::string& where, int64_t lo, int64_t hi,
                    int64_t& out, std::string& why) {
    pugi::xml_node p = Property(properties, name);
    if (!p) return true;
    if (!ParseInt(PropertyValue(p), lo, hi, out))
        return why = where + ", property \"" + name + "\" is not a whole number from " + std::to_string(lo) +
                     " to " + std::to_string(hi),
               false;
    return true;
}

}  // namespace tmx_reader
