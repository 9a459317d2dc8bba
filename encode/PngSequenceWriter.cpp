#include "encode/ExportProblem.h"
#include "encode/FrameWriter.h"
#include "encode/OutputFormat.h"

#include <QBuffer>
#include <QByteArray>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>
#include <unordered_set>

namespace lumivex {

namespace {

namespace fs = std::filesystem;

// Writes the bytes as a new file; the system's error number on a fault.
int WriteFile(const std::string& path, const QByteArray& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<std::size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            return error;
        }
        data += written;
        left -= written;
    }
    return ::close(fd) == 0 ? 0 : errno;
}

// The frames are written into a private folder inside the output folder and
// moved into place only when the sequence is complete, so that a cancelled or
// failed export leaves the frames that were there exactly as they were. The
// output folder is locked while the export runs: a second export into it is
// refused rather than mixed with the first.
class PngSequenceWriter : public FrameWriter {
public:
    PngSequenceWriter(std::string folder, std::int64_t frameCount)
        : folder_(std::move(folder))
        , count_(frameCount)
    {
        std::error_code error;
        if (!fs::exists(folder_, error)) {
            fs::create_directories(folder_, error);
            if (error)
                throw FailureOf(FileProblem(error.value(), folder_));
            created_ = true;
        } else if (!fs::is_directory(folder_, error)) {
            throw FailureOf(FileProblem(ENOTDIR, folder_));
        }
        lock_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (lock_ < 0)
            Fail(errno, folder_);
        if (::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
            const int lockError = errno;
            if (lockError == EWOULDBLOCK)
                throw FailureOf({ExportProblem::Kind::FolderInUse, folder_, {}, {}});
            Fail(lockError, folder_);
        }
        std::string pattern = (fs::path(folder_) / ".lumivex-frames-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            Fail(errno, folder_);
        staging_ = pattern;
    }

    ~PngSequenceWriter() override
    {
        std::error_code ignored;
        if (!staging_.empty())
            fs::remove_all(staging_, ignored);
        if (!finished_ && created_)
            fs::remove(folder_, ignored); // only if it is empty
        if (lock_ >= 0)
            ::close(lock_);
    }

    void Write(const QImage& frame) override
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!frame.save(&buffer, "PNG"))
            throw FailureOf({ExportProblem::Kind::WriteFailed, folder_, "PNG encoding failed", {}});
        const std::string name = PngFrameName(next_, count_);
        ++next_;
        if (const int error = WriteFile((fs::path(staging_) / name).string(), bytes); error != 0)
            throw FailureOf(FileProblem(error, (fs::path(folder_) / name).string()));
    }

    // The new frames take the place of the earlier sequence: each is renamed
    // over the frame of its name, then the earlier frames beyond the new
    // count go.
    void Finish() override
    {
        const std::vector<std::string> earlier = EarlierSequence(folder_);
        std::unordered_set<std::string> written;
        for (std::int64_t i = 0; i < next_; ++i) {
            const std::string name = PngFrameName(i, count_);
            const std::string target = (fs::path(folder_) / name).string();
            if (::rename((fs::path(staging_) / name).c_str(), target.c_str()) != 0)
                Fail(errno, target);
            written.insert(name);
        }
        std::error_code error;
        for (const std::string& name : earlier) {
            if (written.count(name) != 0)
                continue;
            const fs::path old = fs::path(folder_) / name;
            fs::remove(old, error);
            if (error)
                Fail(error.value(), old.string());
        }
        finished_ = true;
    }

private:
    [[noreturn]] static void Fail(int errorNumber, const std::string& path)
    {
        throw FailureOf(FileProblem(errorNumber, path));
    }

    std::string folder_;
    std::string staging_;
    std::int64_t count_;
    std::int64_t next_ = 0;
    int lock_ = -1;
    bool created_ = false;
    bool finished_ = false;
};

} // namespace

std::unique_ptr<FrameWriter> OpenPngSequenceWriter(const std::string& folder, std::int64_t frameCount)
{
    return std::make_unique<PngSequenceWriter>(folder, frameCount);
}

} // namespace lumivex
