/*
 * Runs each preview preparation on a QThread of its own and hands the result back through a queued
 * call on this object's thread. Start gives every job a rising id and marks the earlier jobs
 * stopped. When a job's queued call arrives, Finish joins and frees that job's thread and the job
 * itself. Only a job whose id is still the latest and that was not stopped emits Ready or Failed.
 */
#include "view/PreviewPreparer.h"

#include "export/ExportPreview.h"
#include "export/ExportTexts.h"
#include "view/Utf8.h"
#include "view/ViewLog.h"
#include "view/ViewTexts.h"

#include <QThread>

#include <algorithm>

namespace lumivex {

struct PreviewPreparer::Job {
    std::uint64_t Id = 0;
    std::atomic<bool> Stop = false;
    QThread* Thread = nullptr;
};

PreviewPreparer::PreviewPreparer(QObject* parent)
    : QObject(parent)
{
}

PreviewPreparer::~PreviewPreparer()
{
    // Every flag is set before any wait, so all the threads wind down together rather than one
    // after another.
    for (const auto& job : jobs_)
        job->Stop = true;
    for (const auto& job : jobs_) {
        job->Thread->wait();
        delete job->Thread;
    }
}

void PreviewPreparer::Start(ExportRequest request, QSize size)
{
    Stop();
    auto job = std::make_unique<Job>();
    job->Id = ++latest_;
    Job* running = job.get();
    running->Thread = QThread::create([this, running, request = std::move(request), size] {
        std::shared_ptr<VideoPreview> preview;
        QString failure;
        try {
            preview = std::make_shared<VideoPreview>(PreparePreview(request, size, &running->Stop));
        } catch (const Failure& f) {
            if (Foreseen(f)) {
                const ExportProblem problem = ProblemOf(f, {request.OutputPath, {}, false});
                if (problem.What != ExportProblem::Kind::Cancelled)
                    qCInfo(ViewLog) << "no preview:" << EnglishText(problem).c_str();
                failure = Text(UserText(problem));
            } else {
                qCWarning(ViewLog) << "a preview was not prepared:" << f.what();
                failure = texts::PreviewFailed.arg(QString::fromLocal8Bit(f.what()));
            }
        } catch (const std::exception& e) {
            qCWarning(ViewLog) << "a preview was not prepared:" << e.what();
            failure = texts::PreviewFailed.arg(QString::fromLocal8Bit(e.what()));
        }
        QMetaObject::invokeMethod(
            this,
            [this, running, preview = std::move(preview), failure] {
                // Read before Finish, because Finish erases the job and so frees what running
                // points to.
                const bool latest = running->Id == latest_ && !running->Stop;
                Finish(running);
                if (!latest)
                    return;
                busy_ = false;
                if (preview)
                    emit Ready(preview);
                else
                    emit Failed(failure);
            },
            Qt::QueuedConnection);
    });
    // Pushed before the thread starts, so Finish always finds the job it erases.
    jobs_.push_back(std::move(job));
    busy_ = true;
    running->Thread->start();
}

void PreviewPreparer::Stop()
{
    for (const auto& job : jobs_)
        job->Stop = true;
    busy_ = false;
}

void PreviewPreparer::Finish(Job* job)
{
    // The thread may still be returning from its invokeMethod call, so it is waited for before it
    // is deleted.
    job->Thread->wait();
    delete job->Thread;
    std::erase_if(jobs_, [job](const auto& held) { return held.get() == job; });
}

} // namespace lumivex
