#pragma once

// Marks a user-facing text for translation in a layer that has no Qt (base,
// path, controls): it stands for the text itself. Qt's lupdate collects it
// as it collects QT_TRANSLATE_NOOP (scripts/update-translations.sh tells it
// so), and the layer that shows the text translates it in the same context
// (resources/Translation.h). The window's texts are written in Chinese and
// all live in the context "Lumivex".
#define LUMIVEX_TEXT(context, text) text
