#pragma once

// A path proposed for a picture: look at the holder's copy, plan the views,
// write them as a node list that lasts the duration asked for. The window's
// "建议路径" and `lumivex-render --propose` both call ProposePath.

#include "base/Picture.h"
#include "propose/PanTiming.h"
#include "propose/PictureSearch.h"
#include "propose/Sightings.h"
#include "propose/ViewPlan.h"

#include <string>

namespace lumivex {

struct Proposal {
    PlanArea Area;
    Sightings Found;
    ViewPlan Plan;
    TimedPath Path;
};

// The area a picture loaded into the holder gives: the holder's size (as
// the window and the export size it) and the copy's scale to the file.
PlanArea AreaOf(const Picture& copy, double frameWidth, double frameHeight);

// What the holder shows of a picture, looked at: when the holder shows a
// reduced copy of `pictureFile` (the file it was loaded from, unchanged
// since), the file's own pixels at about 2,000 pixels on the longer side, so
// that faces of 30 file pixels and up are found; else the holder's copy.
// Boxes in holder pixels.
Sightings LookAtShown(
    const Picture& copy, const PlanArea& area, const SearchOptions& options, const std::string& pictureFile = {});

// The proposal for the holder's copy of a picture (loaded from
// `pictureFile`, when given) seen in a frame of frameWidth x frameHeight
// pixels, lasting about durationMs. The same copy, frame and duration always
// give the same list. Throws Failure (Refused) for a picture too small to
// fill the frame at any zoom (every view would show beyond it) and when no
// face finder can be read; Failure (Stopped) when options.Stop, or without
// one this thread's decode stop (picture/DecodeStop.h), asks the work to
// stop.
Proposal ProposePath(const Picture& copy, double frameWidth, double frameHeight,
    double durationMs = TimingRules::DefaultDurationMs, const SearchOptions& options = {},
    const std::string& pictureFile = {});

// One line on what a proposal found and did, for a person: the faces and
// subjects found and visited, the views, the pan's length and, when it is
// not the `askedMs` asked for, why; a slow zoom with its reason.
std::string SummaryOf(const Proposal& proposal, double askedMs);

} // namespace lumivex
