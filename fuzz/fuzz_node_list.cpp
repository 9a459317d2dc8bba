// An arbitrary node list typed into Text1, then "开始" and a stream of what a
// user can do while the picture moves: timer ticks, step-mode switches, stops
// and starts, drags with the pointer anywhere, scroll moves, frame presets,
// new nodes, edits of the list and pictures of any size. After every event
// the form's rules must hold (FormChecks.h).
//
// Input layout: the node list comes first (up to a backslash followed by
// another character, see FuzzedDataProvider::ConsumeRandomLengthString); the
// events are read from the end of the input. An input that is only a node
// list plays that list to its end.

#include "FormChecks.h"

#include "base/Failure.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <memory>

using namespace lumivex;
using namespace lumivex::fuzzing;

namespace {

// Bounds on the work of one input, so that no input can hang the fuzzer.
constexpr std::size_t MaxListBytes = 4096;
constexpr int MaxEvents = 256;
constexpr int MaxTicks = 4000;

// Answers a load with a picture of the size the input chose; a size of 0
// stands for a file that cannot be decoded. Only one pixel is held: the form
// reads the picture's size, never its pixels.
struct SizedPictures {
    std::shared_ptr<int> Width = std::make_shared<int>(1);
    std::shared_ptr<int> Height = std::make_shared<int>(1);
    PictureHandle operator()(const std::string&, LargePicture) const
    {
        if (*Width == 0 || *Height == 0)
            throw Failure(PictureRefusal::Damaged, "picture cannot be decoded");
        auto picture = std::make_shared<Picture>();
        picture->FullWidth = *Width;
        picture->FullHeight = *Height;
        picture->Width = picture->Height = 1;
        picture->Pixels.assign(1, 0xFF808080u);
        return picture;
    }
};

// A pointer position in the holder's twips: mostly where a pointer can be,
// sometimes anywhere a double can be.
double PointerPosition(FuzzedDataProvider& in)
{
    if (in.ConsumeIntegralInRange(0, 7) == 0)
        return in.ConsumeFloatingPoint<double>();
    return in.ConsumeFloatingPointInRange(-1.0e6, 1.0e6);
}

class Session {
public:
    Session()
        : form_(desktop_, pictures_, "/")
    {
        CheckForm(form_);
    }

    void Run(FuzzedDataProvider& in)
    {
        const std::string list = in.ConsumeRandomLengthString(MaxListBytes);
        Deliver(form_, [&] { form_.Text1Change(list); });
        Deliver(form_, [&] { form_.Command1Click(); });
        for (int events = 0; events < MaxEvents && in.remaining_bytes() > 0; ++events)
            Event(in);
        Ticks(MaxTicks);
    }

private:
    void Ticks(int wanted)
    {
        const int count = std::min(wanted, MaxTicks - ticks_);
        for (int i = 0; i < count && form_.Controls().Timer1.Enabled(); ++i, ++ticks_)
            Deliver(form_, [&] { form_.Timer1Timer(); });
    }

    void Event(FuzzedDataProvider& in)
    {
        switch (in.ConsumeIntegralInRange(0, 13)) {
        case 0:
            Ticks(in.ConsumeIntegralInRange(1, 1000));
            break;
        case 1:
            Deliver(form_, [&] { form_.Command1Click(); });
            break;
        case 2:
            Deliver(form_, [&] { form_.Command4Click(); });
            break;
        case 3:
            Deliver(form_, [&] { form_.Picture2MouseDown(); });
            break;
        case 4: {
            const double x = PointerPosition(in);
            const double y = PointerPosition(in);
            Deliver(form_, [&] { form_.Picture2DragOver(x, y); });
            break;
        }
        case 5: {
            const double x = PointerPosition(in);
            const double y = PointerPosition(in);
            Deliver(form_, [&] { form_.Picture2MouseUp(x, y); });
            break;
        }
        case 6: { // a whole drag gesture
            const double fromX = PointerPosition(in);
            const double fromY = PointerPosition(in);
            const double toX = PointerPosition(in);
            const double toY = PointerPosition(in);
            Deliver(form_, [&] { form_.Picture2MouseDown(); });
            Deliver(form_, [&] { form_.Picture2DragOver(fromX, fromY); });
            Deliver(form_, [&] { form_.Picture2MouseUp(toX, toY); });
            break;
        }
        case 7: {
            const int value = in.ConsumeIntegralInRange(0, 32767);
            Deliver(form_, [&] { form_.SetHScroll1(value); });
            break;
        }
        case 8: {
            const int value = in.ConsumeIntegralInRange(0, 32767);
            Deliver(form_, [&] { form_.SetVScroll1(value); });
            break;
        }
        case 9: {
            const int index = in.ConsumeIntegralInRange(0, FrameSizeCount - 1);
            if (index < 4)
                Deliver(form_, [&] { form_.OptionClick(index); });
            else
                Deliver(form_, [&] { form_.FrameBoxClick(index); });
            break;
        }
        case 10: {
            const int speed = in.ConsumeIntegralInRange(1, 10);
            Deliver(form_, [&] { form_.SetHScroll2(speed); });
            break;
        }
        case 11:
            Deliver(form_, [&] { form_.Command3Click(); });
            break;
        case 12: { // the user types at the end of the list or replaces it
            const bool append = in.ConsumeBool();
            const std::string typed = in.ConsumeRandomLengthString(64);
            const std::string text = append ? form_.Controls().Text1.Text() + typed : typed;
            Deliver(form_, [&] { form_.Text1Change(text.substr(0, MaxListBytes)); });
            break;
        }
        case 13:
            *pictures_.Width = in.ConsumeIntegralInRange(0, 100000);
            *pictures_.Height = in.ConsumeIntegralInRange(0, 100000);
            Deliver(form_, [&] { form_.File1Click("picture.png"); });
            break;
        }
    }

    NoDesktop desktop_;
    SizedPictures pictures_;
    Form1 form_;
    int ticks_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    Session session;
    session.Run(in);
    return 0;
}
