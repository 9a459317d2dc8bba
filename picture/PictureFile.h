#pragma once

#include "base/Picture.h"
#include "picture/PictureRegion.h"
#include "picture/PictureRegionSource.h"
#include "picture/VipsPicture.h"

#include <QFile>
#include <QImageReader>

#include <memory>
#include <string>

#include <sys/stat.h>

namespace lumivex {

// A picture file opened for decoding: the file, what its header says
// (checked against the limits: too large a picture or a file cut short is
// refused), how it turns upright, and an image reader told its kind, so that
// neither the file's name nor any other format's reader plays a part.
// Throws Failure when the file is missing, not a plain file, unreadable, of
// another kind, damaged or too large. What identifies the file is read from
// the very file descriptor that is decoded, before its header.
class PictureFile {
public:
    explicit PictureFile(const std::string& path);
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // Back to the start of the file, for a reader of its own.
    void Rewind();

    QFile File;
    FileIdentity Identity;
    PictureSourceFacts Facts;
    QImageReader Reader; // BMP, GIF and interlaced PNG
    std::unique_ptr<VipsPicture> Vips; // the kinds ReadThroughVips
    Orientation Turn;
};

struct PictureFacts;

// The identity of the open file `fd`, whose fstat is `status`: its first and
// last FileIdentity::HashedBlock bytes are read (the whole file when it is
// smaller than two blocks) without moving its position. Throws Failure
// (Unreadable) when they cannot be read.
FileIdentity IdentityOf(int fd, const struct stat& status);

PictureFacts FactsOf(const PictureFile& file);

// DecodeRegion of an open picture file.
std::shared_ptr<Picture> DecodeOpenRegion(PictureFile& file, PixelRect region, int outWidth, int outHeight);

} // namespace lumivex
