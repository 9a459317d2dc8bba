#pragma once

#include "picture/FileName.h"

#include <QString>

#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace lumivex {

// The controls hold their texts as UTF-8; the widgets show them as QString.
inline QString Text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// A folder as a file dialog can reach it. Qt reads every file name as UTF-8:
// a folder whose path is not valid UTF-8 (a byte 0xE9 of an old Latin-1 name)
// has no QString that names it, and Qt lists no entry of that name. Such a
// folder is held open and shown to the dialog as /proc/self/fd/N, a name of
// that descriptor made of ASCII; a path the dialog answers under that name is
// turned back into the folder's own bytes. Any other folder is its own text.
class DialogFolder {
public:
    explicit DialogFolder(std::string folder)
        : folder_(std::move(folder))
        , text_(NameText(folder_))
    {
        if (NameBytes(text_) == folder_)
            return;
        fd_ = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0)
            text_ = QStringLiteral("/proc/self/fd/%1").arg(fd_);
    }
    ~DialogFolder()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    DialogFolder(const DialogFolder&) = delete;
    DialogFolder& operator=(const DialogFolder&) = delete;

    // The folder as the dialog is given it.
    const QString& Text() const { return text_; }

    // The file system's bytes of a path the dialog gave.
    std::string Bytes(const QString& path) const
    {
        if (fd_ >= 0 && (path == text_ || path.startsWith(text_ + QLatin1Char('/'))))
            return folder_ + NameBytes(path.mid(text_.size()));
        return NameBytes(path);
    }

private:
    std::string folder_;
    QString text_;
    int fd_ = -1;
};

} // namespace lumivex
