#pragma once

// An export request over a photo-like JPEG written into a temporary folder
// and held fitted, as the window holds a large photo with
// "缩小大图以显示全图" checked: what the benchmarks of large photos start from.

#include "PhotoLike.h"
#include "export/ExportRequest.h"

#include <QTemporaryDir>

#include <string>

namespace bench {

inline lumivex::ExportRequest FittedPhotoRequest(const QTemporaryDir& dir, int width, int height)
{
    const std::string photo = dir.filePath("photo.jpg").toStdString();
    PhotoLike(width, height).save(QString::fromStdString(photo), "JPEG", 92);
    lumivex::ExportRequest request;
    request.PicturePath = photo;
    request.Fit = true;
    request.Picture = lumivex::LoadExportPicture(photo, true);
    request.InputPaths = {photo};
    return request;
}

} // namespace bench
