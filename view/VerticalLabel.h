#pragma once

#include <QString>
#include <QWidget>

namespace lumivex {

// A label too narrow for two characters: it shows its caption one character
// per line, the lines spread evenly over its height; a caption in a script
// written in words (English) runs up the label instead.
class VerticalLabel : public QWidget {
    Q_OBJECT
public:
    explicit VerticalLabel(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }

    const QString& text() const { return text_; }
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace lumivex
