#pragma once

#include "controls/FormControls.h"
#include "form/NodeListBox.h"
#include "frame/FileChooser.h"
#include "frame/Frame.h"
#include "frame/Loading.h"
#include "path/Stepper.h"

#include <functional>
#include <optional>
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

// Whether the start button stands for a pan under way: Command1 then reads
// "结束" and a click stops it. A start that fails on a bad list still counts
// as running (the button reads "结束", the timer stays stopped) until the
// next click, the end of the pan, a fault on the way or a load.
enum class RunState { Stopped, Running };

// Starts a load: returns its result when it finished at once, or nothing,
// and then hands the result to Form1::PictureLoaded when it finishes.
using LoadStarter = std::function<std::optional<LoadResult>(const LoadRequest& request)>;

// The main window without its drawing: it owns every control, the pan's
// stepper and the window's state for the whole run, sets the start-up state
// and routes each event to its handler. Tests drive it directly, without a
// display.
//
// The run state and the step mode are the one source of truth; the captions
// of Command1 ("开始"/"结束") and Command4 ("常速"/"高速") are derived from
// them after every change.
class Form1 {
public:
    Form1(DesktopServices& desktop, PictureDecoder decoder, std::string currentDirectory);
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    FormControls& Controls() { return c_; }
    const FormControls& Controls() const { return c_; }
    RunState Run() const { return run_; }
    StepMode Mode() const { return mode_; }
    // The stepper's state between ticks.
    const PanState& Pan() const { return pan_; }
    // The drag gesture's anchor.
    const DragAnchor& Anchor() const { return anchor_; }
    // The full path of the picture last asked for.
    const std::string& PicturePath() const { return loading_.PicturePath; }

    // The events the window handles; no other event is handled.
    void Command1Click()
    {
        Route([this] { run_ == RunState::Stopped ? StartPlayback() : StopPlayback(); });
    }
    void Command2Click();
    void Command3Click()
    {
        Route([this] { lumivex::Command3Click(c_); });
    }
    // The step mode: normal and high in turn.
    void Command4Click();
    void Command5Click();
    void Timer1Timer()
    {
        Route([this] { Tick(); });
    }
    void OptionClick(int index);
    // A frame size picked in FrameBox (index into FrameSizes), as an
    // option button's click for the first four.
    void FrameBoxClick(int index);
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
    // The mouse wheel over the frame at (x, y), twips of the frame: each
    // notch (a touchpad gives fractions) zooms by 2^(1/4) about that point.
    void Picture1Wheel(double x, double y, double notches);
    // The zoom box: a zoom in percent, about the frame's centre.
    void SetZoomPercent(int percent);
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
    // click on it in the file list would, after checking Check1 so that it
    // shows whole.
    void OpenPicture(const std::string& path);
    // A load started by the load starter finished. Applied as a load that
    // finished at once would be, unless a newer load was asked for since.
    void PictureLoaded(LoadResult result);
    // How loads run: by default each is decoded at once with the decoder;
    // the view's starter decodes off the user-interface thread when that
    // takes long.
    void SetLoadStarter(LoadStarter starter) { starter_ = std::move(starter); }
    // A load was asked for and has not been applied yet.
    bool LoadPending() const { return loading_.Applied != loading_.Asked; }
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
    void StartLoad(const LoadRequest& request);
    void ApplyLoad(LoadResult result);
    // Playback: the stepper's outcome mapped onto the holder, the timer and
    // the captions.
    void StartPlayback();
    void StopPlayback();
    void Tick();
    void ShowState();

    FormControls c_;
    RunState run_ = RunState::Stopped;
    StepMode mode_ = StepMode::Normal;
    PanState pan_;
    DragAnchor anchor_;
    LoadingState loading_;
    DesktopServices& desktop_;
    PictureDecoder decoder_;
    LoadStarter starter_;
    std::string currentDirectory_;
    std::function<void()> listener_;
};

} // namespace lumivex
