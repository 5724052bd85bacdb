// SPDX-License-Identifier: MIT
// The user's settings through QSettings: ~/.config/lamero/lamero.conf on Linux, or a file
// of the caller's choosing (tests keep theirs in a temporary folder).
#pragma once

#include <QSettings>
#include <QString>

#include "core/settings.h"

class QtSettingsStore final : public SettingsStore {
  public:
    // The user's own settings.
    QtSettingsStore();
    // An INI file at path.
    explicit QtSettingsStore(const QString& path);

    std::string Read(const std::string& key) override;
    void Write(const std::string& key, const std::string& value) override;

  private:
    QSettings settings_;
};
