#pragma once

#include <QVariant>

#include <string>
#include <vector>

class QComboBox;
class QListWidget;

namespace lumivex {

struct FormControls;

// Fills the drive, directory and file lists from the controls' rows,
// refilling only a list whose rows changed; a refilled list keeps its
// scrolled place and its current row where that row is still there, and the
// file list selects the file picked.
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
    void ShowDrive(const FormControls& c);
    void ShowDirectory(const FormControls& c);
    void ShowFiles(const FormControls& c);
    void SelectFile(const std::string& name);

    QComboBox& drives_;
    QListWidget& directories_;
    QListWidget& files_;
    bool shown_ = false;
    std::string drive_;
    std::vector<std::string> driveRows_;
    std::string directory_;
    std::vector<std::string> ancestors_;
    std::vector<std::string> children_;
    std::string filesPath_;
    std::vector<std::string> names_;
    std::string fileName_;
};

} // namespace lumivex
