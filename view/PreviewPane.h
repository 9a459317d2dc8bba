#pragma once

#include "render/VideoPreview.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QSlider;

namespace lumivex {

// "00:12.40 / 00:29.20 · 帧 373 / 877": the time of the frame shown and of the
// last frame (minutes, seconds, hundredths), the frame's number from 1 and
// the frame count.
QString PreviewPositionText(double frameMs, double lastMs, std::int64_t frame, std::int64_t count);

// The export dialog's preview: the video's frame at the moment the slider
// chooses, a play/pause button and the position. Playing follows a clock:
// each tick shows the frame for the time elapsed since play began, so a tick
// that comes late skips frames and the video is never slowed. Until a
// preview is set it shows what it is told (preparing, or why there is none).
class PreviewPane : public QWidget {
    Q_OBJECT
public:
    // Milliseconds on a steady clock; tests give their own.
    using Clock = std::function<double()>;
    static Clock SteadyClock();

    explicit PreviewPane(Clock clock = SteadyClock(), QWidget* parent = nullptr);

    // Shows this preview from the frame at the moment shown before (its
    // first frame when none was), paused.
    void SetPreview(std::shared_ptr<VideoPreview> preview);
    // Shows `text` instead of a frame, with no preview.
    void SetMessage(const QString& text);

    // The size of the video's shape that fits the screen, never larger than
    // the video itself.
    QSize PreviewSizeFor(QSize video) const;

    const VideoPreview* Preview() const { return preview_.get(); }
    std::int64_t CurrentFrame() const { return frame_; }
    void ShowFrame(std::int64_t frame);
    const QImage& Shown() const { return image_; }
    QString Message() const { return message_; }

    bool Playing() const { return timer_.isActive(); }
    void Play();
    void Pause();
    // One tick of play: shows the frame for the time elapsed on the clock;
    // pauses at the last frame.
    void PlayTick();

signals:
    // The view the frame shown shows (place in twips and zoom).
    void ViewShown(double left, double top, double zoom);
    // The screen's size changed: a preview of another size fits it.
    void ScreenResized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The last frame whose time is at most `timeMs`.
    std::int64_t FrameAt(double timeMs) const;
    void ShowPosition();

    Clock clock_;
    std::shared_ptr<VideoPreview> preview_;
    std::int64_t frame_ = 0;
    double shownMs_ = 0; // the time of the frame shown, kept across previews
    QImage image_;
    QString message_;
    QTimer timer_;
    double playClockMs_ = 0; // the clock when play began
    double playFromMs_ = 0; // the video's time then

    QWidget* screen_ = nullptr;
    QSlider* slider_ = nullptr;
    QPushButton* play_ = nullptr;
    QLabel* position_ = nullptr;
};

} // namespace lumivex
