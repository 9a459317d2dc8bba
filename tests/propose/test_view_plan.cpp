// The proposed path from made-up sightings: every face group held in a view
// at about a third of the frame's height (within the zoom the picture's
// detail allows), no view outside the picture, the short order, the
// duration met, the same list for the same input, and the slow zoom when
// nothing is found.

#include "PlanChecks.h"
#include "base/FrameSizes.h"
#include "propose/PanTiming.h"
#include "propose/Proposal.h"
#include "propose/ViewPlan.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using namespace lumivex;
using namespace lumivex::test;

// Registering these types lets QTest data columns carry face lists and plan areas, which QFETCH
// then copies out per row.
Q_DECLARE_METATYPE(std::vector<lumivex::Box>)
Q_DECLARE_METATYPE(lumivex::PlanArea)

namespace {

// A 24-megapixel photo fitted into the holder, in the largest frame.
PlanArea FittedPhoto()
{
    // 1238 x 825 is a 6000 x 4000 file scaled by FileScale = 1238/6000 ≈ 0.206 (4000 x 0.206 ≈
    // 825), shown in a 576 x 432 (4:3) frame; most rows and the single-case tests reuse it.
    return {1238, 825, 1238.0 / 6000, 576, 432};
}

// A face of side s whose box starts at (x, y).
Box Face(double x, double y, double s)
{
    // Faces are square: the box's width and height are both s, so a face's height is also its
    // width in the share checks below.
    return {x, y, s, s};
}

// A framed group's height over its view's: a third, give or take this.
constexpr double ShareTolerance = 0.02;

} // namespace

// Each slot with a `_data` twin runs once per row added there; the slots without one run once.
class ViewPlanTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a picture area, made-up face boxes, how many groups they should merge into,
    // and the expected left edges of the framed views after the wide one.
    void FacesAreFramedHeldAndInside_data()
    {
        QTest::addColumn<PlanArea>("area");
        QTest::addColumn<std::vector<Box>>("faces");
        QTest::addColumn<int>("groups");
        // The framed groups' left edges in the order visited (the largest last).
        QTest::addColumn<std::vector<double>>("order");

        // Largest face at the right, so the visit goes left to right and ends on it: 100, 600,
        // 1000.
        QTest::newRow("three faces far apart, the largest right")
            << FittedPhoto() << std::vector<Box> {Face(600, 300, 50), Face(100, 200, 50), Face(1000, 400, 70)} << 3
            << std::vector<double> {100, 600, 1000};
        // The 80-wide face at 579 sits about midway between 100 and 1088, so either first visit
        // costs about the same, and the expected list says the left one wins the tie.
        QTest::newRow("the largest in the middle: equal travel either way goes left first")
            << FittedPhoto() << std::vector<Box> {Face(1088, 380, 50), Face(100, 380, 50), Face(579, 380, 80)} << 3
            << std::vector<double> {100, 1088, 579};
        // Ending on the largest at 300: going 1000, 100, 300 ends with 200 of travel, whereas 100,
        // 1000, 300 would end with 700.
        QTest::newRow("the largest near the left: the right one first is shorter")
            << FittedPhoto() << std::vector<Box> {Face(1000, 380, 50), Face(100, 380, 50), Face(300, 380, 80)} << 3
            << std::vector<double> {1000, 100, 300};
        // Boxes 500-560 and 580-640 are only 20 apart, so one group whose left edge is the first
        // face's 500.
        QTest::newRow("two faces side by side are one group")
            << FittedPhoto() << std::vector<Box> {Face(500, 300, 60), Face(580, 310, 60)} << 1
            << std::vector<double> {500};
        QTest::newRow("a face in the corner: its view stops at the edges")
            << FittedPhoto() << std::vector<Box> {Face(2, 3, 40)} << 1 << std::vector<double> {2};
        QTest::newRow("a face on the bottom edge")
            << FittedPhoto() << std::vector<Box> {Face(600, 770, 55)} << 1 << std::vector<double> {600};
        // A 550 x 825 picture in a 576 x 324 (16:9) frame.
        QTest::newRow("a tall picture in a wide frame")
            << PlanArea {550, 825, 0.25, 576, 324} << std::vector<Box> {Face(100, 100, 60), Face(380, 600, 60)} << 2
            << std::vector<double> {100, 380};
        // FileScale 1 means the fitted picture already shows file pixels one for one, so the zoom
        // cap is low and the share check below only bounds the share from above.
        QTest::newRow("a picture at full detail cannot be magnified: faces stay small")
            << PlanArea {1200, 900, 1, 576, 432} << std::vector<Box> {Face(200, 200, 40), Face(900, 500, 45)} << 2
            << std::vector<double> {200, 900};
    }
    // The grouping is checked on its own first, then the plan's order, then the timed text read
    // back as shown views.
    void FacesAreFramedHeldAndInside()
    {
        QFETCH(PlanArea, area);
        QFETCH(std::vector<Box>, faces);
        QFETCH(int, groups);
        QFETCH(std::vector<double>, order);

        QCOMPARE(static_cast<int>(GroupFaces(faces).size()), groups);
        // Sightings are {faces, subjects}; no subjects here, and no duration, so the planner's
        // default is used.
        const ViewPlan plan = PlanViews({faces, {}}, area);
        QVERIFY(!plan.Fallback);
        // One view per face group plus the opening wide view at index 0.
        QCOMPARE(plan.Views.size(), std::size_t(groups + 1));
        // The wide view first: as much of the picture as the frame shows.
        QCOMPARE(plan.Views.front().Shown.Zoom, ZoomRangeOf(area).From);
        QCOMPARE(plan.Views.front().Framed, Box {});
        // Offset by one because index 0 is the wide view, whose Framed is the empty box.
        for (std::size_t i = 0; i < order.size(); ++i)
            QCOMPARE(plan.Views[i + 1].Framed.Left, order[i]);

        // The checks run on views parsed back from the timed text, so they test what playback
        // would show rather than the planner's own numbers.
        const TimedPath timed = TimePath(plan, area);
        const std::vector<ShownView> shown = ShownViews(timed.Text, area);
        QCOMPARE(shown.size(), plan.Views.size());
        QVERIFY2(LargestOutside(shown) < 0.01, "a view shows beyond the picture");
        const ZoomRange range = ZoomRangeOf(area);
        for (const Box& group : GroupFaces(faces)) {
            // Requiring an index above 0 keeps the wide opening view from counting as the one that
            // holds a group.
            const int at = HeldViewHolding(shown, group);
            QVERIFY2(at > 0, "a face group is in no held view");
            const ShownView& view = shown[static_cast<std::size_t>(at)];
            QVERIFY(view.PauseMs >= TimingRules::LeastHoldMs);
            // Example: a 60-high group in a view 180 high gives exactly 1/3; the tolerance allows
            // about 0.313 to 0.353.
            const double share = group.Height / view.Rect.Height;
            // A third of the height, or smaller where the picture's detail
            // stops the zoom.
            if (view.Zoom < range.To - 1e-6)
                QVERIFY2(std::fabs(share - 1.0 / 3) <= ShareTolerance, qPrintable(QString::number(share)));
            else
                QVERIFY2(share <= 1.0 / 3 + ShareTolerance, qPrintable(QString::number(share)));
            QVERIFY(view.Zoom <= range.To + 1e-6);
        }
    }

    // The cap is the frame's own 1080p video: the frame scaled so that its
    // shorter side is 1080 pixels, where a file pixel may become at most two.
    void AZoomNeverMagnifiesTheFileBeyondTwiceInTheFrames1080pVideo_data()
    {
        // One row per entry of FrameSizes, named by its caption, each with a 1080-pixel short side
        // for its video.
        QTest::addColumn<int>("frame");
        QTest::addColumn<double>("videoShortSide");
        for (int i = 0; i < FrameSizeCount; ++i)
            QTest::newRow(FrameSizes[i].Caption) << i << 1080.0;
    }
    void AZoomNeverMagnifiesTheFileBeyondTwiceInTheFrames1080pVideo()
    {
        QFETCH(int, frame);
        QFETCH(double, videoShortSide);
        const FrameSize& size = FrameSizes[frame];
        // The same fitted 24-megapixel photo, placed in each listed frame size.
        const PlanArea area {1238, 825, 1238.0 / 6000, static_cast<double>(size.Width), static_cast<double>(size.Height)};
        const ZoomRange range = ZoomRangeOf(area);
        // A frame pixel is videoShortSide / short side video pixels; a file
        // pixel is zoom x FileScale frame pixels.
        const double limit = 2 / (videoShortSide / std::min(size.Width, size.Height) * area.FileScale);
        // The cap must sit at the limit, at most 1e-6 below it, never above.
        QVERIFY2(range.To <= limit && range.To > limit - 1e-6, qPrintable(QString::number(range.To)));
        QVERIFY(range.Covers);
        // An 8-pixel face would need far more zoom than the cap allows to fill a third, so its
        // view must land exactly on the cap.
        const ViewPlan plan = PlanViews({{Face(600, 400, 8)}, {}}, area);
        QCOMPARE(plan.Views.back().Shown.Zoom, range.To);
    }

    // The planner's rules for faces and subjects: every head (the face with
    // its hair and chin) whole in the held view that frames it, at 12-50 %
    // of the view's height; a group no view can hold whole is visited face
    // by face; subjects away from the faces are visited between them as far
    // as the pan's length leaves time; upright frames zoom in as landscape
    // ones do.
    void HeadsAreWholeAndSubjectsFillTheTime_data()
    {
        // Rows add subject boxes, a requested duration, and the expected counts of visited face
        // groups and subjects.
        QTest::addColumn<PlanArea>("area");
        QTest::addColumn<std::vector<Box>>("faces");
        QTest::addColumn<std::vector<Box>>("subjects"); // strength: the later, the stronger
        QTest::addColumn<double>("durationMs");
        QTest::addColumn<int>("groups"); // face groups (or lone faces of a split group) visited
        QTest::addColumn<int>("visitedSubjects");
        // A 243 x 432 frame is 9:16, upright, over the same fitted photo.
        const PlanArea upright {1238, 825, 1238.0 / 6000, 243, 432};
        std::vector<Box> row;
        // Five 100-pixel faces at left edges 300 to 860, spanning 300 to 960: 660 wide and 100
        // high.
        for (int i = 0; i < 5; ++i)
            row.push_back(Face(300 + 140 * i, 300, 100));
        // At a share of at least 0.12, a view is at most about 833 high, so at 9:16 about 469
        // wide, short of the row's 660; each face is visited alone.
        QTest::newRow("five faces in a row, too wide for a 9:16 view: face by face")
            << upright << row << std::vector<Box> {} << 12000.0 << 5 << 0;
        // At 4:3, a view 495 high is 660 wide, a share of about 0.2, so the whole row fits one
        // view.
        QTest::newRow("the same row in a 4:3 frame: one group") << FittedPhoto() << row << std::vector<Box> {} << 12000.0 << 1 << 0;
        QTest::newRow("a small face in a 9:16 frame: magnified") << upright << std::vector<Box> {Face(700, 300, 40)}
                                                             << std::vector<Box> {} << 12000.0 << 1 << 0;
        QTest::newRow("a face on the top edge: its hair is the picture's edge")
            << FittedPhoto() << std::vector<Box> {Face(400, 4, 90)} << std::vector<Box> {} << 12000.0 << 1 << 0;
        const std::vector<Box> twoSubjects {{100, 100, 120, 100}, {500, 600, 100, 100}};
        QTest::newRow("a face and two subjects away from it, 12 s: both visited")
            << FittedPhoto() << std::vector<Box> {Face(900, 380, 60)} << twoSubjects << 12000.0 << 1 << 2;
        QTest::newRow("the same in 6 s: no time for subjects")
            << FittedPhoto() << std::vector<Box> {Face(900, 380, 60)} << twoSubjects << 6000.0 << 1 << 0;
        QTest::newRow("three groups in 12 s: no time left for subjects")
            << FittedPhoto() << std::vector<Box> {Face(100, 380, 50), Face(600, 100, 50), Face(1100, 600, 50)}
            << twoSubjects << 12000.0 << 3 << 0;
        // The subject spans y 330 to 370, just above the face's top at 380 and across its width,
        // where the head's hair lies.
        QTest::newRow("a subject over a face's hair is not visited")
            << FittedPhoto() << std::vector<Box> {Face(900, 380, 60)} << std::vector<Box> {{880, 330, 100, 40}} << 12000.0
            << 1 << 0;
    }
    void HeadsAreWholeAndSubjectsFillTheTime()
    {
        QFETCH(PlanArea, area);
        QFETCH(std::vector<Box>, faces);
        QFETCH(std::vector<Box>, subjects);
        QFETCH(double, durationMs);
        QFETCH(int, groups);
        QFETCH(int, visitedSubjects);
        Sightings found {faces, {}};
        // Strength is the position plus one, so the last subject listed is the strongest.
        for (std::size_t i = 0; i < subjects.size(); ++i)
            found.Subjects.push_back({subjects[i], static_cast<double>(i + 1)});
        const ViewPlan plan = PlanViews(found, area, durationMs);
        QVERIFY(!plan.Fallback);
        QCOMPARE(plan.FaceGroups, groups);
        QCOMPARE(plan.Subjects, visitedSubjects);
        // The wide view, then one view per visited group or lone face, then one per visited
        // subject.
        QCOMPARE(plan.Views.size(), std::size_t(1 + groups + visitedSubjects));
        // The largest face group last.
        QVERIFY(plan.Views.back().Framed.Width > 0);
        // The last view frames the largest group, so at least one face must lie within its left
        // and right edges.
        QVERIFY(std::any_of(faces.begin(), faces.end(), [&](const Box& f) {
            return f.Left >= plan.Views.back().Framed.Left && f.Right() <= plan.Views.back().Framed.Right();
        }));

        const TimedPath timed = TimePath(plan, area, durationMs);
        const std::vector<ShownView> shown = ShownViews(timed.Text, area);
        QVERIFY2(LargestOutside(shown) < 0.01, "a view shows beyond the picture");
        const ZoomRange range = ZoomRangeOf(area);
        // Only views with a pause count as held; the zoom of passing views is ignored.
        double mostZoom = 0;
        for (const ShownView& view : shown)
            if (view.PauseMs > 0)
                mostZoom = std::max(mostZoom, view.Zoom);
        for (const Box& face : faces) {
            // HeadOf widens the face to its head for this area; the whole head, not only the face
            // box, must fit inside a held view.
            const int at = HeldViewHolding(shown, HeadOf(face, area));
            QVERIFY2(at > 0, qPrintable(QStringLiteral("the head of the face at %1, %2 is in no held view whole")
                                            .arg(face.Left)
                                            .arg(face.Top)));
            // The share uses the face's height against the view holding its head; it must be 12 %
            // to 50 %.
            const double share = face.Height / shown[static_cast<std::size_t>(at)].Rect.Height;
            QVERIFY2(share >= 0.12 && share <= 0.5, qPrintable(QString::number(share)));
        }
        // Every frame shape zooms in on faces beyond the covering view.
        QVERIFY2(mostZoom >= 1.25 * range.From, qPrintable(QString::number(mostZoom / range.From)));
        for (const Box& subject : subjects) {
            const int at = HeldViewHolding(shown, subject);
            // When no subject is visited, a held view holding a subject may only be one at the
            // wide zoom, if any holds it at all.
            QVERIFY(visitedSubjects > 0 || at <= 0 || shown[static_cast<std::size_t>(at)].Zoom <= range.From + 1e-6);
        }
    }

    // The summary says what the plan did, and why the pan's length is not
    // the one asked for.
    void TheSummarySaysWhatThePlanDid_data()
    {
        // Each row gives a face count, a slow-zoom reason, the pan's real length, the length asked
        // for, text the summary must contain, and text it must not.
        QTest::addColumn<int>("faces");
        QTest::addColumn<int>("why"); // SlowZoomReason
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<double>("askedMs");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("neverSays");
        QTest::newRow("faces visited") << 3 << int(SlowZoomReason::None) << qint64(12000) << 12000.0
                                       << "3 face(s), 0 subject(s) found; 2 views (1 face group(s), 0 subject(s) visited), 12000 ms"
                                       << "slow zoom";
        QTest::newRow("faces found, but framed by the wide view")
            << 3 << int(SlowZoomReason::NothingCloser) << qint64(12000) << 12000.0
            << "(what was found fills the whole view: a slow zoom)" << "nothing found";
        QTest::newRow("nothing found") << 0 << int(SlowZoomReason::NothingFound) << qint64(12000) << 12000.0
                                       << "(nothing found: a slow zoom)" << "asked for";
        // 1 ms asked, 2054 ms given: the summary must explain it as the shortest allowed and never
        // as the longest.
        QTest::newRow("a millisecond asked for") << 0 << int(SlowZoomReason::NothingFound) << qint64(2054) << 1.0
                                                 << "2054 ms (asked for 1 ms: the shortest these views allow)" << "longest";
        // An hour asked for gives 3599000 ms, under the 3600 s limit the summary names.
        QTest::newRow("beyond a pan's limit") << 1 << int(SlowZoomReason::None) << qint64(3599000) << 3600000.0
                                             << "3599000 ms (asked for 3600000 ms: a pan lasts less than 3600 s)"
                                             << "shortest";
        QTest::newRow("an hour less a minute asked for, three views")
            << 1 << int(SlowZoomReason::None) << qint64(1856000) << 3540000.0
                                           << "1856000 ms (asked for 3540000 ms: the longest these views allow, each held at most 600 s)"
                                           << "shortest";
    }
    void TheSummarySaysWhatThePlanDid()
    {
        QFETCH(int, faces);
        QFETCH(int, why);
        QFETCH(qint64, durationMs);
        QFETCH(double, askedMs);
        QFETCH(QString, says);
        QFETCH(QString, neverSays);
        // The proposal is built by hand rather than planned: two views, and one face group unless
        // the reason makes it a fallback, which the first row's "2 views (1 face group(s)" text
        // relies on.
        Proposal proposal;
        // Every found face is the same 20-pixel box; only the count reaches the summary's
        // "face(s)" figure.
        proposal.Found.Faces.assign(static_cast<std::size_t>(faces), Face(10, 10, 20));
        proposal.Plan.Views.resize(2);
        proposal.Plan.Why = static_cast<SlowZoomReason>(why);
        proposal.Plan.Fallback = proposal.Plan.Why != SlowZoomReason::None;
        proposal.Plan.FaceGroups = proposal.Plan.Fallback ? 0 : 1;
        proposal.Path.DurationMs = durationMs;
        // The length asked for is passed apart from the path's DurationMs, so the summary can
        // report both when they differ.
        const QString summary = QString::fromStdString(SummaryOf(proposal, askedMs));
        QVERIFY2(summary.contains(says), qPrintable(summary));
        QVERIFY2(!summary.contains(neverSays), qPrintable(summary));
    }

    // The view's height in picture units is FrameHeight / zoom: at zoom 2 a 432 frame shows 216,
    // so the eyes should sit about 72 below the view's top.
    void EyesLieNearTheUpperThirdLine()
    {
        const PlanArea area = FittedPhoto();
        const Box face = Face(600, 300, 60);
        const PlannedView view = PlanViews({{face}, {}}, area).Views.back();
        const double height = area.FrameHeight / view.Shown.Zoom;
        // EyesDown places the eyes as a fraction of the face's height below its top.
        const double eyes = face.Top + PlanRules::EyesDown * face.Height;
        const double top = CentreOf(view.Shown, area).Y - height / 2;
        QVERIFY(std::fabs((eyes - top) / height - 1.0 / 3) < 0.01);
    }

    // With no faces, subjects alone drive the plan: strength 5 at (200, 200) and strength 9 at
    // (900, 500).
    void SubjectsAreVisitedWithoutFaces()
    {
        const PlanArea area = FittedPhoto();
        const Sightings found {{}, {{{200, 200, 120, 100}, 5}, {{900, 500, 150, 120}, 9}}};
        const ViewPlan plan = PlanViews(found, area);
        QVERIFY(!plan.Fallback);
        QCOMPARE(plan.Views.size(), std::size_t(3));
        // The strongest last; each on the third lines of its side, as far as it stays whole.
        QCOMPARE(plan.Views.back().Framed, found.Subjects[1].Area);
        const PlannedView& left = plan.Views[1];
        const double width = area.FrameWidth / left.Shown.Zoom;
        const double centre = CentreOf(left.Shown, area).X;
        // The weaker subject's centre (260) lies left of the view's centre, a third of the view's
        // width in from its left edge, within 0.01.
        QVERIFY(centre > found.Subjects[0].Area.CentreX());
        QVERIFY(std::fabs((found.Subjects[0].Area.CentreX() - (centre - width / 2)) / width - 1.0 / 3) < 0.01);
        const std::vector<ShownView> shown = ShownViews(TimePath(plan, area).Text, area);
        for (const Subject& subject : found.Subjects)
            QVERIFY(HeldViewHolding(shown, subject.Area) > 0);
    }

    // Rows range from a normal photo down to a 6 x 4 picture and one only a pixel high, all with
    // nothing found.
    void NothingFoundGivesASlowZoomTowardsTheCentre_data()
    {
        QTest::addColumn<PlanArea>("area");
        QTest::newRow("a photo") << FittedPhoto();
        QTest::newRow("a picture at full detail") << PlanArea {900, 700, 1, 576, 432};
        QTest::newRow("a tiny picture: zoomed as far as a node goes") << PlanArea {6, 4, 1, 576, 432};
        QTest::newRow("a picture one pixel high") << PlanArea {2000, 1, 1, 320, 240};
    }
    // Empty sightings must give the fallback: a wide view, then a centred zoom.
    void NothingFoundGivesASlowZoomTowardsTheCentre()
    {
        QFETCH(PlanArea, area);
        const ViewPlan plan = PlanViews({}, area);
        QVERIFY(plan.Fallback);
        QCOMPARE(plan.Views.size(), std::size_t(2));
        // The second view zooms more than 10 % closer, but never past 16.
        QVERIFY(plan.Views[1].Shown.Zoom > plan.Views[0].Shown.Zoom * 1.1);
        QVERIFY(plan.Views[1].Shown.Zoom <= 16);
        // Same X, so the zoom moves straight in without panning sideways.
        QCOMPARE(plan.Views[1].Shown.X, plan.Views[0].Shown.X);
        const TimedPath timed = TimePath(plan, area);
        QCOMPARE(ShownViews(timed.Text, area).size(), std::size_t(2));
        // With no duration passed, the timed path lasts 12 s, within 1 ms.
        QVERIFY2(std::llabs(timed.DurationMs - 12000) <= 1, qPrintable(QString::number(timed.DurationMs)));
    }

    // 12, 30 and 8 s are met within 1 ms; 5 s and 1 s are shorter than the fastest moves and least
    // holds allow.
    void ThePanLastsTheDurationAskedFor_data()
    {
        QTest::addColumn<double>("durationMs");
        QTest::addColumn<bool>("exact");
        QTest::newRow("12 s, the default") << 12000.0 << true;
        QTest::newRow("30 s: slow moves, long holds") << 30000.0 << true;
        QTest::newRow("8 s") << 8000.0 << true;
        QTest::newRow("5 s: as short as the fastest moves and least holds allow") << 5000.0 << false;
        QTest::newRow("1 s") << 1000.0 << false;
    }
    void ThePanLastsTheDurationAskedFor()
    {
        QFETCH(double, durationMs);
        QFETCH(bool, exact);
        const PlanArea area = FittedPhoto();
        const ViewPlan plan = PlanViews({{Face(100, 200, 50), Face(600, 300, 50), Face(1000, 400, 70)}, {}}, area);
        const TimedPath timed = TimePath(plan, area, durationMs);
        if (exact) {
            QVERIFY2(std::fabs(static_cast<double>(timed.DurationMs) - durationMs) <= 1,
                qPrintable(QString::number(timed.DurationMs)));
        } else {
            // Too short to meet: the pan runs longer, at the fastest speed, with every shown view
            // paused for the least hold.
            QVERIFY(static_cast<double>(timed.DurationMs) > durationMs);
            QCOMPARE(timed.Speed, TimingRules::FastestSpeed);
            for (const ShownView& view : ShownViews(timed.Text, area))
                QVERIFY(std::abs(view.PauseMs - TimingRules::LeastHoldMs) <= 1);
        }
    }

    // An hour asked for with views enough to fill it: the pan lasts a
    // second less, which the timeline takes.
    void AnHourIsASecondUnderTheTimelinesLimit()
    {
        // One face and five subjects along y = 650, spaced 150 apart, so with an hour there is
        // time to visit all of them.
        const PlanArea area = FittedPhoto();
        Sightings found {{Face(900, 380, 60)}, {}};
        for (int i = 0; i < 5; ++i)
            found.Subjects.push_back({{50.0 + 150 * i, 650, 80, 80}, static_cast<double>(i + 1)});
        const ViewPlan plan = PlanViews(found, area, 3600000);
        // The wide view, the face, and all five subjects.
        QCOMPARE(plan.Views.size(), std::size_t(7));
        const TimedPath timed = TimePath(plan, area, 3600000);
        // The timed length lands on TimingRules::LongestMs, within 1 ms.
        QVERIFY2(std::llabs(timed.DurationMs - TimingRules::LongestMs) <= 1, qPrintable(QString::number(timed.DurationMs)));
    }

    void TheSameSightingsInAnyOrderGiveTheSameList()
    {
        const PlanArea area = FittedPhoto();
        // The faces at 600 and 660 lie close together, so the list also tests that grouping is
        // independent of input order.
        std::vector<Box> faces {Face(100, 200, 50), Face(600, 300, 50), Face(660, 310, 52), Face(1000, 400, 70)};
        const std::string first = TimePath(PlanViews({faces, {}}, area), area).Text;
        std::reverse(faces.begin(), faces.end());
        // Reversing then swapping the ends of the first three turns A B C D into B C D A.
        std::swap(faces[0], faces[2]);
        // The timed text must match character for character, not only in length or view count.
        QCOMPARE(TimePath(PlanViews({faces, {}}, area), area).Text, first);
    }
};

// Runs every private slot without a GUI application; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(ViewPlanTest)
#include "test_view_plan.moc"
