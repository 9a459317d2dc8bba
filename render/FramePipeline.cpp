/*
 * Draws frames ahead of the caller on worker threads. Workers claim frame numbers from nextToDraw_
 * under one mutex and draw each into slot frame % slot count. Next hands the frames out in order,
 * and each call releases the frame handed out before it. A single condition variable carries every
 * change: a slot drawn, a frame released, a stop. A worker's failure is kept in its slot and
 * rethrown by Next when that frame comes due.
 */
#include "render/FramePipeline.h"

#include <algorithm>

namespace lumivex {

FramePipeline::FramePipeline(const FrameRenderer& renderer, std::function<View(std::int64_t)> placeOf,
    std::int64_t frames, int workers)
    : placeOf_(std::move(placeOf))
    , frames_(frames)
    , slots_(static_cast<std::size_t>(SlotsFor(std::max(1, workers))))
{
    for (Slot& slot : slots_)
        slot.Image = QImage(renderer.Size(), QImage::Format_RGB32);
    try {
        for (int i = 0; i < std::max(1, workers); ++i)
            workers_.emplace_back(&FramePipeline::Work, this, renderer);
    } catch (...) {
        // No thread to be had: the ones started stop before the failure goes on.
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread& worker : workers_)
            worker.join();
        throw;
    }
}

FramePipeline::~FramePipeline()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

void FramePipeline::Work(FrameRenderer renderer)
{
    const auto slotCount = static_cast<std::int64_t>(slots_.size());
    std::unique_lock lock(mutex_);
    for (;;) {
        // A worker may start frame f only while f < released_ + slots, so it never overwrites a
        // slot whose frame the caller holds or has yet to take. With 4 slots and released_ 3,
        // frames up to 6 may start; frame 6 reuses the slot of frame 2.
        changed_.wait(lock, [&] { return stopping_ || nextToDraw_ >= frames_ || nextToDraw_ < released_ + slotCount; });
        if (stopping_ || nextToDraw_ >= frames_)
            return;
        const std::int64_t frame = nextToDraw_++;
        Slot& slot = slots_[static_cast<std::size_t>(frame % slotCount)];
        // Drawing runs unlocked so workers draw in parallel; the slot stays this worker's alone
        // until it sets Frame.
        lock.unlock();
        std::exception_ptr failure;
        try {
            renderer.RenderInto(placeOf_(frame), slot.Image);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        slot.Frame = frame;
        slot.Failure = failure;
        changed_.notify_all();
        // A failed frame ends this worker's part: the caller stops at it.
        if (failure)
            return;
    }
}

const QImage& FramePipeline::Next()
{
    const auto slotCount = static_cast<std::int64_t>(slots_.size());
    std::unique_lock lock(mutex_);
    // Asking for a new frame means the caller is done with every frame before nextToTake_.
    released_ = nextToTake_;
    changed_.notify_all();
    const std::int64_t frame = nextToTake_++;
    Slot& slot = slots_[static_cast<std::size_t>(frame % slotCount)];
    changed_.wait(lock, [&] { return slot.Frame == frame; });
    if (slot.Failure) {
        stopping_ = true;
        changed_.notify_all();
        std::rethrow_exception(slot.Failure);
    }
    return slot.Image;
}

} // namespace lumivex
