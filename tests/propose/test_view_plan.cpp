// The proposed path from made-up sightings: every face group held in a view
// at about a third of the frame's height (within the zoom the picture's
// detail allows), no view outside the picture, the short order, the
// duration met, the same list for the same input, and the slow zoom when
// nothing is found.

#include "PlanChecks.h"
#include "propose/PanTiming.h"
#include "propose/ViewPlan.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using namespace lumivex;
using namespace lumivex::test;

Q_DECLARE_METATYPE(std::vector<lumivex::Box>)
Q_DECLARE_METATYPE(lumivex::PlanArea)

namespace {

// A 24-megapixel photo fitted into the holder, in the largest frame.
PlanArea FittedPhoto()
{
    return {1238, 825, 1238.0 / 6000, 576, 432};
}

// A face of side s whose box starts at (x, y).
Box Face(double x, double y, double s)
{
    return {x, y, s, s};
}

// A framed group's height over its view's: a third, give or take this.
constexpr double ShareTolerance = 0.02;

} // namespace

class ViewPlanTest : public QObject {
    Q_OBJECT
private slots:
    void FacesAreFramedHeldAndInside_data()
    {
        QTest::addColumn<PlanArea>("area");
        QTest::addColumn<std::vector<Box>>("faces");
        QTest::addColumn<int>("groups");
        // The framed groups' left edges in the order visited (the largest last).
        QTest::addColumn<std::vector<double>>("order");

        QTest::newRow("three faces far apart, the largest right")
            << FittedPhoto() << std::vector<Box> {Face(600, 300, 50), Face(100, 200, 50), Face(1000, 400, 70)} << 3
            << std::vector<double> {100, 600, 1000};
        QTest::newRow("the largest in the middle: equal travel either way goes left first")
            << FittedPhoto() << std::vector<Box> {Face(1088, 380, 50), Face(100, 380, 50), Face(579, 380, 80)} << 3
            << std::vector<double> {100, 1088, 579};
        QTest::newRow("the largest near the left: the right one first is shorter")
            << FittedPhoto() << std::vector<Box> {Face(1000, 380, 50), Face(100, 380, 50), Face(300, 380, 80)} << 3
            << std::vector<double> {1000, 100, 300};
        QTest::newRow("two faces side by side are one group")
            << FittedPhoto() << std::vector<Box> {Face(500, 300, 60), Face(580, 310, 60)} << 1
            << std::vector<double> {500};
        QTest::newRow("a face in the corner: its view stops at the edges")
            << FittedPhoto() << std::vector<Box> {Face(2, 3, 40)} << 1 << std::vector<double> {2};
        QTest::newRow("a face on the bottom edge")
            << FittedPhoto() << std::vector<Box> {Face(600, 770, 55)} << 1 << std::vector<double> {600};
        QTest::newRow("a tall picture in a wide frame")
            << PlanArea {550, 825, 0.25, 576, 324} << std::vector<Box> {Face(100, 100, 60), Face(380, 600, 60)} << 2
            << std::vector<double> {100, 380};
        QTest::newRow("a picture at full detail cannot be magnified: faces stay small")
            << PlanArea {1200, 900, 1, 576, 432} << std::vector<Box> {Face(200, 200, 40), Face(900, 500, 45)} << 2
            << std::vector<double> {200, 900};
    }
    void FacesAreFramedHeldAndInside()
    {
        QFETCH(PlanArea, area);
        QFETCH(std::vector<Box>, faces);
        QFETCH(int, groups);
        QFETCH(std::vector<double>, order);

        QCOMPARE(static_cast<int>(GroupFaces(faces).size()), groups);
        const ViewPlan plan = PlanViews({faces, {}}, area);
        QVERIFY(!plan.Fallback);
        QCOMPARE(plan.Views.size(), std::size_t(groups + 1));
        // The wide view first: as much of the picture as the frame shows.
        QCOMPARE(plan.Views.front().Shown.Zoom, ZoomRangeOf(area).From);
        QCOMPARE(plan.Views.front().Framed, Box {});
        for (std::size_t i = 0; i < order.size(); ++i)
            QCOMPARE(plan.Views[i + 1].Framed.Left, order[i]);

        const TimedPath timed = TimePath(plan, area);
        const std::vector<ShownView> shown = ShownViews(timed.Text, area);
        QCOMPARE(shown.size(), plan.Views.size());
        QVERIFY2(LargestOutside(shown) < 0.01, "a view shows beyond the picture");
        const ZoomRange range = ZoomRangeOf(area);
        for (const Box& group : GroupFaces(faces)) {
            const int at = HeldViewHolding(shown, group);
            QVERIFY2(at > 0, "a face group is in no held view");
            const ShownView& view = shown[static_cast<std::size_t>(at)];
            QVERIFY(view.PauseMs >= TimingRules::LeastHoldMs);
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

    void AZoomNeverMagnifiesTheFileBeyondTwiceAt1440()
    {
        const PlanArea area = FittedPhoto();
        const ZoomRange range = ZoomRangeOf(area);
        // 576 frame pixels become 1440: a file pixel is Z x 2.5 x FileScale video pixels.
        const double limit = 2 * 576 / (1440 * area.FileScale);
        QVERIFY(range.To <= limit && range.To > limit - 1e-6);
        const ViewPlan plan = PlanViews({{Face(600, 400, 8)}, {}}, area);
        QCOMPARE(plan.Views.back().Shown.Zoom, range.To);
    }

    void EyesLieNearTheUpperThirdLine()
    {
        const PlanArea area = FittedPhoto();
        const Box face = Face(600, 300, 60);
        const PlannedView view = PlanViews({{face}, {}}, area).Views.back();
        const double height = area.FrameHeight / view.Shown.Zoom;
        const double eyes = face.Top + PlanRules::EyesDown * face.Height;
        const double top = CentreOf(view.Shown, area).Y - height / 2;
        QVERIFY(std::fabs((eyes - top) / height - 1.0 / 3) < 0.01);
    }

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
        QVERIFY(centre > found.Subjects[0].Area.CentreX());
        QVERIFY(std::fabs((found.Subjects[0].Area.CentreX() - (centre - width / 2)) / width - 1.0 / 3) < 0.01);
        const std::vector<ShownView> shown = ShownViews(TimePath(plan, area).Text, area);
        for (const Subject& subject : found.Subjects)
            QVERIFY(HeldViewHolding(shown, subject.Area) > 0);
    }

    void NothingFoundGivesASlowZoomTowardsTheCentre_data()
    {
        QTest::addColumn<PlanArea>("area");
        QTest::newRow("a photo") << FittedPhoto();
        QTest::newRow("a picture at full detail") << PlanArea {900, 700, 1, 576, 432};
        QTest::newRow("a tiny picture: zoomed as far as a node goes") << PlanArea {6, 4, 1, 576, 432};
        QTest::newRow("a picture one pixel high") << PlanArea {2000, 1, 1, 320, 240};
    }
    void NothingFoundGivesASlowZoomTowardsTheCentre()
    {
        QFETCH(PlanArea, area);
        const ViewPlan plan = PlanViews({}, area);
        QVERIFY(plan.Fallback);
        QCOMPARE(plan.Views.size(), std::size_t(2));
        QVERIFY(plan.Views[1].Shown.Zoom > plan.Views[0].Shown.Zoom * 1.1);
        QVERIFY(plan.Views[1].Shown.Zoom <= 16);
        QCOMPARE(plan.Views[1].Shown.X, plan.Views[0].Shown.X);
        const TimedPath timed = TimePath(plan, area);
        QCOMPARE(ShownViews(timed.Text, area).size(), std::size_t(2));
        QVERIFY2(std::llabs(timed.DurationMs - 12000) <= 1, qPrintable(QString::number(timed.DurationMs)));
    }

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
            QVERIFY(static_cast<double>(timed.DurationMs) > durationMs);
            QCOMPARE(timed.Speed, TimingRules::FastestSpeed);
            for (const ShownView& view : ShownViews(timed.Text, area))
                QVERIFY(std::abs(view.PauseMs - TimingRules::LeastHoldMs) <= 1);
        }
    }

    void TheSameSightingsInAnyOrderGiveTheSameList()
    {
        const PlanArea area = FittedPhoto();
        std::vector<Box> faces {Face(100, 200, 50), Face(600, 300, 50), Face(660, 310, 52), Face(1000, 400, 70)};
        const std::string first = TimePath(PlanViews({faces, {}}, area), area).Text;
        std::reverse(faces.begin(), faces.end());
        std::swap(faces[0], faces[2]);
        QCOMPARE(TimePath(PlanViews({faces, {}}, area), area).Text, first);
    }
};

QTEST_GUILESS_MAIN(ViewPlanTest)
#include "test_view_plan.moc"
