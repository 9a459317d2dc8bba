#include "form/Form1.h"

#include "base/Units.h"
#include "form/FormLog.h"
#include "form/FormTexts.h"
#include "frame/FileChooser.h"
#include "frame/Frame.h"
#include "frame/HolderZoom.h"
#include "path/NumericText.h"
#include "resources/Translation.h"
#include "scene/Scene.h"

#include <exception>

namespace lumivex {

namespace {

// The captions and the tip as the user's language has them; as written (the
// Chinese of controls/ControlTexts.h) unless that puts English first.
void ShowInUserLanguage(FormControls& c)
{
    for (CaptionedControl* control :
        std::initializer_list<CaptionedControl*> {&c.Label1, &c.Label2, &c.Label3, &c.Label4, &c.Label5, &c.Label6,
            &c.Check1, &c.Command1, &c.Command2, &c.Command3, &c.Command4, &c.Command5})
        control->SetCaption(TrText(control->Caption().c_str()));
    c.Check1.SetToolTip(TrText(c.Check1.ToolTip().c_str()));
}

} // namespace

Form1::Form1(DesktopServices& desktop, PictureDecoder decoder, std::string currentDirectory)
    : desktop_(desktop)
    , decoder_(std::move(decoder))
    , currentDirectory_(std::move(currentDirectory))
{
    ShowInUserLanguage(c_);
    c_.HScroll2.OnChange([this] { HScroll2Change(c_); });
    c_.HScroll1.OnChange([this] { HScroll1Change(c_); });
    c_.VScroll1.OnChange([this] { VScroll1Change(c_); });
    c_.Drive1.OnChange([this] { Drive1Change(c_, currentDirectory_); });
    c_.Dir1.OnChange([this] { Dir1Change(c_); });
    Route([this] { Load(); });
}

namespace {

View HolderView(const FormControls& c)
{
    return {c.Picture2.Left(), c.Picture2.Top(), c.Picture2.Zoom()};
}

// The frame as the pan sees it: Picture1's size in pixels.
PanFrame FrameOf(const FormControls& c)
{
    return {PixelsOf(c.Picture1.Width()), PixelsOf(c.Picture1.Height())};
}

void PlaceHolder(FormControls& c, const View& place)
{
    c.Picture2.SetLeft(place.X);
    c.Picture2.SetTop(place.Y);
    c.Picture2.SetZoom(place.Zoom);
}

// A fault of the node list ends or refuses the pan: an expected outcome, kept
// in the log for whoever wonders why the picture stopped.
void LogFault(const char* what, const PanFault& fault)
{
    qCInfo(FormLog).nospace() << what << " at line " << fault.Node + 1 << " (" << KindName(fault.What)
                              << (fault.Where == PanFault::Field::None ? "" : ", ") << FieldName(fault.Where)
                              << "): " << fault.Reason.c_str();
}

} // namespace

void Form1::Load()
{
    mode_ = StepMode::Normal;
    ShowState();
    c_.Picture2.SetTop(-6480);
    // The lists open at the current directory.
    c_.Drive1.SetDrives(ListDrives());
    c_.Drive1.SetPath(DriveOf(currentDirectory_, c_.Drive1.Drives()));
    c_.Dir1.SetPath(currentDirectory_);
}

void Form1::ShowState()
{
    c_.Command1.SetCaption(TrText(run_ == RunState::Running ? EndCaption : StartCaption));
    c_.Command4.SetCaption(TrText(mode_ == StepMode::High ? HighModeCaption : NormalModeCaption));
}

void Form1::StartPlayback()
{
    run_ = RunState::Running;
    ShowState();
    c_.Image1.SetVisible(false);
    const PanStart start = StartPan(pan_, TextBoxLines(c_.Text1), mode_, HolderView(c_), FrameOf(c_));
    if (start.Interval)
        c_.Timer1.SetInterval(*start.Interval);
    PlaceHolder(c_, start.Place);
    if (start.Fault) {
        // What the start did before the fault stands; the next click stops.
        LogFault("playback does not start", *start.Fault);
        return;
    }
    c_.Timer1.SetEnabled(true);
}

void Form1::StopPlayback()
{
    run_ = RunState::Stopped;
    ShowState();
    c_.Timer1.SetEnabled(false);
}

void Form1::Tick()
{
    const PanTick tick = StepPan(pan_, TextBoxLines(c_.Text1), mode_, HolderView(c_), FrameOf(c_));
    PlaceHolder(c_, tick.Place);
    switch (tick.What) {
    case PanTick::Outcome::Moved:
    case PanTick::Outcome::Held: // nothing remains while the pan holds at a node
        c_.Form1.SetCaption(
            Filled(TrText(RemainingDistanceCaption), {RealText(WholePart(tick.Remaining / TwipsPerPixel), 15)}));
        return;
    case PanTick::Outcome::NextSegment:
        // A new interval begins at the node.
        c_.Timer1.SetEnabled(false);
        c_.Timer1.SetInterval(*tick.Interval);
        c_.Timer1.SetEnabled(true);
        return;
    case PanTick::Outcome::Ended:
        c_.Timer1.SetEnabled(false);
        run_ = RunState::Stopped;
        ShowState();
        return;
    case PanTick::Outcome::Stopped:
        // Ends as Stop does; the holder stays where the fault found it.
        c_.Timer1.SetEnabled(false);
        if (tick.Interval)
            c_.Timer1.SetInterval(*tick.Interval);
        LogFault("playback stopped", *tick.Fault);
        StopPlayback();
        return;
    }
}

void Form1::Command4Click()
{
    Route([this] {
        mode_ = mode_ == StepMode::Normal ? StepMode::High : StepMode::Normal;
        ShowState();
    });
}

void Form1::Command2Click()
{
    desktop_.Quit();
}

void Form1::Command5Click()
{
    Route([this] { desktop_.OpenHelp(); });
}

void Form1::OptionClick(int index)
{
    if (index >= 0 && index < 4)
        Route([&] { lumivex::OptionClick(c_, index); });
}

void Form1::FrameBoxClick(int index)
{
    if (index >= 0 && index < FrameSizeCount)
        Route([&] { lumivex::OptionClick(c_, index); });
}

void Form1::Picture2MouseDown()
{
    Route([this] { lumivex::Picture2MouseDown(c_); });
}

void Form1::Picture2DragOver(double x, double y)
{
    Route([&] { lumivex::Picture2DragOver(c_, anchor_, x, y); });
}

void Form1::Picture2MouseUp(double x, double y)
{
    Route([&] { lumivex::Picture2MouseUp(c_, anchor_, x, y); });
}

void Form1::Picture1Wheel(double x, double y, double notches)
{
    Route([&] { WheelZoom(c_, x, y, notches); });
}

void Form1::SetZoomPercent(int percent)
{
    Route([&] { ZoomBoxChange(c_, percent); });
}

void Form1::File1Click(const std::string& fileName)
{
    Route([&] {
        c_.File1.SetFileName(fileName);
        StartLoad(AskFile1Load(c_, loading_));
    });
}

void Form1::OpenPicture(const std::string& path)
{
    Route([&] {
        // A picture handed over from outside is seen whole, whatever its size.
        c_.Check1.SetValue(true);
        StartLoad(AskOpenPicture(c_, loading_, path, currentDirectory_));
    });
}

void Form1::PictureLoaded(LoadResult result)
{
    Route([&] { ApplyLoad(std::move(result)); });
}

void Form1::StartLoad(const LoadRequest& request)
{
    std::optional<LoadResult> done = starter_ ? starter_(request) : RunLoad(decoder_, request);
    if (done)
        ApplyLoad(std::move(*done));
}

void Form1::ApplyLoad(LoadResult result)
{
    if (lumivex::ApplyLoad(c_, loading_, std::move(result)) == LoadApplied::Loaded)
        StopPlayback();
}

void Form1::VolumesChanged(const std::vector<Volume>& volumes)
{
    Route([&] { VolumesChange(c_, volumes); });
}

void Form1::Route(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        // The handler ends here; the program goes on with the next event.
        qCWarning(FormLog) << "a handler ended by a failure:" << CaughtReason(std::current_exception());
    }
    if (listener_)
        listener_();
}

} // namespace lumivex
