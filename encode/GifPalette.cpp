/*
 * Builds the colours of a GIF with two FFmpeg filter graphs. The first graph feeds every sample
 * frame through palettegen and keeps the single palette frame it gives at the end of its input;
 * that graph is then freed. The second graph is kept for the writer's life: it takes that palette
 * once on one buffer source and each frame to map on another, and paletteuse gives PAL8 frames to
 * a sink. Map and Finish push frames in and hand whatever the sink has ready to the caller, so
 * Finish must come after the last Map.
 */
#include "encode/GifPalette.h"

#include "encode/ExportProblem.h"
#include "encode/LibraryMessages.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
}

#include <cerrno>
#include <cstdio>
#include <memory>

namespace lumivex {

namespace {

// Every pixel of the samples counts alike, and colours are mapped with
// Sierra's two-row error diffusion, as the ffmpeg program does by default.
constexpr const char* PaletteFilter = "palettegen=stats_mode=full:max_colors=256";
// The labels must match the names BuildMapping gives its two buffer sources, because Connect links
// sources by their filter names.
constexpr const char* MappingFilter = "[frames][palette]paletteuse=dither=sierra2_4a";

struct GraphDeleter {
    void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};
using Graph = std::unique_ptr<AVFilterGraph, GraphDeleter>;

struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;

struct InOutDeleter {
    void operator()(AVFilterInOut* list) const { avfilter_inout_free(&list); }
};

// A buffer source for frames of `size` in `format`, named `name`.
AVFilterContext* Source(AVFilterGraph& graph, const char* name, QSize size, AVPixelFormat format)
{
    // The pixel format goes in as its enum number, and the time base is in hundredths of a second.
    char args[128];
    std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/100:pixel_aspect=1/1", size.width(),
        size.height(), static_cast<int>(format));
    AVFilterContext* source = nullptr;
    const int error
        = avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), name, args, nullptr, &graph);
    // Any failure gives null, which callers report as ENOMEM whatever the real cause.
    return error < 0 ? nullptr : source;
}

AVFilterContext* Sink(AVFilterGraph& graph)
{
    AVFilterContext* sink = nullptr;
    const int error
        = avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, &graph);
    return error < 0 ? nullptr : sink;
}

// Joins the sources (by their names in `description`) and the sink with the
// filters of `description`, and configures the graph.
int Connect(
    AVFilterGraph& graph, const char* description, const std::vector<AVFilterContext*>& sources, AVFilterContext& sink)
{
    AVFilterInOut* outputs = nullptr;
    // The list is built from the back, so it ends in the same order as `sources`.
    for (auto it = sources.rbegin(); it != sources.rend(); ++it) {
        AVFilterInOut* each = avfilter_inout_alloc();
        if (!each) {
            avfilter_inout_free(&outputs);
            return AVERROR(ENOMEM);
        }
        each->name = av_strdup((*it)->name);
        each->filter_ctx = *it;
        each->pad_idx = 0;
        each->next = outputs;
        outputs = each;
    }
    AVFilterInOut* inputs = avfilter_inout_alloc();
    if (!inputs) {
        avfilter_inout_free(&outputs);
        return AVERROR(ENOMEM);
    }
    inputs->name = av_strdup("out");
    inputs->filter_ctx = &sink;
    inputs->pad_idx = 0;
    inputs->next = nullptr;
    // A description without labels takes the one source and gives the sink.
    int error = avfilter_graph_parse_ptr(&graph, description, &inputs, &outputs, nullptr);
    // Parsing may leave some entries unlinked, so what remains of both lists is freed here on
    // success and on failure.
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (error >= 0)
        error = avfilter_graph_config(&graph, nullptr);
    return error;
}

// An RGB32 QImage as a frame of its own.
Frame FrameOf(const QImage& image, long long pts, int* error)
{
    // ARGB32 has the same 32-bit word layout, so it is used without conversion.
    const QImage rgb = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
        ? image
        : image.convertToFormat(QImage::Format_RGB32);
    Frame frame(av_frame_alloc());
    if (!frame) {
        *error = AVERROR(ENOMEM);
        return nullptr;
    }
    // QImage's RGB32 is a native 32-bit 0xffRRGGBB word per pixel.
    frame->format = AV_PIX_FMT_RGB32;
    frame->width = rgb.width();
    frame->height = rgb.height();
    frame->pts = pts;
    if ((*error = av_frame_get_buffer(frame.get(), 0)) < 0)
        return nullptr;
    // The frame's own line size can differ from QImage's padded bytesPerLine, so rows are copied
    // one by one at width * 4 bytes each.
    av_image_copy_plane(frame->data[0], frame->linesize[0], rgb.constBits(), static_cast<int>(rgb.bytesPerLine()),
        rgb.width() * 4, rgb.height());
    return frame;
}

} // namespace

GifPalette::GifPalette(const std::string& path, QSize size, const std::vector<QImage>& samples)
    : path_(path)
    , size_(size)
{
    // This sets FFmpeg's log level for the whole process, not only for this palette.
    av_log_set_level(AV_LOG_QUIET);
    int error = 0;

    // The palette: palettegen over the samples gives one 16 x 16 frame of
    // colours when its input ends.
    Frame palette(av_frame_alloc());
    {
        Graph graph(avfilter_graph_alloc());
        // Without a graph, both contexts stay null and the check below throws before the graph is
        // dereferenced.
        AVFilterContext* source = graph ? Source(*graph, "in", size, AV_PIX_FMT_RGB32) : nullptr;
        AVFilterContext* sink = graph ? Sink(*graph) : nullptr;
        if (!palette || !source || !sink)
            Fail(AVERROR(ENOMEM));
        if ((error = Connect(*graph, PaletteFilter, {source}, *sink)) < 0)
            Fail(error);
        long long pts = 0;
        for (const QImage& sample : samples) {
            Frame frame = FrameOf(sample, pts++, &error);
            if (!frame || (error = av_buffersrc_add_frame(source, frame.get())) < 0)
                Fail(error);
        }
        // The end of input is what makes palettegen emit its palette; before it, the sink has
        // nothing.
        if ((error = av_buffersrc_add_frame(source, nullptr)) < 0)
            Fail(error);
        // The palette frame outlives this block, while the graph that made it is freed when the
        // block closes.
        if ((error = av_buffersink_get_frame(sink, palette.get())) < 0)
            Fail(error);
    }

    // The mapping: paletteuse takes the frames and, once, the palette, which
    // then holds for every frame.
    try {
        BuildMapping(*palette);
    } catch (...) {
        av_frame_free(&out_);
        avfilter_graph_free(&graph_);
        throw;
    }
}

void GifPalette::BuildMapping(AVFrame& palette)
{
    int error = 0;
    graph_ = avfilter_graph_alloc();
    if (!graph_)
        Fail(AVERROR(ENOMEM));
    frames_ = Source(*graph_, "frames", size_, AV_PIX_FMT_RGB32);
    AVFilterContext* colours
        = Source(*graph_, "palette", QSize(palette.width, palette.height), static_cast<AVPixelFormat>(palette.format));
    mapped_ = Sink(*graph_);
    out_ = av_frame_alloc();
    if (!frames_ || !colours || !mapped_ || !out_)
        Fail(AVERROR(ENOMEM));
    if ((error = Connect(*graph_, MappingFilter, {frames_, colours}, *mapped_)) < 0)
        Fail(error);
    palette.pts = 0;
    // Ending the palette input right after its one frame lets paletteuse keep that palette for
    // every later frame.
    if ((error = av_buffersrc_add_frame(colours, &palette)) < 0
        || (error = av_buffersrc_add_frame(colours, nullptr)) < 0)
        Fail(error);
}

// Freeing the graph also frees the filter contexts in `frames_` and `mapped_`.
GifPalette::~GifPalette()
{
    av_frame_free(&out_);
    avfilter_graph_free(&graph_);
}

// `next_` gives the frames increasing timestamps. One call may hand `out` no frame or several.
void GifPalette::Map(const QImage& frame, const Output& out)
{
    int error = 0;
    Frame in = FrameOf(frame, next_++, &error);
    if (!in || (error = av_buffersrc_add_frame(frames_, in.get())) < 0)
        Fail(error);
    Drain(out);
}

void GifPalette::Finish(const Output& out)
{
    if (const int error = av_buffersrc_add_frame(frames_, nullptr); error < 0)
        Fail(error);
    Drain(out);
}

// EAGAIN means the filters need more input, and EOF comes only after Finish, so both end the loop
// without error.
void GifPalette::Drain(const Output& out)
{
    for (;;) {
        const int error = av_buffersink_get_frame(mapped_, out_);
        if (error == AVERROR(EAGAIN) || error == AVERROR_EOF)
            return;
        if (error < 0)
            Fail(error);
        out(*out_);
        // `out_` is reused for every frame, so `out` must not keep references to its data past the
        // call.
        av_frame_unref(out_);
    }
}

void GifPalette::Fail(int error) const
{
    throw FailureOf({ExportProblem::Kind::EncoderFailed, path_, "GIF palette: " + LibavText(error), {}});
}

} // namespace lumivex
