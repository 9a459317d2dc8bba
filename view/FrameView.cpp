/*
 * Draws the frame from Form1's controls and turns mouse, wheel and drop events into Form1's calls.
 * Pixel positions are converted to twips, and for the holder to its own twips through HolderPointX
 * and HolderPointY, before reaching the form. A drag follows the holder's DragState through None,
 * Begun and Anchored: a press on the holder starts it, a move over the holder while Begun reports
 * the anchor point, and the release hands the final point to the form. In between, the view only
 * records the pointer and repaints, and paintEvent draws the outline that DragOutline derives from
 * the anchor.
 */
#include "view/FrameView.h"

#include "form/Form1.h"
#include "frame/FramePainter.h"
#include "frame/HolderZoom.h"
#include "resources/Resources.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include "picture/FileName.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace lumivex {

FrameView::FrameView(Form1& form, QWidget* parent)
    : QWidget(parent)
    , form_(form)
    , title_(TitleImage())
    , marker_(MarkerImage())
{
    // paintEvent fills the whole rectangle itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
}

std::string FrameView::DroppedFile(const QMimeData& data)
{
    // Only the first URL counts; a remote URL or a path that is not a regular file, such as a
    // folder, gives an empty string, which the drag handlers take as refusal.
    if (!data.hasUrls() || data.urls().isEmpty())
        return {};
    const QUrl url = data.urls().front();
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    if (!QFileInfo(path).isFile())
        return {};
    return NameBytes(path);
}

void FrameView::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepting on enter and again on each move is what lets the drop land here.
    if (!DroppedFile(*event->mimeData()).empty())
        event->acceptProposedAction();
}

void FrameView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!DroppedFile(*event->mimeData()).empty())
        event->acceptProposedAction();
}

void FrameView::dropEvent(QDropEvent* event)
{
    const std::string path = DroppedFile(*event->mimeData());
    if (path.empty())
        return;
    event->acceptProposedAction();
    form_.OpenPicture(path);
}

QRectF FrameView::HolderRect() const
{
    const DrawnRect holder = DrawnHolder(form_.Controls());
    // The holder as drawn at its zoom, from twips to pixels.
    return {PixelsOf(holder.Left), PixelsOf(holder.Top), PixelsOf(holder.Width), PixelsOf(holder.Height)};
}

QRectF FrameView::MarkerRect() const
{
    const auto& c = form_.Controls();
    const auto& marker = c.Image1;
    // A hidden marker gives an empty rectangle, which contains no point, so OverHolder then
    // ignores it.
    if (!marker.Visible())
        return {};
    // The marker keeps its size and its place in the frame at every zoom.
    return QRectF(PixelsOf(marker.Left()), PixelsOf(marker.Top()), PixelsOf(marker.Width()), PixelsOf(marker.Height()))
        .translated(PixelsOf(c.Picture2.Left()), PixelsOf(c.Picture2.Top()))
        .intersected(HolderRect());
}

double FrameView::HolderX(const QPointF& position) const
{
    return HolderPointX(form_.Controls(), position.x() * TwipsPerPixel);
}

double FrameView::HolderY(const QPointF& position) const
{
    return HolderPointY(form_.Controls(), position.y() * TwipsPerPixel);
}

bool FrameView::OverHolder(const QPointF& position) const
{
    // The pointer must be inside the widget and the drawn holder, and off the marker's visible
    // part.
    return form_.Controls().Picture2.Visible() && rect().contains(position.toPoint()) && HolderRect().contains(position)
        && !MarkerRect().contains(position);
}

QRectF FrameView::DragOutline() const
{
    const PictureBox& holder = form_.Controls().Picture2;
    // No outline until the anchor has been taken.
    if (holder.DragState() != PictureBox::Drag::Anchored)
        return {};
    // The release's own rule, with the pointer where it is now.
    const DragAnchor& anchor = form_.Anchor();
    // Holder's place at the anchor plus the pointer's move since, in holder twips: holder left
    // 100, anchor pointer 40, pointer now 70 gives 130.
    const double left = anchor.HolderLeft + HolderX(pointer_) - anchor.PointerX;
    const double top = anchor.HolderTop + HolderY(pointer_) - anchor.PointerY;
    const double zoom = holder.Zoom();
    // At zoom 1 the holder draws at its own place and size.
    if (zoom == 1)
        return {PixelsOf(left), PixelsOf(top), PixelsOf(holder.Width()), PixelsOf(holder.Height())};
    // Where the holder's rectangle at its zoom would then lie.
    const DrawnRect now = DrawnHolder(form_.Controls());
    // The shift in holder twips is scaled by the zoom from the drawn place: at zoom 2 a 30-twip
    // shift moves the drawn rectangle 60 twips.
    return {PixelsOf(now.Left + zoom * (left - holder.Left())), PixelsOf(now.Top + zoom * (top - holder.Top())),
        PixelsOf(now.Width), PixelsOf(now.Height)};
}

void FrameView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // The title and marker images loaded once in the constructor are attached on every paint.
    FrameScene scene = SceneOf(form_.Controls());
    scene.Title = title_;
    scene.Marker = marker_;
    DrawScene(painter, scene);
    const QRectF outline = DragOutline();
    if (outline.isEmpty())
        return;
    // Shrunk by one pixel so the 1-pixel pen stays inside; black under white dashes shows on any
    // picture.
    const QRect box = outline.toRect().adjusted(0, 0, -1, -1);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(box);
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    painter.drawRect(box);
}

void FrameView::mousePressEvent(QMouseEvent* event)
{
    // Only the holder itself starts a drag: the frame's title around it and
    // the marker on it do not.
    if (event->button() != Qt::LeftButton || form_.Controls().Picture2.DragState() != PictureBox::Drag::None
        || !OverHolder(event->position()))
        return;
    // The pointer is recorded before the form starts the drag.
    pointer_ = event->position();
    form_.Picture2MouseDown();
}

void FrameView::mouseMoveEvent(QMouseEvent* event)
{
    const PictureBox::Drag state = form_.Controls().Picture2.DragState();
    // A move with no drag or without the left button held does nothing.
    if (state == PictureBox::Drag::None || !(event->buttons() & Qt::LeftButton))
        return;
    pointer_ = event->position();
    // The anchor is taken where the pointer first moves over the pressed
    // holder; moves elsewhere before that only carry the drag on.
    if (state == PictureBox::Drag::Begun && OverHolder(pointer_))
        form_.Picture2DragOver(HolderX(pointer_), HolderY(pointer_));
    // Repaints so the outline follows the pointer.
    update();
}

void FrameView::mouseReleaseEvent(QMouseEvent* event)
{
    // A release with no drag under way is ignored.
    if (event->button() != Qt::LeftButton || form_.Controls().Picture2.DragState() == PictureBox::Drag::None)
        return;
    const QPointF at = event->position();
    form_.Picture2MouseUp(HolderX(at), HolderY(at));
    update();
}

void FrameView::wheelEvent(QWheelEvent* event)
{
    // A wheel's notch is 120 eighths of a degree; a touchpad gives smaller
    // steps, or only pixels, and zooms by as much.
    constexpr double PixelsPerNotch = 15;
    // angleDelta is preferred: 240 eighths gives 2 notches; a pixel-only delta of 45 gives 3.
    const double notches
        = event->angleDelta().y() != 0 ? event->angleDelta().y() / 120.0 : event->pixelDelta().y() / PixelsPerNotch;
    // Accepted even at zero so the event does not pass on to a parent.
    event->accept();
    if (notches == 0)
        return;
    const QPointF at = event->position();
    // Frame twips, not holder twips; the form zooms about this point.
    form_.Picture1Wheel(at.x() * TwipsPerPixel, at.y() * TwipsPerPixel, notches);
}

} // namespace lumivex
