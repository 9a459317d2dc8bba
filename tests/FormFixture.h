#pragma once

// A main window without a display: the form with its controls and state, a
// desktop that only counts what was asked of it, and a picture decoder that
// tests may replace.

#include "form/Form1.h"
#include "frame/Loading.h"

#include <filesystem>
#include <string>

namespace lumivex::testing {

class RecordingDesktop : public DesktopServices {
public:
    void OpenHelp() override { ++HelpRequests; }
    void Quit() override { ++QuitRequests; }
    int HelpRequests = 0;
    int QuitRequests = 0;
};

struct FormFixture {
    explicit FormFixture(
        PictureDecoder decoder = DecodeHolderPicture, std::string directory = std::filesystem::current_path().string())
        : Form(Desktop, std::move(decoder), std::move(directory))
    {
    }
    FormControls& C() { return Form.Controls(); }
    const PanState& Pan() const { return Form.Pan(); }

    // Runs ticks until the timer stops or `limit` ticks have run; returns the count.
    int RunTicks(int limit)
    {
        int ticks = 0;
        while (C().Timer1.Enabled() && ticks < limit) {
            Form.Timer1Timer();
            ++ticks;
        }
        return ticks;
    }

    RecordingDesktop Desktop;
    Form1 Form;
};

} // namespace lumivex::testing
