// SPDX-License-Identifier: MIT
// The user's settings in the registry: string values under HKEY_CURRENT_USER\<key>.
#pragma once

#include <string>

#include "core/settings.h"

class RegistrySettingsStore final : public SettingsStore {
  public:
    // key under HKEY_CURRENT_USER, such as L"Software\\lamero"; tests name one of their own.
    explicit RegistrySettingsStore(std::wstring key) : key_(std::move(key)) {}

    std::string Read(const std::string& name) override;
    // A value that cannot be written is lost: the setting then lasts for this run only.
    void Write(const std::string& name, const std::string& value) override;

  private:
    std::wstring key_;
};
