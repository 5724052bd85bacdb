// SPDX-License-Identifier: MIT
// The user's settings that outlive a run of the program, as named text values. Each front
// end stores them where its system keeps a user's settings (QSettings on Linux, the
// registry on Windows); tests hand the core a store of their own, so a test never reads
// or writes the user's.
#pragma once

#include <string>

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    // The value stored under key, empty when there is none.
    virtual std::string Read(const std::string& key) = 0;
    virtual void Write(const std::string& key, const std::string& value) = 0;
};
