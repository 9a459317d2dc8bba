/*
 * Plays a VideoPreview frame by frame with a slider, a play button and a position label. ShowFrame
 * is the one place that changes the shown frame: it updates the image the screen paints, the
 * slider with its signals blocked, and the label, then emits ViewShown. Play anchors clock_ time
 * to the current frame's time, and PlayTick turns the elapsed time into a frame through the binary
 * search in FrameAt. SetPreview and SetMessage replace what is shown and pause play first.
 */
#include "view/PreviewPane.h"

#include "view/ViewTexts.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lumivex {

namespace {

QString Clock(double ms)
{
    // Example: 83456 ms is 8346 hundredths, shown as "01:23.46"; a negative time shows as
    // "00:00.00".
    const std::int64_t hundredths = std::llround(std::max(ms, 0.0) / 10);
    return QStringLiteral("%1:%2.%3")
        .arg(hundredths / 6000, 2, 10, QLatin1Char('0'))
        .arg(hundredths / 100 % 60, 2, 10, QLatin1Char('0'))
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

// Paints the frame centred, or the message.
class PreviewScreen : public QWidget {
public:
    PreviewScreen(const QImage& image, const QString& message, QWidget* parent)
        : QWidget(parent)
        , image_(image)
        , message_(message)
    {
        setObjectName(QStringLiteral("PreviewScreen"));
        setMinimumSize(480, 270);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(32, 32, 32));
        // A message wins over a frame.
        if (!message_.isEmpty()) {
            painter.setPen(Qt::white);
            painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, message_);
        } else if (!image_.isNull()) {
            // The frame is scaled up or down to fit, keeping its shape, and centred.
            const QSize size = image_.size().scaled(this->size(), Qt::KeepAspectRatio);
            const QRect place(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(place, image_);
        }
    }

private:
    // References to the pane's own members: the pane changes them and calls update, and the screen
    // paints what they hold then.
    const QImage& image_;
    const QString& message_;
};

} // namespace

QString PreviewPositionText(double frameMs, double lastMs, std::int64_t frame, std::int64_t count)
{
    // Frames are counted from 0 but shown from 1.
    return texts::PreviewPosition.arg(Clock(frameMs), Clock(lastMs)).arg(frame + 1).arg(count);
}

PreviewPane::Clock PreviewPane::SteadyClock()
{
    // The shared timer lives as long as the returned clock; nanoseconds become fractional
    // milliseconds.
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    return [started] { return static_cast<double>(started->nsecsElapsed()) / 1e6; };
}

PreviewPane::PreviewPane(Clock clock, QWidget* parent)
    : QWidget(parent)
    , clock_(std::move(clock))
{
    setObjectName(QStringLiteral("Preview"));
    screen_ = new PreviewScreen(image_, message_, this);
    // The filter turns the screen's resizes into ScreenResized.
    screen_->installEventFilter(this);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("PreviewSlider"));
    slider_->setEnabled(false);
    play_ = new QPushButton(texts::PlayButton, this);
    play_->setObjectName(QStringLiteral("PreviewPlay"));
    play_->setAutoDefault(false);
    play_->setEnabled(false);
    position_ = new QLabel(this);
    position_->setObjectName(QStringLiteral("PreviewPosition"));

    auto* controls = new QHBoxLayout;
    controls->addWidget(play_);
    controls->addWidget(slider_, 1);
    controls->addWidget(position_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen_, 1);
    layout->addLayout(controls);

    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &PreviewPane::PlayTick);
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        // ShowFrame moves the slider with its signals blocked, so only moves by the user reach
        // here.
        if (value != frame_)
            ShowFrame(value);
    });
    // Taking the slider stops play where the user puts it.
    connect(slider_, &QSlider::sliderPressed, this, &PreviewPane::Pause);
    connect(play_, &QPushButton::clicked, this, [this] { Playing() ? Pause() : Play(); });
}

void PreviewPane::SetPreview(std::shared_ptr<VideoPreview> preview)
{
    Pause();
    preview_ = std::move(preview);
    message_.clear();
    const bool some = preview_ && preview_->FrameCount() > 0;
    slider_->setEnabled(some);
    play_->setEnabled(some);
    if (!some) {
        image_ = QImage();
        screen_->update();
        return;
    }
    {
        // Blocked so that a value clamped by the new range does not call ShowFrame before frame_
        // is reset.
        const QSignalBlocker blocker(slider_);
        slider_->setRange(0, static_cast<int>(preview_->FrameCount() - 1));
    }
    // -1 makes ShowFrame redraw even when the new preview lands on the same index.
    frame_ = -1;
    // Keeps the same time position in the new preview.
    ShowFrame(FrameAt(shownMs_));
}

void PreviewPane::SetMessage(const QString& text)
{
    Pause();
    preview_.reset();
    image_ = QImage();
    message_ = text;
    slider_->setEnabled(false);
    play_->setEnabled(false);
    position_->clear();
    screen_->update();
}

QSize PreviewPane::PreviewSizeFor(QSize video) const
{
    if (video.isEmpty())
        return {};
    // Example: on a 960×600 screen a 1920×1080 video gives 960×540, while a 640×360 one stays
    // 640×360, as the preview is never larger than the video.
    const QSize fits = video.scaled(screen_->size().expandedTo(screen_->minimumSize()), Qt::KeepAspectRatio);
    return fits.width() < video.width() ? fits : video;
}

void PreviewPane::ShowFrame(std::int64_t frame)
{
    if (!preview_)
        return;
    // Out-of-range requests land on the first or last frame.
    frame = std::clamp<std::int64_t>(frame, 0, preview_->FrameCount() - 1);
    if (frame == frame_)
        return;
    frame_ = frame;
    shownMs_ = preview_->FrameTimeMs(frame);
    image_ = preview_->Frame(frame); // shares the pixels until the preview draws again
    {
        const QSignalBlocker blocker(slider_);
        slider_->setValue(static_cast<int>(frame));
    }
    ShowPosition();
    screen_->update();
    const View place = preview_->PlaceOfFrame(frame);
    emit ViewShown(place.X, place.Y, place.Zoom);
}

void PreviewPane::Play()
{
    if (!preview_ || Playing())
        return;
    // Play at the last frame starts again from the first.
    if (frame_ >= preview_->FrameCount() - 1)
        ShowFrame(0);
    playClockMs_ = clock_();
    playFromMs_ = preview_->FrameTimeMs(frame_);
    // Ticks at twice the frame rate, so a frame shows at most about half a frame late: 25 fps
    // gives 20 ms. Rates below 1 count as 1 (500 ms), and the interval is at least 1 ms.
    timer_.start(std::max(1, static_cast<int>(1000 / (2 * std::max(preview_->Fps().PerSecond(), 1.0)))));
    play_->setText(texts::PauseButton);
}

void PreviewPane::Pause()
{
    timer_.stop();
    play_->setText(texts::PlayButton);
}

void PreviewPane::PlayTick()
{
    if (!preview_)
        return Pause();
    const std::int64_t last = preview_->FrameCount() - 1;
    // Clock time since Play, added to the frame time play started from.
    const double at = playFromMs_ + (clock_() - playClockMs_);
    ShowFrame(FrameAt(at));
    if (frame_ >= last)
        Pause();
}

std::int64_t PreviewPane::FrameAt(double timeMs) const
{
    // Frame times rise with the frame: the last one not after timeMs.
    std::int64_t low = 0;
    std::int64_t high = preview_->FrameCount() - 1;
    while (low < high) {
        // The upper middle lets low move up without looping. Example: times 0, 40, 80, 120 and 90
        // ms give middle 2 (80 ≤ 90, low = 2), then middle 3 (120 > 90, high = 2), so frame 2.
        const std::int64_t middle = low + (high - low + 1) / 2;
        if (preview_->FrameTimeMs(middle) <= timeMs)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

void PreviewPane::ShowPosition()
{
    const std::int64_t count = preview_->FrameCount();
    // The last frame's time stands for the length of the video.
    position_->setText(
        PreviewPositionText(preview_->FrameTimeMs(frame_), preview_->FrameTimeMs(count - 1), frame_, count));
}

bool PreviewPane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == screen_ && event->type() == QEvent::Resize)
        emit ScreenResized();
    // The resize is only watched, then passed on as usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace lumivex
