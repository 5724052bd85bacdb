// SPDX-License-Identifier: MIT
#include "app/settings_store.h"

QtSettingsStore::QtSettingsStore()
    : settings_(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("lamero"),
                QStringLiteral("lamero")) {}

QtSettingsStore::QtSettingsStore(const QString& path) : settings_(path, QSettings::IniFormat) {}

std::string QtSettingsStore::Read(const std::string& key) {
    return settings_.value(QString::fromStdString(key)).toString().toStdString();
}

void QtSettingsStore::Write(const std::string& key, const std::string& value) {
    settings_.setValue(QString::fromStdString(key), QString::fromStdString(value));
    // Written out now: a program that ends by a signal keeps what it was told.
    settings_.sync();
}
