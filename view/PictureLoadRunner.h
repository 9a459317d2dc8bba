#pragma once

#include "frame/Loading.h"

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace lumivex {

// Runs the window's picture loads off the user-interface thread. A load that
// finishes within `patience` is returned at once, so that a quick load is
// applied in the event that asked for it, exactly as a load on this thread
// would be; a slower one shows the busy cursor until it (and every other
// load under way) finishes, and its result is handed to `deliver` on this
// thread later. A newer load supersedes the older ones: those not begun are
// not decoded, those under way stop between rows (DecodeStopScope), and the
// form ignores their results.
class PictureLoadRunner : public QObject {
    Q_OBJECT
public:
    PictureLoadRunner(PictureDecoder decode, std::function<void(LoadResult)> deliver,
        std::chrono::milliseconds patience = std::chrono::milliseconds(100), QObject* parent = nullptr);
    // Stops the loads under way and waits for them.
    ~PictureLoadRunner() override;

    std::optional<LoadResult> Start(const LoadRequest& request);

    // Loads handed back later that have not finished yet.
    int Pending() const { return pending_; }

private:
    struct Job;
    void Finished(const std::shared_ptr<Job>& job);

    PictureDecoder decode_;
    std::function<void(LoadResult)> deliver_;
    std::chrono::milliseconds patience_;
    // The latest load asked for; 0 when every load is to stop.
    std::shared_ptr<std::atomic<std::uint64_t>> latest_;
    QThreadPool pool_;
    int pending_ = 0;
};

} // namespace lumivex
