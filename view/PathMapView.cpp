/*
 * Paints the export dialog's map of a pan and turns clicks on it into line numbers. SetMap keeps
 * the picture handle and wraps its pixels in a QImage, and SetCurrent picks the view to highlight;
 * both only schedule a repaint. PictureToWidget is worked out afresh from the widget's size and
 * ShownArea on each paint and each click, so a click is mapped back through the same fit that drew
 * the map. WithoutNumberNote builds, from the same PathMap, the text naming fields that hold no
 * number.
 */
#include "view/PathMapView.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>

namespace lumivex {

namespace {

// Pixels left free on each side of the widget around the fitted area.
constexpr int Margin = 6;

// What the map shows: the picture and every view, within three times the
// picture so that one node far off does not shrink the picture to a dot.
QRectF ShownArea(const PathMap& map)
{
    // The picture counts as at least 1×1, so the area is never empty and the scale in
    // PictureToWidget does not divide by a zero width or height.
    const QRectF picture(0, 0, std::max(map.Picture.Width, 1.0), std::max(map.Picture.Height, 1.0));
    QRectF area = picture;
    for (const MapNode& node : map.Nodes)
        area |= QRectF(node.Rect.Left, node.Rect.Top, node.Rect.Width, node.Rect.Height);
    // The union is cut to the picture grown by its own size on each side. Example: a 1000×500
    // picture allows views within (-1000,-500) to (2000,1000), so a node reaching x = 5000 is cut
    // at 2000.
    return area & picture.adjusted(-picture.width(), -picture.height(), picture.width(), picture.height());
}

QRectF Rect(const MapRect& r)
{
    return {r.Left, r.Top, r.Width, r.Height};
}

} // namespace

// Translucent red, laid over the parts of views that lie outside the picture.
const QColor PathMapView::OutsideShade(220, 40, 40, 150);

PathMapView::PathMapView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PathMap"));
    setMinimumSize(480, 270);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::PointingHandCursor);
}

void PathMapView::SetMap(PictureHandle picture, PathMap map)
{
    picture_ = std::move(picture);
    // The QImage wraps the handle's pixel buffer without copying it, at 4 bytes a pixel and
    // Width*4 bytes a row; picture_ is kept so that the buffer outlives pixels_. A missing or
    // zero-size picture leaves a null image, and then only the blue ground is drawn.
    pixels_ = picture_ && picture_->Width > 0 && picture_->Height > 0
        ? QImage(reinterpret_cast<const uchar*>(picture_->Pixels.data()), picture_->Width, picture_->Height,
            picture_->Width * 4, QImage::Format_ARGB32_Premultiplied)
        : QImage();
    map_ = std::move(map);
    update();
}

void PathMapView::SetCurrent(std::optional<View> view)
{
    current_ = view;
    update();
}

QTransform PathMapView::PictureToWidget() const
{
    const QRectF area = ShownArea(map_);
    const QRectF room = QRectF(rect()).adjusted(Margin, Margin, -Margin, -Margin);
    // The whole area fits the smaller ratio. Example: a 480×270 widget leaves a 468×258 room at
    // (6,6); a 1000×500 area gets scale min(0.468, 0.516) = 0.468, and the 468×234 result is
    // centred, giving origin (6,18).
    const double scale = std::min(room.width() / area.width(), room.height() / area.height());
    const QPointF origin = room.center() - QPointF(area.width(), area.height()) * scale / 2;
    // Read right to left: the area's corner is moved to 0, then scaled, then placed at the origin.
    return QTransform::fromTranslate(origin.x(), origin.y()).scale(scale, scale).translate(-area.left(), -area.top());
}

QString WithoutNumberNote(const PathMap& map)
{
    QStringList lines;
    for (const MapNode& node : map.Nodes) {
        if (node.WithoutNumber.empty())
            continue;
        QStringList fields;
        for (const PanFault::Field field : node.WithoutNumber)
            fields << (field == PanFault::Field::X   ? QStringLiteral("X")
                          : field == PanFault::Field::Y ? QStringLiteral("Y")
                                                        : QCoreApplication::translate("PathMapView", "速度"));
        lines << QCoreApplication::translate("PathMapView", "第%1行的%2没有数字，按0处理。")
                     .arg(node.Line + 1)
                     .arg(fields.join(QStringLiteral("、")));
    }
    // Empty when no node has a field without a number.
    return lines.join(QLatin1Char('\n'));
}

void PathMapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(48, 48, 48));
    const QTransform toWidget = PictureToWidget();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setTransform(toWidget);
    const QRectF picture(0, 0, map_.Picture.Width, map_.Picture.Height);
    painter.fillRect(picture, QColor(0, 0, 255)); // the holder's ground where its copy is cut
    // Drawn over the blue ground, so blue shows only where the copy does not cover the picture's
    // rectangle.
    if (!pixels_.isNull())
        painter.drawImage(QRectF(0, 0, pixels_.width(), pixels_.height()), pixels_);
    // The shades are painted after the picture, so they lie on top of it.
    for (const MapNode& node : map_.Nodes)
        for (const MapRect& part : node.Outside)
            painter.fillRect(Rect(part), OutsideShade);
    painter.resetTransform();

    // Lines drawn in widget pixels, so that they keep their width at any scale.
    QPainterPath path;
    // Each leg is its own subpath, so legs are drawn as separate segments.
    for (const MapLeg& leg : map_.Legs) {
        path.moveTo(toWidget.map(QPointF(leg.From.X, leg.From.Y)));
        path.lineTo(toWidget.map(QPointF(leg.To.X, leg.To.Y)));
    }
    painter.setPen(QPen(QColor(255, 255, 255), 2, Qt::DashLine));
    painter.drawPath(path);

    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    for (const MapNode& node : map_.Nodes) {
        const QRectF shown = toWidget.mapRect(Rect(node.Rect));
        painter.setPen(QPen(QColor(255, 220, 0), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(shown);
        const QPointF centre = shown.center();
        painter.setBrush(QColor(255, 220, 0));
        painter.drawEllipse(centre, 3, 3);
        // A line with a field that holds no number gets a "?" after its number and a red label
        // instead of a dark one.
        const bool marked = !node.WithoutNumber.empty();
        const QString number = QString::number(node.Line + 1) + (marked ? QStringLiteral("?") : QString());
        const QRectF label(shown.topLeft() + QPointF(3, 2),
            QSizeF(painter.fontMetrics().horizontalAdvance(number) + 6, painter.fontMetrics().height()));
        painter.fillRect(label, marked ? QColor(200, 0, 0, 220) : QColor(0, 0, 0, 160));
        painter.drawText(label, Qt::AlignCenter, number);
    }
    // The current view is drawn last, in a thicker cyan pen, so it stays on top of the nodes'
    // rectangles.
    if (current_) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0, 255, 255), 3));
        painter.drawRect(toWidget.mapRect(Rect(ViewRect(*current_, map_.Frame))));
    }
}

void PathMapView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    bool invertible = false;
    // The click is mapped back through the inverse of the fit used for painting; when that
    // transform cannot be inverted the click is ignored.
    const QPointF at = PictureToWidget().inverted(&invertible).map(event->position());
    if (!invertible)
        return;
    // A click that hits no view, or a map with no LinePicked handler set, tells nothing.
    if (const std::optional<int> line = LineAt(map_, at.x(), at.y()); line && LinePicked)
        LinePicked(*line);
}

} // namespace lumivex
