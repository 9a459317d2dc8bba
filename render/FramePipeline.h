#pragma once

// Frames drawn on worker threads ahead of the writer, so that the encoder
// never waits for a frame: each worker draws with its own copy of the
// renderer into one of a fixed number of frame buffers, and the caller takes
// the frames strictly in order. The buffers bound the memory: a worker
// starts frame f only once the caller is done with frame f - Slots.

#include "render/FrameRenderer.h"

#include <QImage>

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lumivex {

class FramePipeline {
public:
    // Buffers for `workers` threads: one each being drawn and two ready.
    static int SlotsFor(int workers) { return workers + 2; }

    FramePipeline(const FrameRenderer& renderer, std::function<View(std::int64_t)> placeOf,
        std::int64_t frames, int workers);
    // Stops the workers after the frame each is drawing and waits for them.
    ~FramePipeline();
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // The next frame in order, valid until the next call; rethrows what
    // stopped a worker on that frame.
    const QImage& Next();

private:
    struct Slot {
        QImage Image;
        std::int64_t Frame = -1; // the frame the image holds, once drawn
        std::exception_ptr Failure;
    };
    void Work(FrameRenderer renderer);

    std::function<View(std::int64_t)> placeOf_;
    std::int64_t frames_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t nextToDraw_ = 0;
    std::int64_t nextToTake_ = 0;
    std::int64_t released_ = 0; // frames the caller is done with: all before the one it holds
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

} // namespace lumivex
