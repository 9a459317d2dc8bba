#include "propose/OpenCvSearch.h"

#include "base/Failure.h"

#include <opencv2/core/utils/logger.hpp>
#include <opencv2/dnn.hpp>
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

// The cascade's smallest face, as a share of the reduced copy's shorter side.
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

// The face network looks at squares of NetSide pixels and finds faces from
// about 10 of its pixels up; faces larger than about a quarter of its square
// it sometimes invents. So the copy is looked at in a pyramid of layers
// NetLayerStep apart, the finest one making the smallest face wanted
// NetFinest pixels, each layer keeping the faces between NetSmallest and
// NetLargest of its pixels (the last layer, the whole copy in one square,
// all from NetSmallest up). Squares overlap by NetLargest, so that every
// face kept lies whole in one of them.
constexpr int NetSide = 256;
constexpr double NetFinest = 10;
constexpr double NetSmallest = 10;
constexpr double NetLargest = 40;
constexpr double NetLayerStep = 2;
constexpr double NetLeastScore = 0.6;
// Two finds overlapping by this share of their union are one face.
constexpr double SameFaceOverlap = 0.3;
// A square this even (grey levels' standard deviation) holds no face.
constexpr double PlainSquare = 4;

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
        bool read = false;
        if (std::filesystem::is_regular_file(path, error)) {
            // A damaged file makes OpenCV's parser throw its own text: the
            // refusal says it in the program's words instead.
            try {
                read = cascade->Classifier.load(path) && !cascade->Classifier.empty();
            } catch (const cv::Exception&) {
                read = false;
            }
        }
        if (!read)
            throw Failure(FailureKind::Refused,
                "no face detector: " + path + " cannot be read (Debian's package opencv-data installs it)");
        slot = std::move(cascade);
    }
    return *slot;
}

// The face network, read once per file and shared; it runs one square at a time.
struct FaceNet {
    std::mutex Use;
    cv::dnn::Net Net;
    std::vector<std::string> Outputs;
};

// The network at `path`, or null when the file is missing or no network
// (then `why` says so).
FaceNet* FaceNetAt(const std::string& path, std::string& why)
{
    // OpenCV's own log lines (a network it cannot read) never reach the
    // program's standard error: the refusal says why in its own words.
    static const bool silent = [] {
        cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
        return true;
    }();
    (void)silent;
    static std::mutex guard;
    static std::map<std::string, std::unique_ptr<FaceNet>> nets;
    static std::map<std::string, std::string> refused;
    const std::lock_guard lock(guard);
    if (const auto known = refused.find(path); known != refused.end()) {
        why = known->second;
        return nullptr;
    }
    auto& slot = nets[path];
    if (!slot) {
        std::error_code error;
        if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
            why = "the face network " + (path.empty() ? std::string(FaceModelName) : path) + " is missing";
        } else {
            try {
                auto net = std::make_unique<FaceNet>();
                net->Net = cv::dnn::readNetFromONNX(path);
                net->Outputs = net->Net.getUnconnectedOutLayersNames();
                if (net->Net.empty() || net->Outputs.size() != 4)
                    why = path + " is no face network";
                else
                    slot = std::move(net);
            } catch (const cv::Exception&) {
                why = path + " cannot be read as a face network";
            }
        }
        if (!slot) {
            nets.erase(path);
            refused[path] = why;
            return nullptr;
        }
    }
    return slot.get();
}

void StopIfAsked(const SearchOptions& options)
{
    if (options.Stop && options.Stop())
        throw Failure(FailureKind::Stopped, "the search was asked to stop");
}

struct Find {
    Box Area;
    double Score = 0;
};

double Overlap(const Box& a, const Box& b)
{
    const double w = std::min(a.Right(), b.Right()) - std::max(a.Left, b.Left);
    const double h = std::min(a.Bottom(), b.Bottom()) - std::max(a.Top, b.Top);
    if (w <= 0 || h <= 0)
        return 0;
    const double inner = w * h;
    return inner / (a.Width * a.Height + b.Width * b.Height - inner);
}

// Two finds are one face when they overlap enough or when the centre of
// either lies in the other (the same face seen at two layers of the
// pyramid, one box much larger than the other).
bool SameFace(const Box& a, const Box& b)
{
    const auto holds = [](const Box& box, double x, double y) {
        return x >= box.Left && x <= box.Right() && y >= box.Top && y <= box.Bottom();
    };
    return Overlap(a, b) >= SameFaceOverlap || holds(a, b.CentreX(), b.CentreY()) || holds(b, a.CentreX(), a.CentreY());
}

// Finds of one face blended into one, weighted by their scores; the best
// first, each taking the finds that overlap it.
std::vector<Find> Blended(std::vector<Find> finds)
{
    std::sort(finds.begin(), finds.end(), [](const Find& a, const Find& b) {
        return std::tuple(-a.Score, a.Area.Left, a.Area.Top) < std::tuple(-b.Score, b.Area.Left, b.Area.Top);
    });
    std::vector<bool> taken(finds.size(), false);
    std::vector<Find> faces;
    for (std::size_t i = 0; i < finds.size(); ++i) {
        if (taken[i])
            continue;
        double weight = 0;
        Box sum {0, 0, 0, 0};
        for (std::size_t j = i; j < finds.size(); ++j) {
            if (taken[j] || (j != i && !SameFace(finds[i].Area, finds[j].Area)))
                continue;
            taken[j] = true;
            const double s = finds[j].Score;
            weight += s;
            sum.Left += finds[j].Area.Left * s;
            sum.Top += finds[j].Area.Top * s;
            sum.Width += finds[j].Area.Width * s;
            sum.Height += finds[j].Area.Height * s;
        }
        faces.push_back({{sum.Left / weight, sum.Top / weight, sum.Width / weight, sum.Height / weight}, finds[i].Score});
    }
    return faces;
}

// The network's finds in one square of NetSide pixels (RGB, 8 bits), in its
// pixels, of the sizes between `smallest` and `largest`.
void LookAtSquare(FaceNet& net, const cv::Mat& square, double smallest, double largest, double left, double top,
    double scale, std::vector<Find>& finds)
{
    cv::Mat input;
    square.convertTo(input, CV_32FC3, 1 / 127.5, -1);
    const int shape[] = {1, NetSide, NetSide, 3}; // one picture, rows, columns, channels
    const cv::Mat blob(4, shape, CV_32F, input.data);
    std::vector<cv::Mat> outputs;
    {
        const std::lock_guard lock(net.Use);
        net.Net.setInput(blob);
        net.Net.forward(outputs, net.Outputs);
    }
    // Two layers of anchors: 16 x 16 cells of 2, then 8 x 8 cells of 6; for
    // each a score and 16 numbers, of which the first four are the box's
    // centre (from the cell's centre) and size, in the square's pixels.
    struct Layer {
        int Cells;
        int Anchors;
        const cv::Mat* Scores = nullptr;
        const cv::Mat* Boxes = nullptr;
    };
    Layer layers[] = {{16, 2}, {8, 6}};
    for (const cv::Mat& output : outputs) {
        const std::size_t count = output.total();
        for (Layer& layer : layers) {
            const auto anchors = static_cast<std::size_t>(layer.Cells * layer.Cells * layer.Anchors);
            if (count == anchors)
                layer.Scores = &output;
            else if (count == anchors * 16)
                layer.Boxes = &output;
        }
    }
    for (const Layer& layer : layers) {
        if (!layer.Scores || !layer.Boxes)
            throw Failure(FailureKind::Refused, "the face network gives outputs of other sizes than expected");
        const auto* scores = reinterpret_cast<const float*>(layer.Scores->data);
        const auto* boxes = reinterpret_cast<const float*>(layer.Boxes->data);
        int at = 0;
        for (int y = 0; y < layer.Cells; ++y)
            for (int x = 0; x < layer.Cells; ++x)
                for (int a = 0; a < layer.Anchors; ++a, ++at) {
                    const double score = 1 / (1 + std::exp(-static_cast<double>(scores[at])));
                    if (!(score >= NetLeastScore))
                        continue;
                    const float* box = boxes + static_cast<std::ptrdiff_t>(at) * 16;
                    const double side = NetSide / static_cast<double>(layer.Cells);
                    const double cx = (x + 0.5) * side + box[0];
                    const double cy = (y + 0.5) * side + box[1];
                    const double w = box[2];
                    const double h = box[3];
                    if (!(w >= smallest && h >= smallest && std::max(w, h) <= largest))
                        continue;
                    finds.push_back({{(left + cx - w / 2) / scale, (top + cy - h / 2) / scale, w / scale, h / scale}, score});
                }
    }
}

// Faces found by the network on a pyramid of the copy (RGB): the copy at
// the scale that makes options.SmallestFace NetFinest pixels (or itself),
// then copies NetLayerStep times smaller until one fits one square.
std::vector<Box> NetFaces(FaceNet& net, const cv::Mat& rgb, const SearchOptions& options)
{
    std::vector<Find> finds;
    cv::Mat grey;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    const double finest = options.SmallestFace > 0 ? std::min(1.0, NetFinest / options.SmallestFace) : 1.0;
    for (double scale = finest;; scale /= NetLayerStep) {
        cv::Mat layer = rgb;
        cv::Mat layerGrey = grey;
        if (scale < 1) {
            const cv::Size size(std::max(1, static_cast<int>(std::lround(rgb.cols * scale))),
                std::max(1, static_cast<int>(std::lround(rgb.rows * scale))));
            cv::resize(rgb, layer, size, 0, 0, cv::INTER_AREA);
            cv::resize(grey, layerGrey, size, 0, 0, cv::INTER_AREA);
        }
        const bool last = layer.cols <= NetSide && layer.rows <= NetSide;
        const int step = NetSide - static_cast<int>(NetLargest);
        for (int top = 0;; top += step) {
            for (int left = 0;; left += step) {
                StopIfAsked(options);
                const cv::Rect part(left, top, std::min(NetSide, layer.cols - left), std::min(NetSide, layer.rows - top));
                cv::Scalar mean;
                cv::Scalar deviation;
                cv::meanStdDev(layerGrey(part), mean, deviation);
                if (deviation[0] >= PlainSquare) {
                    // A part smaller than the square is padded with black.
                    cv::Mat square(NetSide, NetSide, CV_8UC3, cv::Scalar(0, 0, 0));
                    layer(part).copyTo(square(cv::Rect(0, 0, part.width, part.height)));
                    LookAtSquare(net, square, NetSmallest, last ? NetSide : NetLargest, left, top, scale, finds);
                }
                if (left + NetSide >= layer.cols)
                    break;
            }
            if (top + NetSide >= layer.rows)
                break;
        }
        if (last)
            break;
    }
    std::vector<Box> faces;
    for (const Find& face : Blended(std::move(finds)))
        faces.push_back(face.Area);
    return faces;
}

// The copy's pixels (0xAARRGGBB, premultiplied; blue first in memory) as RGB.
cv::Mat RgbOf(const Picture& copy, int width, int height)
{
    const cv::Mat bgra(copy.Height, copy.Width, CV_8UC4, const_cast<std::uint32_t*>(copy.Pixels.data()));
    cv::Mat rgb;
    cv::cvtColor(bgra(cv::Rect(0, 0, width, height)), rgb, cv::COLOR_BGRA2RGB);
    return rgb;
}

// The copy (RGB) as grey, reduced to about `workPixels`.
cv::Mat ReducedGrey(const cv::Mat& rgb, double workPixels, double& scale)
{
    scale = std::min(1.0, std::sqrt(workPixels / (static_cast<double>(rgb.cols) * rgb.rows)));
    cv::Mat reduced;
    if (scale < 1)
        cv::resize(rgb, reduced,
            cv::Size(std::max(1, static_cast<int>(std::lround(rgb.cols * scale))),
                std::max(1, static_cast<int>(std::lround(rgb.rows * scale)))),
            0, 0, cv::INTER_AREA);
    else
        reduced = rgb;
    cv::Mat grey;
    cv::cvtColor(reduced, grey, cv::COLOR_RGB2GRAY);
    return grey;
}

std::vector<Box> CascadeFaces(const cv::Mat& grey, double scale, const std::string& cascadePath)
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
    // A picture without contrast (black, fully transparent, one colour) has
    // no subject: its residual is only noise.
    cv::Scalar mean;
    cv::Scalar deviation;
    cv::meanStdDev(grey, mean, deviation);
    if (deviation[0] < PlainSquare)
        return {};
    cv::Mat map;
    const auto saliency = cv::saliency::StaticSaliencySpectralResidual::create();
    if (!saliency->computeSaliency(grey, map) || map.empty())
        return {};
    map.convertTo(map, CV_32F);
    cv::patchNaNs(map, 0);
    cv::GaussianBlur(map, map, cv::Size(), SaliencyBlur);
    double peak = 0;
    cv::minMaxLoc(map, nullptr, &peak);
    const double average = cv::mean(map)[0];
    if (!(peak > 0) || !(peak > SubjectMeanTimes * average))
        return {};
    cv::Mat mask = map > std::max(SubjectPeakShare * peak, SubjectMeanTimes * average);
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
    const cv::Mat rgb = RgbOf(copy, width, height);
    double scale = 1;
    const cv::Mat grey = ReducedGrey(rgb, options.WorkPixels, scale);
    std::string why;
    if (FaceNet* net = options.Faces && options.Network ? FaceNetAt(options.FaceModel, why) : nullptr) {
        found.Faces = NetFaces(*net, rgb, options);
        found.Finder = FaceFinder::Network;
    } else if (options.Faces) {
        found.Faces = CascadeFaces(grey, scale, options.FaceCascade);
        found.Finder = FaceFinder::Cascade;
        if (options.Network)
            found.Note = why + ": faces are found by the older cascade, which misses more of them";
    }
    StopIfAsked(options);
    if (options.Subjects)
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
