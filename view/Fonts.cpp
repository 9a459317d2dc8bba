/*
 * Names the Simplified Chinese families in order and builds the interface font from them:
 * sans-serif hint, 12 pixels.
 */
#include "view/Fonts.h"

namespace lumivex {

QStringList SimplifiedChineseFamilies()
{
    return {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
        QStringLiteral("Source Han Sans SC"), QStringLiteral("Noto Sans SC")};
}

QFont InterfaceFont()
{
    QFont font;
    font.setFamilies(SimplifiedChineseFamilies());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    return font;
}

} // namespace lumivex
