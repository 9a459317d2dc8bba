#include "render/VideoDrawing.h"

#include "render/ExportLog.h"

#include "base/Failure.h"
#include "base/Machine.h"
#include "scene/LevelResampler.h"

#include <filesystem>

namespace lumivex {

namespace {

// The file at the picture's path must still be the one the holder's copy was
// loaded from, or the video would show other pixels than playback: the same
// identity (see FileIdentity), or, for a picture not read from a file, the
// same size.
void CheckLoadedFile(const Picture& held, const FileIdentity& file, int width, int height, const std::string& path)
{
    if (held.FullWidth != width || held.FullHeight != height || (held.Source.Known() && !(held.Source == file))) {
        qCInfo(ExportLog) << "the picture file" << path.c_str() << "changed since it was loaded";
        throw Failure(FailureKind::Changed, "the picture file changed since it was loaded");
    }
}

// Decodes a region of the picture file the holder's copy was loaded from.
PictureHandle DecodeFrom(const DrawingInput& input, PixelRect region, QSize size)
{
    PictureHandle pixels;
    try {
        pixels = DecodeRegion(input.PicturePath, region, size.width(), size.height());
    } catch (const Failure& failure) {
        // Asked to stop between the decode's rows (DecodeStopScope): no fault.
        if (failure.Kind() != FailureKind::Stopped)
            qCInfo(ExportLog) << "cannot decode" << input.PicturePath.c_str() << ":" << failure.what();
        throw;
    }
    // Once more on the file just decoded, whose identity was read when it
    // was opened: it may have been replaced since it was first checked.
    CheckLoadedFile(
        *input.Scene.HolderPicture, pixels->Source, pixels->FullWidth, pixels->FullHeight, input.PicturePath);
    return pixels;
}

} // namespace

PictureFacts LoadedFileFacts(const DrawingInput& input)
{
    const std::string& path = input.PicturePath;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw Failure(PictureRefusal::NotFound, "no picture file at its path");
    PictureFacts facts;
    try {
        facts = ReadPictureFacts(path);
    } catch (const Failure& failure) {
        // Asked to stop while the header was scanned (DecodeStopScope): no fault.
        if (failure.Kind() != FailureKind::Stopped)
            qCInfo(ExportLog) << "cannot read" << path.c_str() << ":" << failure.what();
        throw;
    }
    CheckLoadedFile(*input.Scene.HolderPicture, facts.Identity, facts.UprightWidth, facts.UprightHeight, path);
    return facts;
}

FrameScene SceneWithLevels(const DrawingInput& input, const LevelPlan& plan)
{
    FrameScene scene = input.Scene;
    auto file = std::make_shared<FilePixels>();
    for (const LevelRegion& level : plan.Levels) {
        if (level.Region.Width <= 0) {
            file->Levels.emplace_back();
            continue;
        }
        PictureHandle pixels = DecodeFrom(input, level.Region, level.Read);
        if (level.Read != level.Decoded)
            pixels = Resized(*pixels, level.Decoded.width(), level.Decoded.height());
        file->Levels.push_back(MakeFileLevel(std::move(pixels), level.Region));
    }
    scene.FileSource = std::move(file);
    return scene;
}

FrameScene SceneWithRegion(const DrawingInput& input, const SourcePlan& plan)
{
    FrameScene scene = input.Scene;
    PictureHandle pixels;
    if (plan.Region.Width > 0 && plan.Region.Height > 0)
        pixels = DecodeFrom(input, plan.Region, plan.Decoded);
    scene.FileSource = MakeFilePixels(std::move(pixels), plan.Region);
    return scene;
}

int DrawingThreads()
{
    return MachineCores();
}

} // namespace lumivex
