#pragma once
// The settings store of the editor: values under a key of
// HKEY_CURRENT_USER (Software\Gridlark; the tests use a key of their own).
// The key is made on the first write; a key that cannot be opened reads as
// empty and refuses writes, so the editor runs on with its defaults.
#include <string>

#include "app/settings.h"

class RegistrySettingsStore : public SettingsStore {
public:
    static constexpr const char* kDefaultKey = "Software\\Gridlark";

    explicit RegistrySettingsStore(std::string subKey = kDefaultKey) : subKey(std::move(subKey)) {}

    std::optional<uint32_t> ReadNumber(const std::string& name) override;
    std::optional<std::string> ReadText(const std::string& name) override;
    bool WriteNumber(const std::string& name, uint32_t value) override;
    bool WriteText(const std::string& name, const std::string& value) override;
    void Remove(const std::string& name) override;
    // Removes the whole key (tests clean up with it).
    void RemoveAll();

    std::string subKey;  // under HKEY_CURRENT_USER
};
