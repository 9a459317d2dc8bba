#pragma once

// What must hold of the main window after any event, whatever the user typed,
// dragged or opened. A broken rule stops the fuzzer with a message, which
// libFuzzer reports as a crash together with the input that caused it.

#include "base/Units.h"
#include "form/Form1.h"
#include "frame/Frame.h"
#include "path/NodeLine.h"
#include "path/Stepper.h"
#include "scene/Scene.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace lumivex::fuzzing {

[[noreturn]] inline void Broken(const char* rule, const char* file, int line)
{
    std::fprintf(stderr, "\n%s:%d: rule broken: %s\n", file, line, rule);
    std::abort();
}

#define LUMIVEX_RULE(condition) ((condition) ? void() : ::lumivex::fuzzing::Broken(#condition, __FILE__, __LINE__))

// A desktop that does nothing: help and exit are not what is fuzzed.
class NoDesktop : public DesktopServices {
public:
    void OpenHelp() override { }
    void Quit() override { }
};

inline bool Finite(double value)
{
    return std::isfinite(value);
}

inline void CheckScrollBar(const ScrollBar& bar)
{
    LUMIVEX_RULE(bar.Value() >= bar.Min() && bar.Value() <= bar.Max());
}

inline void CheckForm(const Form1& form)
{
    const FormControls& c = form.Controls();
    const PanState& s = form.Pan();

    // Places and sizes: never NaN or infinite.
    LUMIVEX_RULE(Finite(c.Picture2.Left()) && Finite(c.Picture2.Top()));
    LUMIVEX_RULE(Finite(c.Picture2.Width()) && Finite(c.Picture2.Height()));
    LUMIVEX_RULE(c.Picture2.Width() > 0 && c.Picture2.Height() > 0);
    LUMIVEX_RULE(Finite(c.Image1.Left()) && Finite(c.Image1.Top()));

    // The frame has the size of the preset FrameBox shows; the option
    // buttons show it too when it is one of theirs, and none otherwise.
    const OptionButton* options[4] = {&c.Option1, &c.Option2, &c.Option3, &c.Option4};
    const int selected = c.FrameBox.Value();
    LUMIVEX_RULE(selected >= 0 && selected < FrameSizeCount);
    for (int i = 0; i < 4; ++i)
        LUMIVEX_RULE(options[i]->Value() == (i == selected));
    LUMIVEX_RULE(c.Picture1.Width() == static_cast<float>(FrameSizes[selected].Width * TwipsPerPixel));
    LUMIVEX_RULE(c.Picture1.Height() == static_cast<float>(FrameSizes[selected].Height * TwipsPerPixel));

    CheckScrollBar(c.HScroll1);
    CheckScrollBar(c.VScroll1);
    CheckScrollBar(c.HScroll2);
    LUMIVEX_RULE(c.Label1.Caption() == "设置速度为：" + std::to_string(c.HScroll2.Value()));

    // The captions that carry state agree with it.
    LUMIVEX_RULE((c.Command1.Caption() == StartCaption && form.Run() == RunState::Stopped)
        || (c.Command1.Caption() == EndCaption && form.Run() == RunState::Running));
    LUMIVEX_RULE((c.Command4.Caption() == NormalModeCaption && form.Mode() == StepMode::Normal)
        || (c.Command4.Caption() == HighModeCaption && form.Mode() == StepMode::High));

    // A running timer belongs to a playback that can take its next step.
    LUMIVEX_RULE(c.Timer1.Interval() >= 1);
    if (c.Timer1.Enabled()) {
        LUMIVEX_RULE(c.Command1.Caption() == EndCaption);
        LUMIVEX_RULE(!c.Image1.Visible());
        LUMIVEX_RULE(Finite(s.StepX) && Finite(s.StepY));
        LUMIVEX_RULE(Finite(s.Target.X) && Finite(s.Target.Y));
        // A zooming segment is a whole number of pixels along its finite length.
        if (Zooms(s)) {
            LUMIVEX_RULE(IsUsableZoom(s.Start.Zoom) && IsUsableZoom(s.Target.Zoom));
            LUMIVEX_RULE(Finite(s.Length) && s.Length > 0 && s.Progress >= 0 && s.Progress <= s.Length);
            LUMIVEX_RULE(s.Progress == std::floor(s.Progress));
        }
    }
}

// Delivers one event: nothing may escape the form, and its state must hold.
template <class Event> void Deliver(const Form1& form, Event&& event)
{
    try {
        event();
    } catch (...) {
        Broken("an event escaped the form", __FILE__, __LINE__);
    }
    CheckForm(form);
}

} // namespace lumivex::fuzzing
