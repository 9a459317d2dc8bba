/*
 * Decodes picture loads on a two-thread pool and hands each result back exactly once, either from
 * Start or through deliver_. Each Job carries a promise the worker fills and flags kept on the
 * window thread; the shared latest_ serial lets a newer Start stop older loads. pending_ counts
 * loads handed back later and drives a single busy cursor.
 */
#include "view/PictureLoadRunner.h"

#include "base/Failure.h"
#include "picture/DecodeStop.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMetaObject>

#include <future>
#include <utility>

namespace lumivex {

struct PictureLoadRunner::Job {
    std::promise<LoadResult> Promise;
    std::future<LoadResult> Result = Promise.get_future();
    // Read and written on the user-interface thread only.
    bool Delivered = false; // returned by Start or handed to deliver
    bool Pending = false; // counted in pending_: Start returned nothing
};

PictureLoadRunner::PictureLoadRunner(
    PictureDecoder decode, std::function<void(LoadResult)> deliver, std::chrono::milliseconds patience, QObject* parent)
    : QObject(parent)
    , decode_(std::move(decode))
    , deliver_(std::move(deliver))
    , patience_(patience)
    , latest_(std::make_shared<std::atomic<std::uint64_t>>(0))
{
    // One load decodes while a superseded one winds down.
    pool_.setMaxThreadCount(2);
}

PictureLoadRunner::~PictureLoadRunner()
{
    // Every load's serial is compared with latest_, so 0 stops running decodes and turns loads not
    // yet begun into Stopped results before waitForDone.
    latest_->store(0);
    pool_.waitForDone();
    // The cursor was pushed once, when pending_ went from 0 to 1, so one restore balances it.
    if (pending_ > 0)
        QGuiApplication::restoreOverrideCursor();
}

std::optional<LoadResult> PictureLoadRunner::Start(const LoadRequest& request)
{
    // Stored before the load is queued, so older loads see at once that they are superseded.
    latest_->store(request.Serial);
    auto job = std::make_shared<Job>();
    pool_.start([this, job, request, decode = decode_, latest = latest_] {
        LoadResult result;
        if (latest->load() != request.Serial) {
            // Superseded before it began.
            result = {request.Serial, request.Path, nullptr,
                std::make_exception_ptr(Failure(FailureKind::Stopped, "a newer load was asked for")), nullptr};
        } else {
            const DecodeStopScope stop([&] { return latest->load() != request.Serial; });
            result = RunLoad(decode, request);
        }
        job->Promise.set_value(std::move(result));
        // Dropped when the runner has gone: its destructor waits for this.
        QMetaObject::invokeMethod(
            this, [this, job] { Finished(job); }, Qt::QueuedConnection);
    });
    // Example: with 100 ms patience a 40 ms decode is returned here; a 2 s one returns nullopt,
    // shows the busy cursor and reaches deliver_ later.
    if (job->Result.wait_for(patience_) == std::future_status::ready) {
        // Marked so that Finished does not read the future a second time; a std::future can be
        // read only once.
        job->Delivered = true;
        return job->Result.get();
    }
    job->Pending = true;
    if (pending_++ == 0)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    return std::nullopt;
}

void PictureLoadRunner::Finished(const std::shared_ptr<Job>& job)
{
    if (job->Pending) {
        job->Pending = false;
        if (--pending_ == 0)
            QGuiApplication::restoreOverrideCursor();
    }
    // A result already returned by Start is not delivered again.
    if (job->Delivered)
        return;
    job->Delivered = true;
    deliver_(job->Result.get());
}

} // namespace lumivex
