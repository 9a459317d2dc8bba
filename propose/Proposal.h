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

// The proposal for the holder's copy of a picture seen in a frame of
// frameWidth x frameHeight pixels, lasting about durationMs. The same copy,
// frame and duration always give the same list. Throws Failure only when
// the face cascade is missing.
Proposal ProposePath(const Picture& copy, double frameWidth, double frameHeight,
    double durationMs = TimingRules::DefaultDurationMs, const SearchOptions& options = {});

} // namespace lumivex
