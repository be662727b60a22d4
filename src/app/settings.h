#pragma once
// Per-user settings: the recent maps, where the windows were, the view
// options and the autosave interval. They are read at start and written as
// they change, through a SettingsStore: the registry key
// HKEY_CURRENT_USER\Software\Gridlark in the editor (the Win32 convention),
// a plain table in the tests. A value that is missing or damaged reads as
// its default; nothing else of the editor keeps anything between runs
// (user.cfg is the engine's, and stays as it is).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Named values of two kinds. Reads give nothing for a missing value or one
// of the other kind; writes report whether the value was stored.
class SettingsStore {
public:
    virtual std::optional<uint32_t> ReadNumber(const std::string& name) = 0;
    virtual std::optional<std::string> ReadText(const std::string& name) = 0;
    virtual bool WriteNumber(const std::string& name, uint32_t value) = 0;
    virtual bool WriteText(const std::string& name, const std::string& value) = 0;
    virtual void Remove(const std::string& name) = 0;

protected:
    ~SettingsStore() = default;
};

// A store in memory (tests, and a run whose registry cannot be opened).
class MemorySettingsStore : public SettingsStore {
public:
    std::map<std::string, uint32_t> numbers;
    std::map<std::string, std::string> texts;
    std::optional<uint32_t> ReadNumber(const std::string& name) override;
    std::optional<std::string> ReadText(const std::string& name) override;
    bool WriteNumber(const std::string& name, uint32_t value) override;
    bool WriteText(const std::string& name, const std::string& value) override;
    void Remove(const std::string& name) override;
};

// Where a top-level window was, in screen pixels of its restored (not
// maximised) frame.
struct WindowPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;
    bool known = false;  // false: the window takes its default place

    bool operator==(const WindowPlace&) const = default;
    // "x y width height maximized" as stored; nullopt for a damaged text.
    std::string ToText() const;
    static std::optional<WindowPlace> FromText(const std::string& text);
};

// A monitor's work area, right and bottom exclusive.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The place a window opens at on these monitors (the first is the primary
// one): as stored while its title bar can still be grabbed on one of them;
// otherwise, as after a monitor was taken away, moved onto the primary
// monitor and cut to its size. An unknown place stays unknown.
WindowPlace PlaceOnScreens(WindowPlace place, const std::vector<ScreenRect>& monitors);

// The File menu's list of recent maps, newest first.
class RecentFiles {
public:
    static constexpr size_t kMax = 8;
    const std::vector<std::string>& Items() const { return items; }
    // To the front; the same file named again (Windows names ignore case)
    // moves up instead of appearing twice. The oldest beyond kMax go.
    void Add(const std::string& path);
    void Remove(const std::string& path);

private:
    std::vector<std::string> items;
};

// The File menu's text of recent map `index` (0 for the newest): "&1 "
// and the path, its '&' doubled, a long path cut in the middle.
std::string RecentMenuText(size_t index, const std::string& path);

class Settings {
public:
    static constexpr uint32_t kDefaultAutosaveSeconds = 120;

    explicit Settings(SettingsStore& store) : store(store) {}

    RecentFiles recent;
    WindowPlace mainWindow;
    WindowPlace tilesetWindow;
    uint32_t autosaveSeconds = kDefaultAutosaveSeconds;  // 0: no autosave
    bool showGrid = false;
    bool highlightActiveLayer = false;

    // Reads every value; each one missing or damaged takes its default.
    void Load();
    // Each writes its own values. False when the store refused one.
    bool SaveRecent();
    bool SavePlaces();
    bool SaveViewOptions();

private:
    SettingsStore& store;
};
