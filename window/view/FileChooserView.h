#pragma once

#include <string>

class QComboBox;
class QListWidget;

namespace lumivex {

struct FormControls;

// Fills the drive, directory and file lists from the controls' paths,
// re-reading the file system only for a list whose path changed.
class FileChooserView {
public:
    // Item data of the drive and directory rows: the full path.
    static constexpr int PathRole = 0x0100; // Qt::UserRole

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
