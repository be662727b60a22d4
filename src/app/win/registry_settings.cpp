/*
 * Keeps settings as registry values, numbers as REG_DWORD and texts as REG_SZ. Reads, writes and
 * Remove open the key afresh through a scoped handle, so nothing but the key's path is held
 * between calls. Only the writes create the key. Failures come back as an empty optional or false,
 * except in the removals, which report nothing.
 */
#include "app/win/registry_settings.h"

#include <windows.h>

#include <vector>

namespace {

// Texts longer than this are not settings of ours.
constexpr DWORD kMaxText = 4096;

// Owns one open handle for the length of a call; a null `key` means the open failed, and callers
// test it before use. Not copyable, since two owners would close the same handle twice.
class Key {
public:
    Key(const std::string& subKey, bool create) {
        const LONG r = create ? RegCreateKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, 0,
                                                KEY_READ | KEY_WRITE, nullptr, &key, nullptr)
                              : RegOpenKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ | KEY_WRITE, &key);
        if (r != ERROR_SUCCESS) key = nullptr;
    }
    ~Key() {
        if (key) RegCloseKey(key);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY key = nullptr;
};

}  // namespace

std::optional<uint32_t> RegistrySettingsStore::ReadNumber(const std::string& name) {
    Key k(subKey, false);
    if (!k.key) return std::nullopt;
    // `size` goes in as the room available and comes back as the bytes stored, so a value of
    // another length is refused.
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegQueryValueExA(k.key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return std::nullopt;
    return value;
}

std::optional<std::string> RegistrySettingsStore::ReadText(const std::string& name) {
    Key k(subKey, false);
    if (!k.key) return std::nullopt;
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(k.key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ ||
        size > kMaxText)
        return std::nullopt;
    // The extra zero byte is never offered to the query, so a text stored without its terminator
    // still ends: "abc" in 3 bytes gets a 4-byte buffer.
    std::vector<char> text(size + 1, '\0');
    if (RegQueryValueExA(k.key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    return std::string(text.data());  // stops at the terminator, stored or not
}

bool RegistrySettingsStore::WriteNumber(const std::string& name, uint32_t value) {
    Key k(subKey, true);
    const DWORD v = value;
    return k.key && RegSetValueExA(k.key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v) ==
                        ERROR_SUCCESS;
}

bool RegistrySettingsStore::WriteText(const std::string& name, const std::string& value) {
    Key k(subKey, true);
    // The count includes the terminator, so 4095 characters is the longest text ReadText will
    // return.
    return k.key && RegSetValueExA(k.key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                   static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

void RegistrySettingsStore::Remove(const std::string& name) {
    Key k(subKey, false);
    if (k.key) RegDeleteValueA(k.key, name.c_str());
}

// RegDeleteKeyA deletes only a key without subkeys.
void RegistrySettingsStore::RemoveAll() { RegDeleteKeyA(HKEY_CURRENT_USER, subKey.c_str()); }
