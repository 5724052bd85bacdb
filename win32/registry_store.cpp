// SPDX-License-Identifier: MIT
#include "win32/registry_store.h"

#include <windows.h>

#include <vector>

#include "win32/wide.h"

// The key is opened read-only on each call. An empty string comes back when the key or value is
// missing, is not REG_SZ, or has no bytes.
std::string RegistrySettingsStore::Read(const std::string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    const std::wstring valueName = Widen(name);
    DWORD type = 0, bytes = 0;
    std::string value;
    if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &bytes) ==
            ERROR_SUCCESS &&
        type == REG_SZ && bytes > 0) {
        // The buffer is one wchar_t longer than the reported size and zero-filled, so a terminator
        // exists even if the stored data has none. For example, 10 bytes gives 6 wchar_t.
        std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
        // The view spans the bytes returned and is cut at the first null. Stored "ab" plus
        // terminator (6 bytes) is a view of 3, cut to 2.
        if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type,
                             reinterpret_cast<BYTE*>(text.data()), &bytes) == ERROR_SUCCESS) {
            // The stored string need not end with its terminator.
            value = Narrow(std::wstring_view(text.data(), bytes / sizeof(wchar_t))
                               .substr(0, std::wstring_view(text.data()).size()));
        }
    }
    RegCloseKey(key);
    return value;
}

void RegistrySettingsStore::Write(const std::string& name, const std::string& value) {
    HKEY key = nullptr;
    // This creates the key under HKEY_CURRENT_USER when it is missing.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return;
    const std::wstring text = Widen(value);
    // The size includes the terminator: "on" is written as (2 + 1) * 2 = 6 bytes. A failed
    // RegSetValueExW is not reported.
    RegSetValueExW(key, Widen(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}
