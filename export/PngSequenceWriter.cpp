/*
 * Writes each frame as a numbered PNG file in a folder and removes what it wrote unless Finish is
 * called first. The constructor makes the folder or clears earlier frame files from it. Write
 * encodes a frame in memory before writing its file. The destructor rolls back an unfinished
 * sequence.
 */
#include "export/ExportProblem.h"
#include "export/FrameWriter.h"
#include "export/OutputFormat.h"

#include <QBuffer>
#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace lumivex {

namespace {

namespace fs = std::filesystem;

// Writes the bytes as a new file; the system's error number on a fault.
int WriteFile(const std::string& path, const QByteArray& bytes)
{
    // O_TRUNC replaces a file of the same name; the mode is reduced by the process umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    // write may store fewer bytes than asked, or be interrupted before storing any, so the loop
    // resumes until every byte is written.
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
    // A fault reported only at close still counts as a failed write.
    return ::close(fd) == 0 ? 0 : errno;
}

class PngSequenceWriter : public FrameWriter {
public:
    PngSequenceWriter(std::string folder, std::int64_t frameCount)
        : folder_(std::move(folder))
        , count_(frameCount)
    {
        std::error_code error;
        // Only a folder this writer created is marked for removal on rollback.
        if (!fs::exists(folder_, error)) {
            fs::create_directories(folder_, error);
            if (error)
                throw ExportFailure(FileProblem(error.value(), folder_));
            created_ = true;
        } else if (!fs::is_directory(folder_, error)) {
            throw ExportFailure(FileProblem(ENOTDIR, folder_));
        }
        for (const auto& entry : fs::directory_iterator(folder_, error)) {
            // Only files named like frames are removed, so other files in the folder stay.
            if (IsPngFrameName(entry.path().filename().string())) {
                fs::remove(entry.path(), error);
                if (error)
                    throw ExportFailure(FileProblem(error.value(), entry.path().string()));
            }
        }
        // An iterator that could not open the folder sets error and yields nothing; that fault is
        // reported here.
        if (error)
            throw ExportFailure(FileProblem(error.value(), folder_));
    }

    ~PngSequenceWriter() override
    {
        if (finished_)
            return;
        std::error_code ignored;
        for (const std::string& file : written_)
            fs::remove(file, ignored);
        if (created_)
            fs::remove(folder_, ignored); // only if it is empty
    }

    void Write(const QImage& frame) override
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Encoding into memory first means a PNG fault leaves no file behind.
        if (!frame.save(&buffer, "PNG"))
            throw ExportFailure({ExportProblem::Kind::WriteFailed, folder_, "PNG encoding failed", {}});
        const std::string path = (fs::path(folder_) / PngFrameName(next_, count_)).string();
        ++next_;
        const int error = WriteFile(path, bytes);
        // A file that was begun is removed with the rest, even a broken one.
        written_.push_back(path);
        if (error != 0)
            throw ExportFailure(FileProblem(error, path));
    }

    void Finish() override { finished_ = true; }

private:
    std::string folder_;
    std::int64_t count_;
    std::int64_t next_ = 0;
    bool created_ = false;
    bool finished_ = false;
    std::vector<std::string> written_;
};

} // namespace

std::unique_ptr<FrameWriter> OpenPngSequenceWriter(const std::string& folder, std::int64_t frameCount)
{
    return std::make_unique<PngSequenceWriter>(folder, frameCount);
}

} // namespace lumivex
