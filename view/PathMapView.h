#pragma once

#include "base/Picture.h"
#include "path/PathMap.h"

#include <QImage>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <optional>

namespace lumivex {

// The note under the map that names each line with a field that holds no
// number (read as 0) and the field; empty when there is none.
QString WithoutNumberNote(const PathMap& map);

// The export dialog's map of the pan: the holder's copy of the picture, each
// node's view as a rectangle with its line number (from 1; marked "?" on
// red when a field of the line holds no number), the centre's
// path between them, the parts of views outside the picture shaded, and the
// view the preview shows highlighted. The picture and every view fit the
// widget (views far off the picture are cut at three times its size). A
// click on a view tells its line (path/PathMap.h: LineAt); the map never
// changes the list itself.
class PathMapView : public QWidget {
public:
    explicit PathMapView(QWidget* parent = nullptr);

    void SetMap(PictureHandle picture, PathMap map);
    void SetCurrent(std::optional<View> view);
    const PathMap& Map() const { return map_; }

    // Holder pixels to the widget's pixels, as last painted or laid out.
    QTransform PictureToWidget() const;

    // Called with a node's line (from 0) when its view is clicked.
    std::function<void(int line)> LinePicked;

    static const QColor OutsideShade;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    PictureHandle picture_;
    QImage pixels_; // the holder's copy, sharing its pixels
    PathMap map_;
    std::optional<View> current_;
};

} // namespace lumivex
