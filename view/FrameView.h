#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <string>

class QMimeData;

namespace lumivex {

class Form1;

// The frame Picture1: draws the frame as the controls say and turns a press,
// move and release on the holder into the drag gesture, and takes a picture
// file dropped on it. While the button is
// held it draws the outline of where the release would put the holder; the
// picture itself moves on release. The mouse wheel over it zooms the holder.
class FrameView : public QWidget {
    Q_OBJECT
public:
    FrameView(Form1& form, QWidget* parent);

    // Where the holder would land if released now, in the frame's pixels;
    // empty when no drag is shown.
    QRectF DragOutline() const;

    // The local file a drop carries (the first of its URLs), as the file
    // system's bytes; empty when it carries none.
    static std::string DroppedFile(const QMimeData& data);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The wheel zooms the holder about the pointer.
    void wheelEvent(QWheelEvent* event) override;
    // A picture file dropped from a file manager loads as if picked in the
    // file list.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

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
