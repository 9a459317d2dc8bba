#pragma once

#include <QVariant>

#include <string>

class QComboBox;
class QListWidget;

namespace lumivex {

struct FormControls;

// Fills the drive, directory and file lists from the controls' paths,
// re-reading the file system only for a list whose path changed.
class FileChooserView {
public:
    // Item data of every row: the drive's or directory's full path, the
    // file's name, as the file system's bytes (see RowBytes).
    static constexpr int PathRole = 0x0100; // Qt::UserRole

    // A row keeps its name as bytes, not as shown: a name that is not UTF-8
    // shows with replacement marks but still opens.
    static QVariant RowData(const std::string& bytes);
    static std::string RowBytes(const QVariant& data);

    FileChooserView(QComboBox& drives, QListWidget& directories, QListWidget& files);

    void Show(const FormControls& c);

private:
    void ShowDrive(const std::string& drive);
    void ShowDirectory(const std::string& path);
    void ShowFiles(const std::string& path, const std::string& pattern);

    QComboBox& drives_;
    QListWidget& directories_;
    QListWidget& files_;
    bool shown_ = false;
    std::string drive_;
    std::string directory_;
    std::string filesPath_;
};

} // namespace lumivex
