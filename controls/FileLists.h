#pragma once

#include "controls/Control.h"

#include <functional>
#include <string>
#include <vector>

namespace lumivex {

// The drive list and the directory list: a text value (a drive, a path) that
// raises the change event whenever it changes, by the user or the program.
class PathList : public Control {
public:
    using Control::Control;
    const std::string& Path() const { return path_; }
    void SetPath(std::string path)
    {
        if (path == path_)
            return;
        path_ = std::move(path);
        if (onChange_)
            onChange_();
    }
    void OnChange(std::function<void()> handler) { onChange_ = std::move(handler); }

private:
    std::string path_;
    std::function<void()> onChange_;
};

// The drive list: the drive picked and the drives it offers, which the
// file chooser reads from the mounted volumes.
class DriveList : public PathList {
public:
    using PathList::PathList;
    const std::vector<std::string>& Drives() const { return drives_; }
    void SetDrives(std::vector<std::string> drives) { drives_ = std::move(drives); }

private:
    std::vector<std::string> drives_;
};

// The directory list: the directory picked and its rows, the path from the
// root down to it and its sub-directories (full paths), as the file chooser
// last read them.
class DirList : public PathList {
public:
    using PathList::PathList;
    const std::vector<std::string>& Ancestors() const { return ancestors_; }
    const std::vector<std::string>& Children() const { return children_; }
    void SetRows(std::vector<std::string> ancestors, std::vector<std::string> children)
    {
        ancestors_ = std::move(ancestors);
        children_ = std::move(children);
    }

private:
    std::vector<std::string> ancestors_;
    std::vector<std::string> children_;
};

// The file list: the directory it shows, its pattern, the names it shows (as
// the file chooser last read them) and the file name the user picked last,
// which is the selected row. A new directory starts with nothing picked.
class FileList : public Control {
public:
    FileList(double left, double top, double width, double height, std::string pattern)
        : Control(left, top, width, height)
        , pattern_(std::move(pattern))
    {
    }
    const std::string& Path() const { return path_; }
    void SetPath(std::string path)
    {
        if (path != path_)
            fileName_.clear();
        path_ = std::move(path);
    }
    const std::string& Pattern() const { return pattern_; }
    const std::vector<std::string>& Names() const { return names_; }
    void SetNames(std::vector<std::string> names) { names_ = std::move(names); }
    const std::string& FileName() const { return fileName_; }
    void SetFileName(std::string name) { fileName_ = std::move(name); }

private:
    std::string path_;
    std::string pattern_;
    std::vector<std::string> names_;
    std::string fileName_;
};

} // namespace lumivex
