#pragma once

// The views of a proposed path, chosen from what was found in the picture:
// a wide view first, then each face group (or, without faces, each salient
// subject) in the order that keeps the travel short, the largest group or the
// strongest subject last; or, when nothing was found, a slow zoom towards the
// centre. Pure geometry in holder pixels; no picture, no clock.

#include "path/PathMap.h"
#include "path/View.h"
#include "propose/Sightings.h"

#include <vector>

namespace lumivex {

// The picture as the holder shows it and the frame it is seen through.
struct PlanArea {
    double PictureWidth = 0; // the holder, in holder pixels
    double PictureHeight = 0;
    // Holder pixels per pixel of the picture file: 1 at full detail, less
    // when the holder shows a reduced copy.
    double FileScale = 1;
    double FrameWidth = 576; // pixels
    double FrameHeight = 432;
};

// A pan's length when none is asked for.
inline constexpr double DefaultPanMs = 12000;

// The tuning of the plan, named once.
struct PlanRules {
    // A framed group fills this share of the frame's height.
    static constexpr double GroupShare = 1.0 / 3;
    // A subject fills this share.
    static constexpr double SubjectShare = 1.0 / 2;
    // The eyes lie this far down a face's box, and are put on the upper third line.
    static constexpr double EyesDown = 0.4;
    // Faces closer than this many face widths (the larger of two) are one group.
    static constexpr double GroupGap = 0.75;
    // A group's width takes at most this share of the frame's width.
    static constexpr double GroupWidthShare = 0.8;
    // A head is its face's box and, in shares of the box's height, the hair
    // above it and the chin below, and in shares of its width, the ears and
    // hair beside it: a held view keeps every head it frames whole.
    static constexpr double HairAbove = 0.5;
    static constexpr double ChinBelow = 0.25;
    static constexpr double HairBeside = 0.15;
    // The most a view magnifies the picture file's own pixels in the video
    // the export offers at 1080p for the frame: the frame scaled so that its
    // shorter side has QualityVideoShortSide pixels (1440 x 1080 for 4:3,
    // 1920 x 1080 for 16:9, 1080 x 1920 for 9:16, 1080 x 1080, 1080 x 1350).
    static constexpr double MaxFileMagnification = 2;
    static constexpr double QualityVideoShortSide = 1080;
    // The most groups or subjects visited (the largest ones are kept).
    static constexpr int MaxStops = 6;
    // A visit takes about this long (a hold and a move): subjects are
    // visited between face groups as far as the pan's length leaves time.
    static constexpr double VisitMs = 3000;
    // The fallback's zoom from the wide view, and the least it zooms when the
    // picture's detail allows less.
    static constexpr double FallbackZoomRatio = 1.5;
    static constexpr double FallbackLeastRatio = 1.15;
};

// A planned view is a view (path/View.h: the place in twips that puts the
// chosen picture point at the frame's centre, and the zoom) and what it was
// chosen to show, Framed (empty for the wide view).
struct PlannedView {
    View Shown;
    Box Framed;
    bool operator==(const PlannedView&) const = default;
};

// The view that shows the picture point `centre` (holder pixels) at the
// frame's centre C at `zoom`: its place is C - centre, in twips, whatever the
// zoom (path/PathMap.h). And the picture point a view shows at the centre.
View ViewCentredOn(MapPoint centre, double zoom, const PlanArea& area);
MapPoint CentreOf(const View& view, const PlanArea& area);

// Why a plan is a slow zoom towards the centre.
enum class SlowZoomReason {
    None, // it is not: it visits what was found
    NothingFound,
    NothingCloser, // what was found is framed by the wide view itself
};

struct ViewPlan {
    std::vector<PlannedView> Views; // at least two
    bool Fallback = false; // a slow zoom towards the centre
    SlowZoomReason Why = SlowZoomReason::None;
    int FaceGroups = 0; // the face groups visited (a group too wide for any view counts each face)
    int Subjects = 0; // the subjects visited
};

// The zooms a view may take: From shows as much as the frame allows without
// leaving the picture, To magnifies the file's pixels no more than
// MaxFileMagnification in the frame's 1080p video (never below From: a
// view never leaves the picture), both within the node's zoom limits.
// Covers is false when even the largest zoom a node takes leaves part of
// the frame beyond the picture (a tiny picture): then every view shows
// something beyond it.
struct ZoomRange {
    double From = 1;
    double To = 1;
    bool Covers = true;
};
ZoomRange ZoomRangeOf(const PlanArea& area);

// Faces close together joined into groups, each group's box; in no
// particular order.
std::vector<Box> GroupFaces(const std::vector<Box>& faces);

// The picture point at the centre of a view of `zoom` moved as little as
// needed for the view to stay inside the picture (centred on a side the view
// is wider than).
MapPoint ClampInside(MapPoint centre, double zoom, const PlanArea& area);

// A face's head: its box with the hair, ears and chin around it, kept
// within the picture.
Box HeadOf(const Box& face, const PlanArea& area);

// The plan for what was found, for a pan of about `durationMs`: each face
// group (each of its faces when the group is wider or taller than any view
// can hold whole) held with every head whole, and, as far as the pan's
// length leaves time, the strongest subjects away from the faces visited
// between them. Deterministic: the same sightings, area and length always
// give the same plan.
ViewPlan PlanViews(const Sightings& found, const PlanArea& area, double durationMs = DefaultPanMs);

} // namespace lumivex
