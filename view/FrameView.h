#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

namespace lumivex {

class Form1;

// The frame Picture1: draws the frame as the controls say and turns a press,
// move and release on the holder into the drag gesture. While the button is
// held it draws the outline of where the release would put the holder; the
// picture itself moves on release.
class FrameView : public QWidget {
    Q_OBJECT
public:
    FrameView(Form1& form, QWidget* parent);

    // Where the holder would land if released now, in the frame's pixels;
    // empty when no drag is shown.
    QRectF DragOutline() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF HolderRect() const;
    QRectF MarkerRect() const;
    // The pointer in the holder's own twips.
    double HolderX(const QPointF& position) const;
    double HolderY(const QPointF& position) const;
    // Over the part of the holder the frame shows, not over the marker on it.
    bool OverHolder(const QPointF& position) const;

    Form1& form_;
    QImage title_;
    QImage marker_;
    // The gesture's state lives in the holder control; the view keeps only
    // the pointer, to draw the outline.
    QPointF pointer_;
};

} // namespace lumivex
