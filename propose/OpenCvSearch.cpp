#include "propose/OpenCvSearch.h"

#include "base/Failure.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <opencv2/saliency.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace lumivex {

namespace {

// The smallest face looked for, as a share of the reduced copy's shorter side.
constexpr double SmallestFaceShare = 0.025;
constexpr int SmallestFacePixels = 20;
// A subject is a connected region of the saliency map above both this share
// of its peak and this many times its mean, covering a share of the picture
// between these two.
constexpr double SubjectPeakShare = 0.3;
constexpr double SubjectMeanTimes = 3;
constexpr double SmallestSubjectShare = 0.002;
constexpr double LargestSubjectShare = 0.4;
constexpr std::size_t MostSubjects = 3;
// The saliency map's copy: this many pixels on its longer side, smoothed
// with this sigma in its pixels.
constexpr int SaliencyWidth = 160;
constexpr double SaliencyBlur = 3;
constexpr int SubjectClosing = 9;
constexpr int LongestSubjectAspect = 5;

// Cascades are read once and shared; a classifier is used by one search at a time.
struct Cascade {
    std::mutex Use;
    cv::CascadeClassifier Classifier;
};

Cascade& CascadeAt(const std::string& path)
{
    static std::mutex guard;
    static std::map<std::string, std::unique_ptr<Cascade>> cascades;
    const std::lock_guard lock(guard);
    auto& slot = cascades[path];
    if (!slot) {
        std::error_code error;
        auto cascade = std::make_unique<Cascade>();
        if (!std::filesystem::is_regular_file(path, error) || !cascade->Classifier.load(path))
            throw Failure(FailureKind::Refused,
                "no face detector: " + path + " cannot be read (Debian's package opencv-data installs it)");
        slot = std::move(cascade);
    }
    return *slot;
}

// The copy's pixels (0xAARRGGBB, premultiplied; blue first in memory) as grey,
// reduced to about `workPixels`.
cv::Mat ReducedGrey(const Picture& copy, int width, int height, double workPixels, double& scale)
{
    const cv::Mat bgra(copy.Height, copy.Width, CV_8UC4, const_cast<std::uint32_t*>(copy.Pixels.data()));
    const cv::Mat shown = bgra(cv::Rect(0, 0, width, height));
    scale = std::min(1.0, std::sqrt(workPixels / (static_cast<double>(width) * height)));
    cv::Mat reduced;
    if (scale < 1)
        cv::resize(shown, reduced,
            cv::Size(std::max(1, static_cast<int>(std::lround(width * scale))),
                std::max(1, static_cast<int>(std::lround(height * scale)))),
            0, 0, cv::INTER_AREA);
    else
        reduced = shown;
    cv::Mat grey;
    cv::cvtColor(reduced, grey, cv::COLOR_BGRA2GRAY);
    return grey;
}

std::vector<Box> Faces(const cv::Mat& grey, double scale, const std::string& cascadePath)
{
    Cascade& cascade = CascadeAt(cascadePath);
    cv::Mat equalised;
    cv::equalizeHist(grey, equalised);
    const int least = std::max(SmallestFacePixels,
        static_cast<int>(std::lround(SmallestFaceShare * std::min(grey.cols, grey.rows))));
    std::vector<cv::Rect> found;
    {
        const std::lock_guard lock(cascade.Use);
        cascade.Classifier.detectMultiScale(equalised, found, 1.1, 5, 0, cv::Size(least, least));
    }
    std::vector<Box> faces;
    for (const cv::Rect& r : found)
        faces.push_back({r.x / scale, r.y / scale, r.width / scale, r.height / scale});
    return faces;
}

std::vector<Subject> Subjects(const cv::Mat& reduced, double reducedScale)
{
    // The spectral residual looks at a picture 64 pixels across: a small copy
    // loses nothing, and its map is smoothed there so that a subject's edges
    // fill into one region.
    const double shrink = std::min(1.0, static_cast<double>(SaliencyWidth) / std::max(reduced.cols, reduced.rows));
    cv::Mat grey;
    cv::resize(reduced, grey,
        cv::Size(std::max(1, static_cast<int>(std::lround(reduced.cols * shrink))),
            std::max(1, static_cast<int>(std::lround(reduced.rows * shrink)))),
        0, 0, cv::INTER_AREA);
    const double scale = reducedScale * shrink;
    cv::Mat map;
    const auto saliency = cv::saliency::StaticSaliencySpectralResidual::create();
    if (!saliency->computeSaliency(grey, map) || map.empty())
        return {};
    map.convertTo(map, CV_32F);
    cv::patchNaNs(map, 0);
    cv::GaussianBlur(map, map, cv::Size(), SaliencyBlur);
    double peak = 0;
    cv::minMaxLoc(map, nullptr, &peak);
    const double mean = cv::mean(map)[0];
    if (!(peak > 0) || !(peak > SubjectMeanTimes * mean))
        return {};
    cv::Mat mask = map > std::max(SubjectPeakShare * peak, SubjectMeanTimes * mean);
    // A subject's outline (what the residual sees most) closed into one region.
    cv::morphologyEx(mask, mask, cv::MORPH_CLOSE,
        cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(SubjectClosing, SubjectClosing)));
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centres;
    const int count = cv::connectedComponentsWithStats(mask, labels, stats, centres, 8, CV_32S);
    const double pixels = static_cast<double>(grey.cols) * grey.rows;
    std::vector<Subject> subjects;
    for (int i = 1; i < count; ++i) {
        const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
            stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
        const double share = static_cast<double>(box.area()) / pixels;
        // A thin band (the residual's answer to a picture's edge or a
        // gradient) is no subject.
        const bool band = box.width > LongestSubjectAspect * box.height || box.height > LongestSubjectAspect * box.width;
        if (share < SmallestSubjectShare || share > LargestSubjectShare || band)
            continue;
        const double strength = cv::mean(map(box), labels(box) == i)[0] * stats.at<int>(i, cv::CC_STAT_AREA);
        subjects.push_back({{box.x / scale, box.y / scale, box.width / scale, box.height / scale}, strength});
    }
    std::sort(subjects.begin(), subjects.end(), [](const Subject& a, const Subject& b) {
        return std::tuple(-a.Strength, a.Area.Left, a.Area.Top) < std::tuple(-b.Strength, b.Area.Left, b.Area.Top);
    });
    if (subjects.size() > MostSubjects)
        subjects.resize(MostSubjects);
    return subjects;
}

} // namespace

Sightings LookWithOpenCv(const Picture& copy, int width, int height, const SearchOptions& options)
{
    width = std::min(width, copy.Width);
    height = std::min(height, copy.Height);
    Sightings found;
    if (width < 1 || height < 1 || copy.Pixels.size() < static_cast<std::size_t>(copy.Width) * copy.Height)
        return found;
    double scale = 1;
    const cv::Mat grey = ReducedGrey(copy, width, height, options.WorkPixels, scale);
    found.Faces = Faces(grey, scale, options.FaceCascade);
    if (found.Faces.empty())
        found.Subjects = Subjects(grey, scale);
    const auto byPlace = [](const Box& a, const Box& b) {
        return std::tuple(a.Left, a.Top, a.Width, a.Height) < std::tuple(b.Left, b.Top, b.Width, b.Height);
    };
    std::sort(found.Faces.begin(), found.Faces.end(), byPlace);
    std::sort(found.Subjects.begin(), found.Subjects.end(),
        [&](const Subject& a, const Subject& b) { return byPlace(a.Area, b.Area); });
    return found;
}

} // namespace lumivex

extern "C" __attribute__((visibility("default"))) bool lumivex_look_at_picture(const lumivex::Picture* copy, int width, int height,
    const lumivex::SearchOptions* options, lumivex::Sightings* found, std::string* failure)
{
    try {
        *found = lumivex::LookWithOpenCv(*copy, width, height, *options);
        return true;
    } catch (const std::exception& error) {
        *failure = error.what();
        return false;
    }
}
