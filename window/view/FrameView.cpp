/*
 * Draws the form's frame scene and lets the user drag the holder control with the left mouse
 * button, reporting each step of the drag to the form. A press on the holder sets pressed_, the
 * first move afterwards records anchor_ and reports the drag-over once, and the release reports
 * the drop point and clears both flags. While a drag is anchored, paintEvent draws a dashed
 * outline of the holder shifted by the pointer's travel.
 */
#include "window/view/FrameView.h"

#include "frame/FramePainter.h"
#include "window/Form1.h"
#include "window/view/Resources.h"

#include <QMouseEvent>
#include <QPainter>

namespace lumivex {

namespace {

// Converts a twip measure from the form controls into widget pixels by dividing by TwipsPerPixel.
double Pixels(float twips)
{
    return static_cast<double>(twips) / TwipsPerPixel;
}

} // namespace

FrameView::FrameView(Form1& form, QWidget* parent)
    : QWidget(parent)
    , form_(form)
    , title_(TitleImage())
    , marker_(MarkerImage())
{
    // The widget promises to paint every pixel, so Qt skips clearing the background; paintEvent's
    // fillRect does that instead.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRectF FrameView::HolderRect() const
{
    const auto& holder = form_.Controls().Picture2;
    return {Pixels(holder.Left()), Pixels(holder.Top()), Pixels(holder.Width()), Pixels(holder.Height())};
}

QRectF FrameView::MarkerRect() const
{
    const auto& marker = form_.Controls().Image1;
    if (!marker.Visible())
        return {};
    return QRectF(Pixels(marker.Left()), Pixels(marker.Top()), Pixels(marker.Width()), Pixels(marker.Height()))
        .translated(HolderRect().topLeft())
        .intersected(HolderRect());
}

double FrameView::HolderX(const QPointF& position) const
{
    return position.x() * TwipsPerPixel - static_cast<double>(form_.Controls().Picture2.Left());
}

double FrameView::HolderY(const QPointF& position) const
{
    return position.y() * TwipsPerPixel - static_cast<double>(form_.Controls().Picture2.Top());
}

QRectF FrameView::DragOutline() const
{
    if (!pressed_ || !anchored_)
        return {};
    return HolderRect().translated(pointer_ - anchor_);
}

void FrameView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    PaintFrame(painter, SceneOf(form_.Controls()), title_, marker_);
    const QRectF outline = DragOutline();
    if (outline.isEmpty())
        return;
    // Shrinking by one pixel keeps the 1-pixel pen inside the outline; the black line under the
    // white dashes keeps it visible on any background.
    const QRect box = outline.toRect().adjusted(0, 0, -1, -1);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(box);
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    painter.drawRect(box);
}

void FrameView::mousePressEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    // Only the holder itself starts a drag: the frame's title around it and
    // the marker on it do not.
    if (event->button() != Qt::LeftButton || pressed_ || !form_.Controls().Picture2.Visible()
        || !HolderRect().contains(at) || MarkerRect().contains(at))
        return;
    pressed_ = true;
    anchored_ = false;
    form_.Picture2MouseDown();
}

void FrameView::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_ || !(event->buttons() & Qt::LeftButton))
        return;
    pointer_ = event->position();
    // The anchor is taken on the first move, not at the press, so the drag-over is reported once
    // per drag.
    if (!anchored_) {
        anchored_ = true;
        anchor_ = pointer_;
        form_.Picture2DragOver(HolderX(pointer_), HolderY(pointer_));
    }
    update();
}

void FrameView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressed_ || event->button() != Qt::LeftButton)
        return;
    // Both flags are cleared before the form is told, and update() then repaints without the
    // outline.
    pressed_ = false;
    anchored_ = false;
    const QPointF at = event->position();
    form_.Picture2MouseUp(HolderX(at), HolderY(at));
    update();
}

} // namespace lumivex
