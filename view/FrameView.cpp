#include "view/FrameView.h"

#include "form/Form1.h"
#include "frame/FramePainter.h"
#include "resources/Resources.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace lumivex {

FrameView::FrameView(Form1& form, QWidget* parent)
    : QWidget(parent)
    , form_(form)
    , title_(TitleImage())
    , marker_(MarkerImage())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
}

std::string FrameView::DroppedFile(const QMimeData& data)
{
    if (!data.hasUrls() || data.urls().isEmpty())
        return {};
    const QUrl url = data.urls().front();
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    if (!QFileInfo(path).isFile())
        return {};
    return QFile::encodeName(path).toStdString();
}

void FrameView::dragEnterEvent(QDragEnterEvent* event)
{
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
    const auto& holder = form_.Controls().Picture2;
    return {PixelsOf(holder.Left()), PixelsOf(holder.Top()), PixelsOf(holder.Width()), PixelsOf(holder.Height())};
}

QRectF FrameView::MarkerRect() const
{
    const auto& marker = form_.Controls().Image1;
    if (!marker.Visible())
        return {};
    return QRectF(PixelsOf(marker.Left()), PixelsOf(marker.Top()), PixelsOf(marker.Width()), PixelsOf(marker.Height()))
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

bool FrameView::OverHolder(const QPointF& position) const
{
    return form_.Controls().Picture2.Visible() && rect().contains(position.toPoint()) && HolderRect().contains(position)
        && !MarkerRect().contains(position);
}

QRectF FrameView::DragOutline() const
{
    const PictureBox& holder = form_.Controls().Picture2;
    if (holder.DragState() != PictureBox::Drag::Anchored)
        return {};
    // The release's own rule, with the pointer where it is now.
    const DragAnchor& anchor = form_.Anchor();
    const double left = anchor.HolderLeft + HolderX(pointer_) - anchor.PointerX;
    const double top = anchor.HolderTop + HolderY(pointer_) - anchor.PointerY;
    return {PixelsOf(left), PixelsOf(top), PixelsOf(holder.Width()), PixelsOf(holder.Height())};
}

void FrameView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    FrameScene scene = SceneOf(form_.Controls());
    scene.Title = title_;
    scene.Marker = marker_;
    DrawScene(painter, scene);
    const QRectF outline = DragOutline();
    if (outline.isEmpty())
        return;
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
    pointer_ = event->position();
    form_.Picture2MouseDown();
}

void FrameView::mouseMoveEvent(QMouseEvent* event)
{
    const PictureBox::Drag state = form_.Controls().Picture2.DragState();
    if (state == PictureBox::Drag::None || !(event->buttons() & Qt::LeftButton))
        return;
    pointer_ = event->position();
    // The anchor is taken where the pointer first moves over the pressed
    // holder; moves elsewhere before that only carry the drag on.
    if (state == PictureBox::Drag::Begun && OverHolder(pointer_))
        form_.Picture2DragOver(HolderX(pointer_), HolderY(pointer_));
    update();
}

void FrameView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || form_.Controls().Picture2.DragState() == PictureBox::Drag::None)
        return;
    const QPointF at = event->position();
    form_.Picture2MouseUp(HolderX(at), HolderY(at));
    update();
}

} // namespace lumivex
