#include "view/FileChooserView.h"

#include "controls/FormControls.h"
#include "frame/FileChooser.h"
#include "view/Utf8.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStyle>

#include <filesystem>

namespace lumivex {

namespace {

// The last part of a directory's path, "/" for the root.
QString FolderName(const std::string& path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    return Text(name.empty() ? path : name);
}

QListWidgetItem* DirectoryRow(const std::string& path, int depth, QStyle::StandardPixmap icon)
{
    auto* item = new QListWidgetItem(
        QApplication::style()->standardIcon(icon), QString(depth * 2, QLatin1Char(' ')) + FolderName(path));
    item->setData(FileChooserView::PathRole, FileChooserView::RowData(path));
    item->setToolTip(Text(path));
    return item;
}

} // namespace

QVariant FileChooserView::RowData(const std::string& bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string FileChooserView::RowBytes(const QVariant& data)
{
    return data.toByteArray().toStdString();
}

FileChooserView::FileChooserView(QComboBox& drives, QListWidget& directories, QListWidget& files)
    : drives_(drives)
    , directories_(directories)
    , files_(files)
{
}

void FileChooserView::Show(const FormControls& c)
{
    if (!shown_ || c.Drive1.Path() != drive_)
        ShowDrive(c.Drive1.Path());
    if (!shown_ || c.Dir1.Path() != directory_)
        ShowDirectory(c.Dir1.Path());
    if (!shown_ || c.File1.Path() != filesPath_)
        ShowFiles(c.File1.Path(), c.File1.Pattern());
    shown_ = true;
}

void FileChooserView::ShowDrive(const std::string& drive)
{
    drive_ = drive;
    const QSignalBlocker blocker(&drives_);
    drives_.clear();
    for (const auto& each : ListDrives())
        drives_.addItem(Text(each), RowData(each));
    int index = drives_.findData(RowData(drive), PathRole);
    if (index < 0 && !drive.empty()) {
        drives_.addItem(Text(drive), RowData(drive));
        index = drives_.count() - 1;
    }
    drives_.setCurrentIndex(index);
}

void FileChooserView::ShowDirectory(const std::string& path)
{
    directory_ = path;
    const QSignalBlocker blocker(&directories_);
    directories_.clear();
    if (path.empty())
        return;
    const DirectoryRows rows = ListDirectoryRows(path);
    int depth = 0;
    for (const auto& ancestor : rows.Ancestors)
        directories_.addItem(DirectoryRow(ancestor, depth++, QStyle::SP_DirOpenIcon));
    directories_.setCurrentRow(directories_.count() - 1);
    for (const auto& child : rows.Children)
        directories_.addItem(DirectoryRow(child, depth, QStyle::SP_DirIcon));
    directories_.scrollToItem(directories_.currentItem());
}

void FileChooserView::ShowFiles(const std::string& path, const std::string& pattern)
{
    filesPath_ = path;
    const QSignalBlocker blocker(&files_);
    files_.clear();
    if (path.empty())
        return;
    for (const auto& name : ListFiles(path, pattern)) {
        auto* item = new QListWidgetItem(Text(name), &files_);
        item->setData(PathRole, RowData(name));
    }
}

} // namespace lumivex
