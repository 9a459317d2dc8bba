/*
 * Chooses the program's language and looks up its texts. PrefersEnglish scans the user's languages
 * in order. InstallTranslation puts the compiled-in English catalogue into the application,
 * through which Tr and TrText translate. EnglishOf reads its own copy of that catalogue, loaded
 * once, and falls back to the source text. Filled substitutes numbered values in one pass.
 */
#include "resources/Translation.h"

#include <QCoreApplication>
#include <QTranslator>

#include <vector>

namespace lumivex {

namespace {

constexpr const char* EnglishCatalogue = ":/i18n/lumivex_en.qm";

// Loaded once, read from any thread afterwards.
const QTranslator& English()
{
    // Created on first call and never deleted, so the reference stays valid for the whole run;
    // after a failed load, lookups return empty and EnglishOf uses the source.
    static const QTranslator* const english = [] {
        auto* translator = new QTranslator;
        if (!translator->load(QString::fromLatin1(EnglishCatalogue)))
            qWarning("the English texts (%s) are missing from the program", EnglishCatalogue);
        return translator;
    }();
    return *english;
}

} // namespace

bool PrefersEnglish(const QStringList& uiLanguages)
{
    for (const QString& language : uiLanguages) {
        // Only the primary code counts: "zh-Hans-CN" and "en_GB" reduce to "zh" and "en". The
        // first of the two found decides, other languages are skipped, and finding neither gives
        // false.
        const QString code = language.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
        if (code == QLatin1String("en"))
            return true;
        if (code == QLatin1String("zh"))
            return false;
    }
    return false;
}

bool InstallTranslation(QCoreApplication& app, bool english)
{
    if (!english)
        return false;
    // Parented to app, which then owns it; a failed load deletes it at once.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QString::fromLatin1(EnglishCatalogue))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

QString Tr(const char* source, const char* comment)
{
    return QCoreApplication::translate(TextContext, source, comment);
}

std::string TrText(const char* source, const char* comment)
{
    return Tr(source, comment).toStdString();
}

std::string EnglishOf(const char* source, const char* comment)
{
    const QString text = English().translate(TextContext, source, comment);
    return text.isEmpty() ? std::string(source) : text.toStdString();
}

std::string Filled(std::string_view pattern, std::initializer_list<std::string> values)
{
    const std::vector<std::string> given(values);
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        // Example: "%2 of %1" with {"a", "b"} gives "b of a"; a "%3" there stays as written, and a
        // trailing '%' is copied because next is '\0'.
        if (pattern[i] == '%' && next >= '1' && next <= '9' && static_cast<std::size_t>(next - '1') < given.size()) {
            out += given[static_cast<std::size_t>(next - '1')];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

} // namespace lumivex
