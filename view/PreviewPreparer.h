#pragma once

#include "export/ExportRequest.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace lumivex {

class VideoPreview;

// Prepares VideoPreviews on worker threads, so that the dialog stays
// answering while a large photo is decoded. Only the latest preparation is
// delivered: starting another tells the earlier one to stop (its `stop`
// flag) and drops whatever it gives. Delivered on this object's thread.
class PreviewPreparer : public QObject {
    Q_OBJECT
public:
    explicit PreviewPreparer(QObject* parent = nullptr);
    // Stops every preparation and waits for their threads.
    ~PreviewPreparer() override;

    void Start(ExportRequest request, QSize size);
    // Stops the latest preparation too: nothing is delivered.
    void Stop();
    bool Busy() const { return busy_; }

signals:
    void Ready(std::shared_ptr<VideoPreview> preview);
    // Why there is no preview, as the export would say it.
    void Failed(const QString& text);

private:
    struct Job;
    void Finish(Job* job);

    std::vector<std::unique_ptr<Job>> jobs_;
    std::uint64_t latest_ = 0;
    bool busy_ = false;
};

} // namespace lumivex
