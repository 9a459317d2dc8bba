#pragma once

#include "controls/FormControls.h"
#include "frame/FileChooser.h"
#include "frame/Loading.h"
#include "path/Path.h"

#include <functional>
#include <string>
#include <vector>

namespace lumivex {

// What the window needs from the desktop beyond its controls.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    // Opens the help document without waiting; a failure is ignored.
    virtual void OpenHelp() = 0;
    // Ends the program at once.
    virtual void Quit() = 0;
};

// The main window without its drawing: it owns every control and the
// playback state for the whole run, sets the start-up state and routes each
// event to its handler. Tests drive it directly, without a display.
class Form1 {
public:
    Form1(DesktopServices& desktop, PictureDecoder decoder, std::string currentDirectory);
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    FormControls& Controls() { return c_; }
    const FormControls& Controls() const { return c_; }
    PlaybackState& State() { return s_; }
    const PlaybackState& State() const { return s_; }

    // The events the window handles; no other event is handled.
    void Command1Click()
    {
        Route([this] { lumivex::Command1Click(c_, s_); });
    }
    void Command2Click();
    void Command3Click()
    {
        Route([this] { lumivex::Command3Click(c_); });
    }
    void Command4Click()
    {
        Route([this] { lumivex::Command4Click(c_, s_); });
    }
    void Command5Click();
    void Timer1Timer()
    {
        Route([this] { lumivex::Timer1Timer(c_, s_); });
    }
    void OptionClick(int index);
    // The user checked or cleared Check1; the next load follows it.
    void Check1Click(bool checked)
    {
        Route([&] { c_.Check1.SetValue(checked); });
    }
    void SetHScroll1(int value)
    {
        Route([&] { c_.HScroll1.SetValue(value); });
    }
    void SetVScroll1(int value)
    {
        Route([&] { c_.VScroll1.SetValue(value); });
    }
    void SetHScroll2(int value)
    {
        Route([&] { c_.HScroll2.SetValue(value); });
    }
    void Picture2MouseDown();
    void Picture2DragOver(double x, double y);
    void Picture2MouseUp(double x, double y);
    void PickDrive(const std::string& drive)
    {
        Route([&] { c_.Drive1.SetPath(drive); });
    }
    void PickDirectory(const std::string& path)
    {
        Route([&] { c_.Dir1.SetPath(path); });
    }
    void File1Click(const std::string& fileName);
    // A picture given from outside (the command line, a drop), loaded as a
    // click on it in the file list would.
    void OpenPicture(const std::string& path);
    // The mounted volumes, read at start and whenever they may have changed.
    void VolumesChanged(const std::vector<Volume>& volumes);
    // A folder changed on disk.
    void FolderChanged(const std::string& folder)
    {
        Route([&] { FolderChange(c_, folder); });
    }
    // The user edited the node list.
    void Text1Change(const std::string& text)
    {
        Route([&] { c_.Text1.SetText(text); });
    }

    // Runs after every routed event, so that the view can draw the new state.
    void OnStateChanged(std::function<void()> listener) { listener_ = std::move(listener); }

    // Runs one handler; whatever escapes it ends that handler only.
    void Route(const std::function<void()>& handler);

private:
    void Load();

    FormControls c_;
    PlaybackState s_;
    DesktopServices& desktop_;
    PictureDecoder decoder_;
    std::string currentDirectory_;
    std::function<void()> listener_;
};

} // namespace lumivex
