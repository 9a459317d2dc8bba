#pragma once

#include "base/FrameSizes.h"
#include "controls/Control.h"
#include "controls/ControlTexts.h"
#include "controls/FileLists.h"
#include "controls/PictureBox.h"
#include "controls/ScrollBar.h"
#include "controls/TextBox.h"
#include "controls/Timer.h"

#include <array>

namespace lumivex {

constexpr std::uint32_t Blue = 0xFF0000FFu;

// Every control of the main window with its place, caption and settings at
// start. This is the one home of all window state: handlers read and write
// it, the view only draws it.
struct FormControls {
    CaptionedControl Form1 {0, 0, 12465, 9150, WindowCaption};

    PictureBox Picture1 {0, 0, 8640, 6480, Blue, false};
    PictureBox Picture2 {0, 0, 8640, 6480, Blue, true};
    ImageControl Image1 {4425, 2925, 150, 150};

    ScrollBar HScroll1 {0, 6600, 8655, 375, {0, 32767, 30, 1}, 0};
    ScrollBar VScroll1 {8760, 0, 375, 6495, {0, 32767, 30, 1}, 0};

    Label Label4 {9600, 240, 1455, 255, ChooseLabelCaption};
    DriveList Drive1 {9360, 480, 2895, 300};
    DirList Dir1 {9360, 960, 2895, 1560};
    FileList File1 {9360, 2640, 2895, 3330, "*.jpg;*.bmp;*.gif;*.png;*.heic;*.heif;*.avif;*.webp;*.tif;*.tiff;*.jxl"};

    // Unchecked at every start; read by each load.
    CheckBox Check1 {9360, 6120, 2895, 375, ShowWholeCaption, ShowWholeToolTip};

    CommandButton Command1 {10440, 6840, 1095, 495, StartCaption};
    CommandButton Command2 {10440, 8160, 1095, 495, ExitCaption};

    ScrollBar HScroll2 {240, 7200, 3375, 375, {1, 10, 1, 1}, 3};
    Label Label1 {1200, 7680, 1575, 255, StartSpeedCaption};
    Label Label2 {240, 8280, 615, 480, FrameSizeLabelCaption};
    OptionButton Option1 {1200, 8160, 975, 255, FrameSizes[0].Caption};
    OptionButton Option2 {2520, 8160, 1095, 255, FrameSizes[1].Caption};
    OptionButton Option3 {1200, 8520, 975, 255, FrameSizes[2].Caption};
    OptionButton Option4 {2520, 8520, 1095, 255, FrameSizes[3].Caption};
    // Every frame size, the upright and square ones too, in the free strip
    // below the option buttons; it shows the frame's size, as they do.
    ChoiceBox FrameBox {1200, 8835, 2415, 300, FrameSizeListItems(), DefaultFrameSize};
    Label Label3 {3960, 7200, 180, 1575, NodeListLabelCaption};
    TextBox Text1 {4200, 7080, 3855, 1935};

    CommandButton Command3 {8400, 7200, 975, 495, AddNodeCaption};
    CommandButton Command4 {8400, 8040, 975, 375, NormalModeCaption};
    CommandButton Command5 {8400, 8520, 975, 375, HelpCaption};

    // The holder's zoom in percent, in the free space right of the frame's
    // horizontal bar; the box shows Picture2's zoom, which is the one state.
    Label Label5 {8760, 6660, 540, 255, ZoomLabelCaption};
    SpinBox ZoomBox {9360, 6600, 975, 375, 6, 1600};

    // The notice that the loaded picture is cut, in the free space below the
    // zoom box, left of the start and export buttons and right of "设置";
    // hidden until a load cuts a picture, and until the next load after.
    Label Label6 {9420, 7080, 960, 1920, CutNoticeCaption};

    Timer Timer1 {40};

    FormControls()
    {
        Option4.SetValue(true);
        Label6.SetVisible(false);
    }

    std::array<OptionButton*, 4> Options() { return {&Option1, &Option2, &Option3, &Option4}; }
};

} // namespace lumivex
