#include "picture/PictureFile.h"

#include "picture/PictureDecoder.h"
#include "picture/PictureFailures.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumivex {

namespace {

void CheckLimits(const PictureSourceFacts& facts)
{
    const std::int64_t pixelLimit = facts.Kind == PictureKind::Tiff ? ScanPixelLimit : PicturePixelLimit;
    const std::string size = std::to_string(facts.Width) + " x " + std::to_string(facts.Height);
    if (SaturatingProduct(facts.Width, facts.Height) > pixelLimit)
        throw Failure(PictureRefusal::TooLarge, "the picture is too large to load: " + size);
    // Sides within the limit, but more memory than a decode may take: the
    // reason is the memory, not the size (see PictureDecoder.h).
    if (facts.WorkingBytes > DecodeWorkingLimit)
        throw Failure(PictureRefusal::OutOfMemory,
            "the picture of " + size + " is too large to decode in memory: it needs about "
                + std::to_string((facts.WorkingBytes + (1 << 20) - 1) >> 20) + " MiB, more than the "
                + std::to_string(DecodeWorkingLimit >> 20) + " MiB a decode may take");
    if (!facts.Complete)
        throw Failure(PictureRefusal::CutShort, "the picture file is cut short");
    if (facts.Width <= 0 || facts.Height <= 0)
        Damaged();
}

const char* ReaderFormat(PictureKind kind)
{
    switch (kind) {
    case PictureKind::Jpeg:
        return "jpeg";
    case PictureKind::Png:
        return "png";
    case PictureKind::Bmp:
        return "bmp";
    default:
        break;
    }
    return "gif";
}

Orientation OrientationOf(QImageIOHandler::Transformations t)
{
    return {t.testFlag(QImageIOHandler::TransformationMirror), t.testFlag(QImageIOHandler::TransformationFlip),
        t.testFlag(QImageIOHandler::TransformationRotate90)};
}

// What is at a path that is no plain file, in words for a log.
std::string NotAFileReason(mode_t mode)
{
    if (S_ISDIR(mode))
        return "the path is a folder, not a picture file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "the path is a device, not a picture file";
    if (S_ISFIFO(mode))
        return "the path is a pipe, not a picture file";
    if (S_ISSOCK(mode))
        return "the path is a socket, not a picture file";
    return "no picture file at this path";
}

// Opens the file by the path's own bytes, so that a name in any encoding
// opens. The open does not block, so that a pipe at the path cannot hang it,
// and only a plain file is read: a device could never end. Returns what
// fstat says of the open file.
struct stat OpenPlainFile(const std::string& path, QFile& file)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        throw Failure(PictureRefusal::NotFound, "no picture file at this path");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            throw Failure(PictureRefusal::NotFound, "no picture file at this path");
        throw Failure(PictureRefusal::Unreadable, "the picture file cannot be opened");
    }
    struct stat status { };
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        throw Failure(PictureRefusal::Unreadable, "the picture file cannot be opened");
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        throw Failure(PictureRefusal::NotFound, NotAFileReason(status.st_mode));
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw Failure(PictureRefusal::Unreadable, "the picture file cannot be opened");
    }
    return status;
}

// Adds `length` bytes of the open file from `offset` to the hash, read
// without moving the file's own position.
void HashBlock(int fd, std::int64_t offset, std::int64_t length, QCryptographicHash& hash)
{
    char buffer[16 * 1024];
    while (length > 0) {
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(length, sizeof buffer));
        const ssize_t got = ::pread(fd, buffer, wanted, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) // an error, or the file cut short since fstat
            throw Failure(PictureRefusal::Unreadable, "the picture file cannot be read");
        hash.addData(QByteArrayView(buffer, got));
        offset += got;
        length -= got;
    }
}

} // namespace

FileIdentity IdentityOf(int fd, const struct stat& status)
{
    FileIdentity identity;
    identity.Device = static_cast<std::uint64_t>(status.st_dev);
    identity.Inode = static_cast<std::uint64_t>(status.st_ino);
    identity.Size = static_cast<std::int64_t>(status.st_size);
    identity.ModifiedSeconds = static_cast<std::int64_t>(status.st_mtim.tv_sec);
    identity.ModifiedNanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_nsec);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const std::int64_t block = FileIdentity::HashedBlock;
    if (identity.Size <= 2 * block) {
        HashBlock(fd, 0, identity.Size, hash);
    } else {
        HashBlock(fd, 0, block, hash);
        HashBlock(fd, identity.Size - block, block, hash);
    }
    const QByteArray digest = hash.result();
    std::copy_n(reinterpret_cast<const std::uint8_t*>(digest.constData()),
        std::min<std::size_t>(identity.Hash.size(), static_cast<std::size_t>(digest.size())), identity.Hash.begin());
    return identity;
}

PictureFile::PictureFile(const std::string& path)
{
    // Opened first: the handle exists only then (the order in which a call's
    // arguments are worked out is the compiler's choice).
    const struct stat status = OpenPlainFile(path, File);
    Identity = IdentityOf(File.handle(), status);
    Facts = InspectPictureSource(File);
    if (ReadThroughVips(Facts.Kind)) {
        // Its header only: the limits are checked before any pixel is decoded.
        Vips = std::make_unique<VipsPicture>(File.handle(), Facts.Kind);
        Facts.Width = Vips->Width();
        Facts.Height = Vips->Height();
        Facts.WorkingBytes = Vips->WorkingBytes();
        Turn = Vips->Turn();
        CheckLimits(Facts);
        return;
    }
    CheckLimits(Facts);
    Rewind();
    // The reader's process-wide limit guards the same whole decodes as
    // DecodeWorkingLimit; set once, before the first read, to that value.
    static const bool limitSet = [] {
        QImageReader::setAllocationLimit(static_cast<int>(DecodeWorkingLimit >> 20));
        return true;
    }();
    (void)limitSet;
    Reader.setDevice(&File);
    Reader.setFormat(ReaderFormat(Facts.Kind));
    Reader.setAutoTransform(false);
    Turn = OrientationOf(Reader.transformation());
}

void PictureFile::Rewind()
{
    if (!File.seek(0))
        throw Failure(PictureRefusal::Unreadable, "the picture file cannot be read");
}

} // namespace lumivex
