#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QTranslator>

namespace lumivex {

namespace {

// Widgets, dialogs and the platform's button texts are all in qtbase; the
// "qt" meta catalogue would also pull in modules the program does not use.
const QString Catalogue = QStringLiteral("qtbase");

} // namespace

QString QtCatalogueFor(const QLocale& locale, const QString& directory)
{
    QTranslator probe;
    if (!probe.load(locale, Catalogue, QStringLiteral("_"), directory))
        return {};
    return probe.filePath();
}

QString InstallQtTranslations(QCoreApplication& app, const QLocale& locale, const QString& directory)
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(locale, Catalogue, QStringLiteral("_"), directory) || !app.installTranslator(translator)) {
        delete translator;
        return {};
    }
    return translator->filePath();
}

} // namespace lumivex
