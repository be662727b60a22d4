/*
 * Turns stored numbers and text into checked settings and back. Load fills the fields of Settings
 * through the store, and the Save methods each write one group of them, so a changed field reaches
 * the store only once its group is saved; the autosave interval is only read here. RecentFiles
 * holds the order that Load and SaveRecent translate to numbered names. Window places travel as
 * one line of text, and PlaceOnScreens fits a loaded one to the monitors present.
 */
#include "app/settings.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <sstream>

namespace {

constexpr char kRecentPrefix[] = "Recent";  // Recent1 (newest) to Recent8
constexpr char kMainWindow[] = "MainWindow";
constexpr char kTilesetWindow[] = "TilesetWindow";
constexpr char kAutosaveSeconds[] = "AutosaveSeconds";
constexpr char kShowGrid[] = "ShowGrid";
constexpr char kHighlightActiveLayer[] = "HighlightActiveLayer";
// An interval beyond a day is a damaged value, not a wish.
constexpr uint32_t kMaxAutosaveSeconds = 24 * 60 * 60;
// A window smaller than this, or larger than any screen, is a damaged place.
constexpr int kMinSide = 100;
constexpr int kMaxSide = 32768;
// How much of a title bar must show on a monitor to be grabbed.
constexpr int kGrab = 40;
constexpr int kTitleBar = 24;

// The sizes are compared first because std::equal walks b for as long as a lasts. The casts are
// needed since tolower is undefined for a negative char, which bytes above 127 can be.
bool SameFile(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<bool> ReadFlag(SettingsStore& store, const char* name) {
    const std::optional<uint32_t> v = store.ReadNumber(name);
    // A number other than 0 or 1 counts as missing, so the caller's default applies instead of
    // "anything but 0 is true".
    if (!v || *v > 1) return std::nullopt;
    return *v == 1;
}

WindowPlace ReadPlace(SettingsStore& store, const char* name) {
    const std::optional<std::string> text = store.ReadText(name);
    if (!text) return {};
    // Missing and damaged text both end as a default WindowPlace, whose `known` is false.
    return WindowPlace::FromText(*text).value_or(WindowPlace{});
}

bool WritePlace(SettingsStore& store, const char* name, const WindowPlace& place) {
    // An unknown place must not be stored: its zero width would be refused by FromText anyway.
    // Removing the name also clears an older place, and counts as success because Remove reports
    // nothing.
    if (!place.known) {
        store.Remove(name);
        return true;
    }
    return store.WriteText(name, place.ToText());
}

}  // namespace

std::optional<uint32_t> MemorySettingsStore::ReadNumber(const std::string& name) {
    auto it = numbers.find(name);
    if (it == numbers.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> MemorySettingsStore::ReadText(const std::string& name) {
    auto it = texts.find(name);
    if (it == texts.end()) return std::nullopt;
    return it->second;
}

bool MemorySettingsStore::WriteNumber(const std::string& name, uint32_t value) {
    // A name holds one kind of value at a time, so the other table forgets it; otherwise ReadText
    // would still find the old text after a number was written.
    texts.erase(name);
    numbers[name] = value;
    return true;
}

bool MemorySettingsStore::WriteText(const std::string& name, const std::string& value) {
    numbers.erase(name);
    texts[name] = value;
    return true;
}

void MemorySettingsStore::Remove(const std::string& name) {
    numbers.erase(name);
    texts.erase(name);
}

std::string WindowPlace::ToText() const {
    std::ostringstream out;
    // `known` is not part of the text, so callers check it first, as WritePlace does. FromText
    // sets it on whatever it accepts.
    out << x << ' ' << y << ' ' << width << ' ' << height << ' ' << (maximized ? 1 : 0);
    return out.str();
}

std::optional<WindowPlace> WindowPlace::FromText(const std::string& text) {
    std::istringstream in(text);
    long long v[5];
    for (long long& n : v)
        if (!(in >> n)) return std::nullopt;
    std::string rest;
    // Five numbers and nothing more: "10 20 800 600 0" passes, while a sixth word or only four
    // numbers refuses the whole text. Trailing blanks do no harm.
    if (in >> rest) return std::nullopt;
    const auto inside = [](long long n, long long lo, long long hi) { return n >= lo && n <= hi; };
    // Checked while still long long, so the casts to int below cannot lose anything. Positions may
    // be negative, as monitors left of or above the primary one have negative coordinates.
    if (!inside(v[0], -kMaxSide, kMaxSide) || !inside(v[1], -kMaxSide, kMaxSide) || !inside(v[2], kMinSide, kMaxSide) ||
        !inside(v[3], kMinSide, kMaxSide) || !inside(v[4], 0, 1))
        return std::nullopt;
    WindowPlace p;
    p.x = static_cast<int>(v[0]);
    p.y = static_cast<int>(v[1]);
    p.width = static_cast<int>(v[2]);
    p.height = static_cast<int>(v[3]);
    p.maximized = v[4] == 1;
    p.known = true;
    return p;
}

WindowPlace PlaceOnScreens(WindowPlace place, const std::vector<ScreenRect>& monitors) {
    // Without monitors there is nothing to fit to, and front() below needs at least one.
    if (!place.known || monitors.empty()) return place;
    // The title bar: the top kTitleBar pixels of the frame.
    for (const ScreenRect& m : monitors) {
        // The overlap of title bar and monitor; a negative difference means they do not meet. On a
        // monitor from 0 to 1920, a window at x 1900 shows 20 pixels, fewer than kGrab, so it does
        // not count as reachable there.
        const int left = std::max(place.x, m.left), right = std::min(place.x + place.width, m.right);
        const int top = std::max(place.y, m.top), bottom = std::min(place.y + kTitleBar, m.bottom);
        if (right - left >= kGrab && bottom - top >= kTitleBar / 2) return place;
    }
    const ScreenRect& primary = monitors.front();
    // The size is cut before the position is clamped, so that the upper bound never falls below
    // the lower one, which std::clamp requires. A window 800 wide at x 1900 moves to 1120 on a
    // primary monitor from 0 to 1920.
    place.width = std::min(place.width, primary.right - primary.left);
    place.height = std::min(place.height, primary.bottom - primary.top);
    place.x = std::clamp(place.x, primary.left, primary.right - place.width);
    place.y = std::clamp(place.y, primary.top, primary.bottom - place.height);
    return place;
}

void RecentFiles::Add(const std::string& path) {
    if (path.empty()) return;
    Remove(path);
    items.insert(items.begin(), path);
    // The list held at most kMax before the insert, so this drops one entry at most.
    if (items.size() > kMax) items.resize(kMax);
}

void RecentFiles::Remove(const std::string& path) {
    items.erase(std::remove_if(items.begin(), items.end(), [&](const std::string& p) { return SameFile(p, path); }),
                items.end());
}

std::string RecentMenuText(size_t index, const std::string& path) {
    constexpr size_t kLongest = 60;
    std::string shown = path;
    if (shown.size() > kLongest) {
        // The drive or share and the file name tell the most.
        const size_t firstFolder = shown.find('\\', shown.find_first_not_of('\\'));
        const size_t name = shown.find_last_of('\\');
        std::string cut;
        // The result is firstFolder + 1 characters, three dots and the name with its backslash.
        // For "C:\...\town.map" that is 3 + 3 + 9 = 15, the same as 2 + 4 + 9 in the test. It must
        // fit in kLongest, and a folder must lie between the two backslashes.
        if (firstFolder != std::string::npos && name != std::string::npos && name > firstFolder &&
            firstFolder + 4 + (shown.size() - name) <= kLongest) {
            cut.assign(shown, 0, firstFolder + 1);
            cut.append("...");
            cut.append(shown, name, std::string::npos);
        } else {
            cut.assign("...");
            // No usable split, or a very long file name: the last 57 characters after the dots
            // make exactly kLongest.
            cut.append(shown, shown.size() - (kLongest - 3), std::string::npos);
        }
        shown.swap(cut);
    }
    std::string text = "&";
    text += std::to_string(index + 1);
    text += ' ';
    // Doubling comes after the cut, so the limit counts characters as shown and no "&&" pair is
    // split. A single '&' would mark a menu access key.
    for (char c : shown) {
        if (c == '&') text += '&';
        text += c;
    }
    return text;
}

void Settings::Load() {
    // Starting from an empty list makes a second Load replace the first. Add also closes gaps:
    // with Recent2 missing, Recent3 becomes the second entry.
    recent = RecentFiles();
    // Oldest first, so the newest ends in front.
    for (size_t i = RecentFiles::kMax; i >= 1; --i)
        if (std::optional<std::string> p = store.ReadText(kRecentPrefix + std::to_string(i))) recent.Add(*p);
    mainWindow = ReadPlace(store, kMainWindow);
    tilesetWindow = ReadPlace(store, kTilesetWindow);
    const std::optional<uint32_t> seconds = store.ReadNumber(kAutosaveSeconds);
    // 0 passes the test and is kept, as it means no autosave; 86400 is the largest interval
    // accepted, and 86401 gives the default.
    autosaveSeconds = seconds && *seconds <= kMaxAutosaveSeconds ? *seconds : kDefaultAutosaveSeconds;
    showGrid = ReadFlag(store, kShowGrid).value_or(false);
    highlightActiveLayer = ReadFlag(store, kHighlightActiveLayer).value_or(false);
}

bool Settings::SaveRecent() {
    bool ok = true;
    const std::vector<std::string>& items = recent.Items();
    // Runs over all kMax names, not just the items, so that names left from a longer list are
    // removed. The write stands before `&& ok` so that one failure does not skip the others.
    for (size_t i = 0; i < RecentFiles::kMax; ++i) {
        const std::string name = kRecentPrefix + std::to_string(i + 1);
        if (i < items.size()) ok = store.WriteText(name, items[i]) && ok;
        else store.Remove(name);
    }
    return ok;
}

bool Settings::SavePlaces() {
    // Stored first and combined afterwards, so the second place is written even when the first
    // write fails.
    const bool main = WritePlace(store, kMainWindow, mainWindow);
    return WritePlace(store, kTilesetWindow, tilesetWindow) && main;
}

bool Settings::SaveViewOptions() {
    const bool grid = store.WriteNumber(kShowGrid, showGrid ? 1 : 0);
    return store.WriteNumber(kHighlightActiveLayer, highlightActiveLayer ? 1 : 0) && grid;
}
