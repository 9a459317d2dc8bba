#include "propose/Proposal.h"

#include "base/Failure.h"
#include "base/Units.h"
#include "path/NodeLimits.h"
#include "picture/DecodeStop.h"
#include "picture/PictureDecoder.h"
#include "scene/Holder.h"

#include <algorithm>
#include <cmath>

namespace lumivex {

namespace {

// The copy of the picture file the search looks at makes a face of
// SmallestFileFace file pixels SmallestWorkingFace pixels, the smallest the
// network looks for (2,000 pixels across a 24-megapixel photo), with at
// most MostWorkingPixels (a larger scan is read through its reduced levels;
// its smallest faces found are then larger).
constexpr double SmallestFileFace = 30;
constexpr double SmallestWorkingFace = 10;
constexpr double MostWorkingPixels = 8e6;

// Boxes in a copy's pixels scaled to holder pixels.
void ScaleFound(Sightings& found, double x, double y)
{
    const auto scaled = [&](const Box& box) { return Box {box.Left * x, box.Top * y, box.Width * x, box.Height * y}; };
    for (Box& face : found.Faces)
        face = scaled(face);
    for (Subject& subject : found.Subjects)
        subject.Area = scaled(subject.Area);
}

// The file's own pixels of what the holder shows, at the working scale,
// when the holder shows a reduced copy of that same file; else null (the
// holder's copy is then looked at).
PictureHandle WorkingCopy(const Picture& copy, const PlanArea& area, const std::string& pictureFile)
{
    if (pictureFile.empty() || !copy.Fitted || !copy.Source.Known())
        return nullptr;
    try {
        const PictureFacts facts = ReadPictureFacts(pictureFile);
        if (facts.Identity != copy.Source)
            return nullptr; // written again since it was loaded: the copy is what is shown
        const double fileWidth = std::min<double>(facts.UprightWidth, std::ceil(area.PictureWidth / copy.ScaleX()));
        const double fileHeight = std::min<double>(facts.UprightHeight, std::ceil(area.PictureHeight / copy.ScaleY()));
        const double scale
            = std::min({SmallestWorkingFace / SmallestFileFace, std::sqrt(MostWorkingPixels / (fileWidth * fileHeight)), 1.0});
        if (scale <= copy.ScaleX() * 1.01)
            return nullptr; // no more detail than the holder's copy
        const PixelRect region {0, 0, static_cast<int>(fileWidth), static_cast<int>(fileHeight)};
        return DecodeRegion(pictureFile, region, std::max(1, static_cast<int>(std::lround(fileWidth * scale))),
            std::max(1, static_cast<int>(std::lround(fileHeight * scale))));
    } catch (const Failure& failure) {
        if (failure.Kind() == FailureKind::Stopped)
            throw;
        return nullptr; // the file cannot be read again: the holder's copy is looked at
    }
}

// A size or zoom as a person reads it: whole, or to two decimals.
std::string Number(double value)
{
    const double whole = std::round(value);
    if (std::fabs(value - whole) < 0.005)
        return std::to_string(static_cast<long long>(whole));
    std::string text = std::to_string(std::round(value * 100) / 100);
    text.erase(text.find_last_not_of('0') + 1);
    return text;
}

} // namespace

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

Sightings LookAtShown(const Picture& copy, const PlanArea& area, const SearchOptions& options, const std::string& pictureFile)
{
    SearchOptions asked = options;
    if (const PictureHandle working = WorkingCopy(copy, area, pictureFile)) {
        asked.SmallestFace = SmallestFileFace * working->Width / working->FullWidth;
        Sightings found = LookAtPicture(*working, working->Width, working->Height, asked);
        // Working pixels to file pixels to holder pixels.
        ScaleFound(found, static_cast<double>(copy.Width) / working->Width,
            static_cast<double>(copy.Height) / working->Height);
        return found;
    }
    asked.SmallestFace = SmallestFileFace * copy.ScaleX();
    return LookAtPicture(copy, static_cast<int>(std::lround(area.PictureWidth)),
        static_cast<int>(std::lround(area.PictureHeight)), asked);
}

Proposal ProposePath(const Picture& copy, double frameWidth, double frameHeight, double durationMs,
    const SearchOptions& options, const std::string& pictureFile)
{
    SearchOptions asked = options;
    if (!asked.Stop)
        asked.Stop = [] {
            try {
                StopDecodeIfAsked();
                return false;
            } catch (const Failure&) {
                return true;
            }
        };
    Proposal proposal;
    proposal.Area = AreaOf(copy, frameWidth, frameHeight);
    if (!ZoomRangeOf(proposal.Area).Covers)
        throw Failure(FailureKind::Refused,
            "the picture is too small for the frame: at the largest zoom (" + Number(NodeLimits::MaxZoom) + ") its "
                + Number(proposal.Area.PictureWidth) + " x " + Number(proposal.Area.PictureHeight) + " pixels fill "
                + Number(proposal.Area.PictureWidth * NodeLimits::MaxZoom) + " x "
                + Number(proposal.Area.PictureHeight * NodeLimits::MaxZoom) + " of the " + Number(frameWidth) + " x "
                + Number(frameHeight) + " frame, so every view would show beyond it");
    proposal.Found = LookAtShown(copy, proposal.Area, asked, pictureFile);
    proposal.Plan = PlanViews(proposal.Found, proposal.Area, durationMs);
    proposal.Path = TimePath(proposal.Plan, proposal.Area, durationMs);
    if (asked.Stop())
        throw Failure(FailureKind::Stopped, "the proposal was asked to stop");
    return proposal;
}

} // namespace lumivex

namespace lumivex {

std::string SummaryOf(const Proposal& proposal, double askedMs)
{
    const ViewPlan& plan = proposal.Plan;
    std::string text = std::to_string(proposal.Found.Faces.size()) + " face(s), "
        + std::to_string(proposal.Found.Subjects.size()) + " subject(s) found; " + std::to_string(plan.Views.size())
        + " views";
    switch (plan.Why) {
    case SlowZoomReason::None:
        text += " (" + std::to_string(plan.FaceGroups) + " face group(s), " + std::to_string(plan.Subjects)
            + " subject(s) visited)";
        break;
    case SlowZoomReason::NothingFound:
        text += " (nothing found: a slow zoom)";
        break;
    case SlowZoomReason::NothingCloser:
        text += " (what was found fills the whole view: a slow zoom)";
        break;
    }
    text += ", " + std::to_string(proposal.Path.DurationMs) + " ms";
    const double asked = std::round(askedMs);
    if (static_cast<double>(proposal.Path.DurationMs) > asked + 1)
        text += " (asked for " + Number(asked) + " ms: the shortest these views allow)";
    else if (static_cast<double>(proposal.Path.DurationMs) < asked - 1 && asked > static_cast<double>(TimingRules::LongestMs))
        text += " (asked for " + Number(asked) + " ms: a pan lasts less than " + Number(static_cast<double>(NodeLimits::MaxDurationMs / 1000))
            + " s)";
    else if (static_cast<double>(proposal.Path.DurationMs) < asked - 1)
        text += " (asked for " + Number(asked) + " ms: the longest these views allow, each held at most "
            + std::to_string(NodeLimits::MaxPauseMs / 1000) + " s)";
    return text;
}

} // namespace lumivex
