#pragma once

// Qt's own texts (the file dialog's "Look in", "Save", "Cancel"; the text
// box's "Undo" ... "Select All") in the user's language. The program's own
// texts have a catalogue of their own (resources/Translation.h).

#include <QLibraryInfo>
#include <QLocale>
#include <QString>

class QCoreApplication;

namespace lumivex {

// The file of Qt's "qtbase" catalogue for `locale` in `directory`, the most
// specific one there is (zh_TW before zh), or an empty string when Qt has
// none for that language.
QString QtCatalogueFor(const QLocale& locale, const QString& directory);

// Installs that catalogue into `app` (which owns it); returns its file, or an
// empty string when none was found or it could not be read. Qt's texts then
// stay English.
QString InstallQtTranslations(QCoreApplication& app, const QLocale& locale = QLocale::system(),
    const QString& directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath));

} // namespace lumivex
