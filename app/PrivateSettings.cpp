#include "app/PrivateSettings.h"

#include <QDir>
#include <QSettings>

namespace lumivex {

PrivateSettings::PrivateSettings()
    : dir_(QDir::tempPath() + QStringLiteral("/lumivex-settings-XXXXXX"))
    // Without a temporary folder, one that cannot be made: the settings are
    // then not written at all, which is as good.
    , folder_(dir_.isValid() ? dir_.path() : QStringLiteral("/dev/null/lumivex-settings"))
{
    for (const auto format : {QSettings::IniFormat, QSettings::NativeFormat})
        QSettings::setPath(format, QSettings::UserScope, folder_);
}

} // namespace lumivex
