#pragma once

// The path: the node list held as text in Text1 and the playback that moves
// the picture holder along it. The handlers here act on the window's controls
// and on PlaybackState, which the window owns for the whole run.

#include "controls/ControlTexts.h"

#include <cstdint>
#include <string>

namespace lumivex {

struct FormControls;

// Twips moved per tick in normal and in high mode.
constexpr std::int16_t NormalStepLength = 15;
constexpr std::int16_t HighStepLength = 45;

struct PlaybackState {
    double StartX = 0; // node the current segment began at; drag: holder position
    double StartY = 0;
    double TargetX = 0; // node the current segment heads for; drag: pointer anchor
    double TargetY = 0;
    double StepX = 0; // movement per tick of the current segment
    double StepY = 0;
    std::int16_t NodeCount = 0;
    std::int16_t NodeIndex = 0; // line of the target node; 0 while the start node is read
    std::string NodeLine; // the target node's line
    std::string PicturePath; // full path of the loaded picture
    std::int16_t Speed = 0; // speed of the current segment
    std::int16_t Comma1 = 0; // comma positions of NodeLine
    std::int16_t Comma2 = 0;
    std::int16_t StepLength = NormalStepLength;
    double StepCount = 0; // segment length / StepLength
    double MajorCoord = 0; // new coordinate along the major axis, set by a tick
};

// Where one step of the current segment would put the holder, in twips,
// before the place is checked: only the major coordinate advances; the minor
// one lies on the line through the segment's start and target.
struct StepPlace {
    double Left = 0;
    double Top = 0;
    double Major = 0; // the coordinate that advanced
};
StepPlace NextStep(const FormControls& c, const PlaybackState& s);

// Node list.
void Command3Click(FormControls& c); // add a node at the holder's position
void HScroll2Change(FormControls& c); // the speed selector shows its value
std::int16_t NodeCount(const FormControls& c);

// Playback.
std::int32_t IntervalFor(std::int16_t speed);
void Command1Click(FormControls& c, PlaybackState& s); // Start or Stop
void Start(FormControls& c, PlaybackState& s);
void Stop(FormControls& c);
void BeginSegment(FormControls& c, PlaybackState& s);
void Timer1Timer(FormControls& c, PlaybackState& s);
void Command4Click(FormControls& c, PlaybackState& s); // step mode

} // namespace lumivex
