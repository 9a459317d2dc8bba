// The proposal's figures: how many pasted faces each of Debian's frontal
// face cascades finds on made pictures (recall, false finds, time), the
// views the proposal then plans, and the time a proposal takes for a
// 24-megapixel JPEG, its fitted load included, beside the plain fitted load
// of the same file.
//
// Usage: propose_bench [runs]   (default 5 runs of each timed operation)

#include "BenchFigures.h"
#include "MadePictures.h"
#include "PhotoLike.h"
#include "propose/OpenCvSearch.h"
#include "propose/Proposal.h"
#include "scene/Holder.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace lumivex;
using namespace lumivex::test;

namespace {

// A made picture to build: its label, pixel size, and the face triples that go unchanged to
// WithFaces together with the face photo.
struct Made {
    const char* Name;
    int Width;
    int Height;
    std::vector<std::array<double, 3>> Faces;
};

// Six pictures. Their order also fixes the order of copies and truths, and the views table finds
// each label by that same index.
const Made Pictures[] = {
    {"three faces far apart, 4000x2667", 4000, 2667, {{400, 900, 260}, {1800, 600, 260}, {3300, 1300, 300}}},
    {"a group of two and one alone, 4000x2667", 4000, 2667, {{600, 1000, 280}, {950, 1050, 280}, {3000, 900, 280}}},
    {"one face, portrait 2400x3600", 2400, 3600, {{900, 700, 420}}},
    {"small faces, 6000x4000", 6000, 4000, {{500, 800, 160}, {2500, 1500, 150}, {4200, 900, 170}, {5200, 2600, 140}}},
    {"five faces in a row, 5000x2000", 5000, 2000, {{300, 600, 300}, {1250, 650, 300}, {2200, 600, 300}, {3150, 700, 300}, {4100, 650, 300}}},
    {"a face near the corner, 4000x3000", 4000, 3000, {{60, 50, 300}}},
};

// One recall row per cascade file. The row is labelled with the text after the last '/' in the
// path.
const char* const Cascades[] = {
    "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml",
    "/usr/share/opencv4/haarcascades/haarcascade_frontalface_alt.xml",
    "/usr/share/opencv4/haarcascades/haarcascade_frontalface_alt2.xml",
    "/usr/share/opencv4/lbpcascades/lbpcascade_frontalface_improved.xml",
};

// Processor time used so far by every thread of the process, as seconds. For example, 2 s and
// 500000000 ns give 2.5.
double ProcessorSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Wall time; `processor` gets the processor time of all the process's threads.
double Seconds(const std::function<void()>& work, double* processor = nullptr)
{
    // The processor reading comes first and the wall reading after it, so both spans enclose
    // work(). With several busy threads, the processor span can exceed the wall span.
    const double startProcessor = ProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    if (processor)
        *processor = ProcessorSeconds() - startProcessor;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string LoadAverage()
{
    // If the file cannot be opened, the three strings stay empty and the result is just two
    // spaces.
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// A found face matches a pasted one when each holds the other's centre.
bool Matches(const Box& found, const Box& pasted)
{
    // The bounds are inclusive, so a centre lying exactly on an edge still counts as held.
    const auto holds = [](const Box& b, double x, double y) {
        return x >= b.Left && x <= b.Right() && y >= b.Top && y <= b.Bottom();
    };
    // Requiring both directions rejects oversized finds. A find spanning x 0–1000 holds a face
    // centred at 200, but that face's box, spanning 100–300, does not hold the find's centre at
    // 500.
    return holds(found, pasted.CentreX(), pasted.CentreY()) && holds(pasted, found.CentreX(), found.CentreY());
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    // A non-numeric or non-positive argument makes atoi give 0 or less, so max raises it to 1 run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // This is set before any search or proposal below runs.
    UsePictureSearch(LookWithOpenCv);
    QImage photo;
    // This photo is the source of every pasted face, so without it nothing can be built and the
    // program exits with 1.
    if (!photo.load(QStringLiteral(LUMIVEX_FACE_PICTURE))) {
        std::fprintf(stderr, "cannot read the face photo\n");
        return 1;
    }
    QTemporaryDir dir;
    std::printf("load average at start: %s (the machine is shared)\n\n", LoadAverage().c_str());

    // Recall per cascade on the fitted holder copies.
    std::vector<PictureHandle> copies;
    std::vector<std::vector<Box>> truths;
    for (const Made& made : Pictures) {
        const MadePicture picture = WithFaces(made.Width, made.Height, photo, made.Faces);
        // Each picture overwrites the same file. That is harmless, because the file is decoded
        // right after it is saved.
        const QString path = dir.filePath(QStringLiteral("made.jpg"));
        picture.Image.save(path, "JPEG", 92);
        copies.push_back(DecodeHolderPicture(path.toStdString(), LargePicture::ShowWhole));
        std::vector<Box> truth;
        // Pasted boxes are scaled into the fitted copy's pixels, because the search looks at the
        // copy. A scale of 0.5 maps Left 400 and Width 260 to 200 and 130.
        for (const Box& f : picture.Faces)
            truth.push_back({f.Left * copies.back()->ScaleX(), f.Top * copies.back()->ScaleY(),
                f.Width * copies.back()->ScaleX(), f.Height * copies.back()->ScaleY()});
        truths.push_back(truth);
    }
    std::printf("| Cascade | Faces found / pasted | False finds | Search time per picture (median) |\n|---|---|---|---|\n");
    for (const char* cascade : Cascades) {
        SearchOptions options;
        options.FaceCascade = cascade;
        options.Network = false;
        int found = 0;
        int pasted = 0;
        int wrong = 0;
        std::vector<double> times;
        for (std::size_t i = 0; i < copies.size(); ++i) {
            const Picture& copy = *copies[i];
            Sightings seen;
            // Only the search itself is timed, at the copy's own size.
            times.push_back(Seconds([&] { seen = LookAtPicture(copy, copy.Width, copy.Height, options); }));
            // A pasted face counts as found if any find matches it, so two finds on one face count
            // once. A find counts as wrong only if it matches no pasted face.
            for (const Box& truth : truths[i]) {
                ++pasted;
                found += std::any_of(seen.Faces.begin(), seen.Faces.end(), [&](const Box& f) { return Matches(f, truth); });
            }
            for (const Box& f : seen.Faces)
                wrong += std::none_of(truths[i].begin(), truths[i].end(), [&](const Box& t) { return Matches(f, t); });
        }
        // The median is taken in seconds and shown in milliseconds.
        std::printf("| %s | %d / %d | %d | %.0f ms |\n", std::strrchr(cascade, '/') + 1, found, pasted, wrong,
            bench::Median(times) * 1000);
    }

    // The views the proposal plans (the default cascade), in holder pixels.
    std::printf("\n| Picture | Faces found | Views (width x height in holder pixels, zoom) | Pan |\n|---|---|---|---|\n");
    for (std::size_t i = 0; i < copies.size(); ++i) {
        SearchOptions network;
        network.FaceModel = LUMIVEX_FACE_MODEL;
        // The frame is 576 x 432, so a view's size in holder pixels is the frame divided by its
        // zoom. Zoom 2 gives 288x216.
        const Proposal proposal = ProposePath(*copies[i], 576, 432, 12000, network);
        std::string views;
        for (const PlannedView& view : proposal.Plan.Views)
            views += (views.empty() ? "" : ", ") + bench::Format("%.0f", 576 / view.Shown.Zoom) + "x"
                + bench::Format("%.0f", 432 / view.Shown.Zoom) + " @" + bench::Format("%.2f", view.Shown.Zoom);
        // The path duration is printed in seconds, so 4500 ms shows as 4.50 s.
        std::printf("| %s | %zu | %s | %.2f s |\n", Pictures[i].Name, proposal.Found.Faces.size(), views.c_str(),
            static_cast<double>(proposal.Path.DurationMs) / 1000);
    }

    // A 24-megapixel JPEG: the fitted load alone, and the load with the proposal.
    const QString big = dir.filePath(QStringLiteral("24mp.jpg"));
    {
        // 6000 x 4000 is 24,000,000 pixels. The image is dropped once it is saved, so each timed
        // run starts from the file.
        MadePicture picture {bench::PhotoLike(6000, 4000), {}};
        PasteFace(picture, photo, 800, 1200, 400);
        PasteFace(picture, photo, 2800, 900, 380);
        PasteFace(picture, photo, 4800, 1600, 420);
        picture.Image.save(big, "JPEG", 90);
    }
    std::vector<double> loads;
    std::vector<double> proposals;
    std::vector<double> loadCpu;
    std::vector<double> proposalCpu;
    std::size_t faces = 0;
    // Each run times a bare load and then a load plus proposal, each with its own decode. The
    // proposal's share is the difference of the two medians, which can come out negative when
    // noise outweighs it.
    for (int run = 0; run < runs; ++run) {
        double cpu = 0;
        loads.push_back(Seconds([&] { DecodeHolderPicture(big.toStdString(), LargePicture::ShowWhole); }, &cpu));
        loadCpu.push_back(cpu);
        proposals.push_back(Seconds(
            [&] {
                const PictureHandle copy = DecodeHolderPicture(big.toStdString(), LargePicture::ShowWhole);
                SearchOptions network;
                network.FaceModel = LUMIVEX_FACE_MODEL;
                // This is overwritten every run, so the printed count comes from the last run.
                faces = ProposePath(*copy, 576, 432, 12000, network, big.toStdString()).Found.Faces.size();
            },
            &cpu));
        proposalCpu.push_back(cpu);
    }
    const double load = bench::Median(loads);
    const double proposal = bench::Median(proposals);
    std::printf("\n24-megapixel JPEG (6000x4000, 3 faces; %zu found), median of %d runs (wall; processor time of all threads):\n",
        faces, runs);
    std::printf("  fitted load alone:            %.0f ms (%.0f ms)\n", load * 1000, bench::Median(loadCpu) * 1000);
    std::printf("  fitted load and proposal:     %.0f ms (%.0f ms); the proposal itself %.0f ms\n", proposal * 1000,
        bench::Median(proposalCpu) * 1000, (proposal - load) * 1000);
    std::printf("load average at end: %s\n", LoadAverage().c_str());
    // The check passes when the median load plus proposal takes at most one second. For example,
    // 0.85 s passes and is shown as 850 ms.
    bench::SummaryLine("proposal of a 24 MP JPEG, its fitted load included", bench::Format("%.0f ms", proposal * 1000),
        "<= 1000 ms", proposal <= 1.0);
    return 0;
}
