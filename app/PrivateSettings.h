#pragma once

// Nothing of a run outlives it. Qt keeps a memory of its own between runs:
// its file dialog saves the last folder, the history and the side bar into
// QSettings(UserScope, "QtProject"), ~/.config/QtProject.conf, when it
// closes, and reads them when it opens. While a PrivateSettings lives, every
// QSettings of the user's scope (IniFormat and NativeFormat, which on Linux
// are both files in a folder) reads and writes in a temporary folder of its
// own instead, removed with it. Made before the first QSettings.

#include <QString>
#include <QTemporaryDir>

namespace lumivex {

class PrivateSettings {
public:
    PrivateSettings();
    PrivateSettings(const PrivateSettings&) = delete;
    PrivateSettings& operator=(const PrivateSettings&) = delete;

    // Where the user's settings go meanwhile.
    QString Folder() const { return folder_; }

private:
    QTemporaryDir dir_;
    QString folder_;
};

} // namespace lumivex
