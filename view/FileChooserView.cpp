/*
 * Mirrors the controls' drive, directory and file rows into a combo box and two list widgets. Show
 * compares each control's rows with the copies kept from the last fill and refills only the widget
 * whose rows changed; the first call fills all three. Each row stores its path or name as raw
 * bytes under PathRole, so matching a row and opening it use those bytes rather than the shown
 * text. Signals are blocked during every refill and selection, so filling a widget never reaches
 * its handlers as a user's pick.
 */
#include "view/FileChooserView.h"

#include "controls/FormControls.h"
#include "frame/FileChooser.h"
#include "view/Utf8.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <filesystem>

namespace lumivex {

namespace {

// The last part of a directory's path, "/" for the root.
QString FolderName(const std::string& path)
{
    // filename() is empty for the root or a path ending in a separator, so the whole path shows
    // instead; "/" shows as "/".
    const std::string name = std::filesystem::path(path).filename().string();
    return NameText(name.empty() ? path : name);
}

QListWidgetItem* DirectoryRow(const std::string& path, int depth, QStyle::StandardPixmap icon)
{
    // Indented two spaces per level: a row at depth 2 starts with four spaces.
    auto* item = new QListWidgetItem(
        QApplication::style()->standardIcon(icon), QString(depth * 2, QLatin1Char(' ')) + FolderName(path));
    item->setData(FileChooserView::PathRole, FileChooserView::RowData(path));
    item->setToolTip(NameText(path));
    return item;
}

} // namespace

QVariant FileChooserView::RowData(const std::string& bytes)
{
    // The bytes go into the byte array unchanged, so a name that is not valid UTF-8 comes back
    // whole through RowBytes.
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
    // Each check compares with the copies kept from the last fill; while shown_ is false every
    // widget is filled.
    if (!shown_ || c.Drive1.Path() != drive_ || c.Drive1.Drives() != driveRows_)
        ShowDrive(c);
    if (!shown_ || c.Dir1.Path() != directory_ || c.Dir1.Ancestors() != ancestors_ || c.Dir1.Children() != children_)
        ShowDirectory(c);
    // With the same file rows only the selection follows the picked file, so the list keeps its
    // place.
    if (!shown_ || c.File1.Path() != filesPath_ || c.File1.Names() != names_)
        ShowFiles(c);
    else if (c.File1.FileName() != fileName_)
        SelectFile(c.File1.FileName());
    shown_ = true;
}

void FileChooserView::ShowDrive(const FormControls& c)
{
    drive_ = c.Drive1.Path();
    driveRows_ = c.Drive1.Drives();
    const QSignalBlocker blocker(&drives_);
    drives_.clear();
    for (const auto& each : driveRows_)
        drives_.addItem(NameText(each), RowData(each));
    // A drive missing from the rows is appended so the box still shows it; an empty drive leaves
    // index -1, meaning no current item.
    int index = drives_.findData(RowData(drive_), PathRole);
    if (index < 0 && !drive_.empty()) {
        drives_.addItem(NameText(drive_), RowData(drive_));
        index = drives_.count() - 1;
    }
    drives_.setCurrentIndex(index);
}

void FileChooserView::ShowDirectory(const FormControls& c)
{
    // Only a refill of the same directory keeps the place and current row.
    const bool same = shown_ && c.Dir1.Path() == directory_;
    // The scroll place and the current row's path are read before clear() discards them.
    const int scrolled = directories_.verticalScrollBar()->value();
    const QVariant current = directories_.currentItem() ? directories_.currentItem()->data(PathRole) : QVariant();
    directory_ = c.Dir1.Path();
    ancestors_ = c.Dir1.Ancestors();
    children_ = c.Dir1.Children();
    const QSignalBlocker blocker(&directories_);
    directories_.clear();
    // With no directory the list stays empty.
    if (directory_.empty())
        return;
    int depth = 0;
    for (const auto& ancestor : ancestors_)
        directories_.addItem(DirectoryRow(ancestor, depth++, QStyle::SP_DirOpenIcon));
    // Index of the last ancestor, the open directory; children go one level deeper than it. With
    // no ancestors this is -1.
    const int opened = directories_.count() - 1;
    for (const auto& child : children_)
        directories_.addItem(DirectoryRow(child, depth, QStyle::SP_DirIcon));
    // Defaults to the open directory; on a refill of the same directory a previously current path
    // that is still listed wins.
    int row = opened;
    if (same)
        for (int i = 0; i < directories_.count(); ++i)
            if (directories_.item(i)->data(PathRole) == current)
                row = i;
    directories_.setCurrentRow(row);
    if (same)
        directories_.verticalScrollBar()->setValue(scrolled);
    else
        directories_.scrollToItem(directories_.currentItem());
}

void FileChooserView::ShowFiles(const FormControls& c)
{
    // As for directories, only a refill of the same folder keeps the scrolled place.
    const bool same = shown_ && c.File1.Path() == filesPath_;
    const int scrolled = files_.verticalScrollBar()->value();
    filesPath_ = c.File1.Path();
    names_ = c.File1.Names();
    {
        const QSignalBlocker blocker(&files_);
        files_.clear();
        for (const auto& name : names_) {
            auto* item = new QListWidgetItem(NameText(name), &files_);
            item->setData(PathRole, RowData(name));
        }
    }
    fileName_.clear();
    // Reapplies the picked file to the new rows and records it as fileName_.
    SelectFile(c.File1.FileName());
    if (same)
        files_.verticalScrollBar()->setValue(scrolled);
}

void FileChooserView::SelectFile(const std::string& name)
{
    fileName_ = name;
    const QSignalBlocker blocker(&files_);
    const QVariant wanted = RowData(name);
    // An empty name matches nothing and clears the selection; otherwise the first row with equal
    // bytes becomes current and is scrolled into view.
    for (int i = 0; !name.empty() && i < files_.count(); ++i) {
        if (files_.item(i)->data(PathRole) == wanted) {
            files_.setCurrentRow(i);
            files_.scrollToItem(files_.item(i));
            return;
        }
    }
    files_.clearSelection();
}

} // namespace lumivex
