#pragma once

#include "controls/Control.h"

#include <functional>
#include <string>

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

using DriveList = PathList;
using DirList = PathList;

// The file list: the directory it shows, its pattern, and the file name the
// user picked last. Which files it shows is read from the file system by the
// file chooser.
class FileList : public Control {
public:
    FileList(double left, double top, double width, double height, std::string pattern)
        : Control(left, top, width, height)
        , pattern_(std::move(pattern))
    {
    }
    const std::string& Path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }
    const std::string& Pattern() const { return pattern_; }
    const std::string& FileName() const { return fileName_; }
    void SetFileName(std::string name) { fileName_ = std::move(name); }

private:
    std::string path_;
    std::string pattern_;
    std::string fileName_;
};

} // namespace lumivex
