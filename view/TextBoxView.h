#pragma once

// The node list's text box as a QPlainTextEdit: converting line breaks
// between the controls (CR LF) and the widget (LF), and the lines as the
// widget shows them, wrapped pieces included.

#include <QString>

#include <string>
#include <vector>

class QPlainTextEdit;

namespace lumivex {

class TextBox;

// CR LF, a lone CR and LF each become one LF.
QString ToWidgetText(const std::string& text);
// Every LF becomes CR LF.
std::string ToModelText(const QString& text);

// Makes the widget show `text` unless it already does, as one step of its
// undo; the cursor stays where it is when nothing changes. Raises no
// textChanged.
void ShowText(QPlainTextEdit& edit, const std::string& text);

// The lines the widget shows, one per laid-out line of each paragraph.
std::vector<std::string> ShownLines(QPlainTextEdit& edit);

// Selects shown line `index` (from 0, as ShownLines counts) and scrolls it
// into view; the text stays as it is. Nothing when there is no such line.
void SelectShownLine(QPlainTextEdit& edit, int index);

// Makes the text box's line services count and read lines as `edit` shows
// them. The edit must outlive the text box or the layout be replaced first.
void InstallLineLayout(TextBox& box, QPlainTextEdit& edit);

} // namespace lumivex
