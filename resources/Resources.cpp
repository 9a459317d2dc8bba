#include "resources/Resources.h"

#include <QFile>

// The resources live in a static library: the linker keeps them only when
// something calls their initialiser, which must be declared outside any
// namespace.
static void InitialiseResources()
{
    Q_INIT_RESOURCE(lumivex);
}

namespace lumivex {

namespace {

void EnsureResources()
{
    static const bool done = (InitialiseResources(), true);
    (void)done;
}

QImage LoadImage(const QString& path)
{
    EnsureResources();
    return QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QImage TitleImage()
{
    return LoadImage(QStringLiteral(":/lumivex/title.png"));
}

QImage MarkerImage()
{
    return LoadImage(QStringLiteral(":/lumivex/marker.png"));
}

QIcon AppIcon()
{
    EnsureResources();
    return QIcon(QStringLiteral(":/lumivex/icon.png"));
}

} // namespace lumivex
