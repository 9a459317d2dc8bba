#include "propose/Proposal.h"

#include "base/Units.h"
#include "scene/Holder.h"

#include <cmath>

namespace lumivex {

PlanArea AreaOf(const Picture& copy, double frameWidth, double frameHeight)
{
    const HolderTwips holder = HolderSizeFor(copy);
    PlanArea area;
    area.PictureWidth = holder.Width / TwipsPerPixel;
    area.PictureHeight = holder.Height / TwipsPerPixel;
    area.FileScale = copy.ScaleX();
    area.FrameWidth = frameWidth;
    area.FrameHeight = frameHeight;
    return area;
}

Proposal ProposePath(
    const Picture& copy, double frameWidth, double frameHeight, double durationMs, const SearchOptions& options)
{
    Proposal proposal;
    proposal.Area = AreaOf(copy, frameWidth, frameHeight);
    proposal.Found = LookAtPicture(copy, static_cast<int>(std::lround(proposal.Area.PictureWidth)),
        static_cast<int>(std::lround(proposal.Area.PictureHeight)), options);
    proposal.Plan = PlanViews(proposal.Found, proposal.Area);
    proposal.Path = TimePath(proposal.Plan, proposal.Area, durationMs);
    return proposal;
}

} // namespace lumivex
