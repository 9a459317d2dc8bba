#pragma once

// The program's texts in the user's language. Every text the window, its
// dialogs and the export show is written in Chinese in the code, marked in
// the context TextContext (QT_TRANSLATE_NOOP or LUMIVEX_TEXT), and has an
// English translation in translations/lumivex_en.ts, compiled into the
// program. A text shows in English where the user's languages put English
// before Chinese; everywhere else (C, POSIX, zh_*, any other language) it
// shows as written.

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <string>
#include <string_view>

class QCoreApplication;

namespace lumivex {

inline constexpr const char* TextContext = "Lumivex";

// Whether English comes before Chinese among `uiLanguages` (as
// QLocale::uiLanguages() lists them, "en-GB", "zh-Hans-CN", ...).
bool PrefersEnglish(const QStringList& uiLanguages);

// Installs the English catalogue into `app` when `english`; returns whether
// it did. The catalogue is compiled into the program.
bool InstallTranslation(QCoreApplication& app, bool english);

// A marked text translated into the installed language (as written when
// none is installed).
QString Tr(const char* source, const char* comment = nullptr);
std::string TrText(const char* source, const char* comment = nullptr);

// The same text in English whatever is installed: for lumivex-render, which
// speaks English in every locale, and for logs.
std::string EnglishOf(const char* source, const char* comment = nullptr);

// `pattern` with %1 ... %9 replaced by `values` in one pass; a %n without a
// value stays as it is, a value without its %n is left out (a translation
// may leave out what its language does not say).
std::string Filled(std::string_view pattern, std::initializer_list<std::string> values);

} // namespace lumivex
