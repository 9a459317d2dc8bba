#include "view/VerticalLabel.h"

#include <QPainter>
#include <QTextBoundaryFinder>

#include <vector>

namespace lumivex {

namespace {

// The caption cut into the characters a reader sees (grapheme clusters).
std::vector<QString> Characters(const QString& text)
{
    std::vector<QString> characters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start)
            characters.push_back(text.mid(start, end - start));
        start = end;
    }
    return characters;
}

// Words of a script written in lines (a translated caption) cannot stand
// one letter below the other: they run up the label as on a book's spine.
bool RunsAlong(const QString& text)
{
    for (const QChar c : text)
        if (c.isLetter() && c.script() != QChar::Script_Han)
            return true;
    return false;
}

} // namespace

void VerticalLabel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    setAccessibleName(text);
    update();
}

void VerticalLabel::paintEvent(QPaintEvent*)
{
    const std::vector<QString> characters = Characters(text_);
    if (characters.empty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    if (RunsAlong(text_)) {
        painter.translate(0, height());
        painter.rotate(-90);
        painter.drawText(QRectF(0, 0, height(), width()), Qt::AlignCenter | Qt::TextDontClip, text_);
        return;
    }
    const double cell = static_cast<double>(height()) / static_cast<double>(characters.size());
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const QRectF box(0, cell * static_cast<double>(i), width(), cell);
        painter.drawText(box, Qt::AlignCenter | Qt::TextDontClip, characters[i]);
    }
}

} // namespace lumivex
