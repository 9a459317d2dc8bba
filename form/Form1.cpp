#include "form/Form1.h"

#include "form/FormLog.h"
#include "frame/FileChooser.h"
#include "frame/Frame.h"

#include <exception>

namespace lumivex {

Form1::Form1(DesktopServices& desktop, PictureDecoder decoder, std::string currentDirectory)
    : desktop_(desktop)
    , decoder_(std::move(decoder))
    , currentDirectory_(std::move(currentDirectory))
{
    c_.HScroll2.OnChange([this] { HScroll2Change(c_); });
    c_.HScroll1.OnChange([this] { HScroll1Change(c_); });
    c_.VScroll1.OnChange([this] { VScroll1Change(c_); });
    c_.Drive1.OnChange([this] { Drive1Change(c_, currentDirectory_); });
    c_.Dir1.OnChange([this] { Dir1Change(c_); });
    Route([this] { Load(); });
}

void Form1::Load()
{
    s_.StepLength = NormalStepLength;
    c_.Picture2.SetTop(-6480);
    // The lists open at the current directory.
    c_.Drive1.SetDrives(ListDrives());
    c_.Drive1.SetPath(DriveOf(currentDirectory_, c_.Drive1.Drives()));
    c_.Dir1.SetPath(currentDirectory_);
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

void Form1::Picture2MouseDown()
{
    Route([this] { lumivex::Picture2MouseDown(c_); });
}

void Form1::Picture2DragOver(double x, double y)
{
    Route([&] { lumivex::Picture2DragOver(c_, s_, x, y); });
}

void Form1::Picture2MouseUp(double x, double y)
{
    Route([&] { lumivex::Picture2MouseUp(c_, s_, x, y); });
}

void Form1::File1Click(const std::string& fileName)
{
    Route([&] {
        c_.File1.SetFileName(fileName);
        lumivex::File1Click(c_, s_, decoder_);
    });
}

void Form1::OpenPicture(const std::string& path)
{
    Route([&] { lumivex::OpenPicture(c_, s_, decoder_, path, currentDirectory_); });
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
