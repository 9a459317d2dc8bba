#include "view/OutputDialog.h"

#include "base/Machine.h"
#include "encode/AudioTrack.h"
#include "encode/VideoQuality.h"
#include "encode/VideoSize.h"
#include "export/ExportMemory.h"
#include "export/ExportOptions.h"
#include "export/ExportTexts.h"
#include "path/NodeLimits.h"
#include "path/PathMap.h"
#include "render/VideoPreview.h"
#include "scene/Holder.h"
#include "view/PathMapView.h"
#include "view/PreviewPane.h"
#include "view/PreviewPreparer.h"
#include "view/Utf8.h"
#include "view/ViewTexts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace lumivex {

namespace {

// The dialog's file types: a format and, where it is not the format's own,
// a codec; the ending is the format's (SuffixOf).
struct FilterFormat {
    texts::ViewText Filter;
    OutputFormat Format;
    std::optional<VideoCodec> Codec; // none: the format's own
};
const FilterFormat Filters[] = {
    {texts::Mp4Filter, OutputFormat::Mp4, {}},
    {texts::GifFilter, OutputFormat::Gif, {}},
    {texts::PngFramesFilter, OutputFormat::PngSequence, {}},
    {texts::Mp4HevcFilter, OutputFormat::Mp4, VideoCodec::Hevc},
    {texts::Mp4Av1Filter, OutputFormat::Mp4, VideoCodec::Av1},
    {texts::WebmFilter, OutputFormat::WebM, {}},
    {texts::WebmAv1Filter, OutputFormat::WebM, VideoCodec::Av1},
    {texts::MovProResFilter, OutputFormat::Mov, {}},
    {texts::MkvFilter, OutputFormat::Mkv, {}},
    {texts::MkvFfv1Filter, OutputFormat::Mkv, VideoCodec::Ffv1},
};
constexpr int FilterCount = static_cast<int>(std::size(Filters));
// Film, PAL and NTSC television, and the screen's rates.
constexpr FrameRate OfferedRates[]
    = {{24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1}, {50, 1}, {60000, 1001}, {60, 1}};

struct QualityStep {
    texts::ViewText Name;
    int Crf;
};
const QualityStep QualitySteps[] = {
    {texts::StandardQuality, StandardCrf},
    {texts::HighQuality, HighCrf},
    {texts::HighestQuality, HighestCrf},
};

struct EasingStep {
    texts::ViewText Name;
    Easing Ease;
};
const EasingStep EasingSteps[] = {
    {texts::EasingOff, Easing::Off},
    {texts::EasingEnds, Easing::Ends},
    {texts::EasingNodes, Easing::Nodes},
};

QStringList FilterNames()
{
    QStringList names;
    for (const FilterFormat& f : Filters)
        names << QString(f.Filter);
    return names;
}

// What a dialog answer names: its path, format and codec. A video name
// keeps an ending of either video format, which then gives the format; any
// other name gets the filter's ending. A folder for PNG frames is taken as
// typed.
ExportController::Choice ChoiceFor(const QString& typed, int filter)
{
    ExportController::Choice choice;
    choice.Path = typed;
    OutputFormat format = Filters[filter].Format;
    choice.Settings.Format = format;
    if (format == OutputFormat::PngSequence)
        return choice;
    const auto named = FormatOfPath(NameBytes(typed));
    if (named && *named != OutputFormat::PngSequence)
        format = *named;
    else
        choice.Path += QLatin1Char('.') + QString::fromStdString(SuffixOf(Filters[filter].Format));
    choice.Settings.Format = format;
    // The filter's codec where the format the name gives takes it.
    if (const auto codec = Filters[filter].Codec; codec && ContainerTakes(format, *codec))
        choice.Settings.Codec = codec;
    return choice;
}

// The caption of an export option's control (export/ExportOptions.h).
QString CaptionOf(std::string_view option)
{
    return Tr(ExportOptionNamed(option).Caption);
}

class OutputFileDialog : public QFileDialog {
public:
    OutputFileDialog(QWidget& parent, ExportController::Question question, PreviewPane::Clock clock)
        : QFileDialog(&parent, texts::ExportTitle)
        , question_(std::move(question))
        , request_(question_.Request)
    {
        setObjectName(QStringLiteral("ExportDialog"));
        // Qt's own dialog, so that the frame rate can sit in it.
        setOption(QFileDialog::DontUseNativeDialog);
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        setNameFilters(FilterNames());
        setDefaultSuffix(QStringLiteral("mp4"));
        selectFile(question_.Suggested);
        connect(this, &QFileDialog::filterSelected, this, [this](const QString&) {
            setDefaultSuffix(QString::fromStdString(SuffixOf(Filters[Filter()].Format)));
            OfferRates();
            OfferSizes();
            ShowMp4Choices();
            OfferDepths();
            Prepare();
        });

        rate_ = new QComboBox(this);
        rate_->setObjectName(QStringLiteral("FrameRate"));
        OfferRates();
        sizeNote_ = new QLabel(this);
        sizeNote_->setObjectName(QStringLiteral("VideoSizeNote"));
        size_ = new QComboBox(this);
        size_->setObjectName(QStringLiteral("VideoSize"));
        OfferSizes();
        size_->setCurrentIndex(0);
        quality_ = new QComboBox(this);
        quality_->setObjectName(QStringLiteral("Quality"));
        for (const QualityStep& step : QualitySteps)
            quality_->addItem(step.Name, step.Crf);
        quality_->setCurrentIndex(quality_->findData(static_cast<int>(ExportOptionNamed("--crf").Default)));
        depth_ = new QComboBox(this);
        depth_->setObjectName(QStringLiteral("Depth"));
        OfferDepths();
        music_ = new QPushButton(CaptionOf("--audio"), this);
        music_->setObjectName(QStringLiteral("Music"));
        noMusic_ = new QPushButton(texts::NoMusicButton, this);
        noMusic_->setObjectName(QStringLiteral("NoMusic"));
        musicName_ = new QLabel(this);
        musicName_->setObjectName(QStringLiteral("MusicName"));
        connect(music_, &QPushButton::clicked, this, &OutputFileDialog::ChooseMusic);
        connect(noMusic_, &QPushButton::clicked, this, [this] { SetMusic({}); });
        SetMusic({});
        ease_ = new QComboBox(this);
        ease_->setObjectName(QStringLiteral("Easing"));
        for (const EasingStep& step : EasingSteps)
            ease_->addItem(step.Name, static_cast<int>(step.Ease));
        length_ = new QComboBox(this);
        length_->setObjectName(QStringLiteral("Duration"));
        length_->addItem(QCoreApplication::translate("OutputDialog", "按速度"), static_cast<int>(Length::BySpeed));
        length_->addItem(QCoreApplication::translate("OutputDialog", "秒数"), static_cast<int>(Length::Seconds));
        length_->addItem(QCoreApplication::translate("OutputDialog", "跟随配乐"), static_cast<int>(Length::Music));
        seconds_ = new QDoubleSpinBox(this);
        seconds_->setObjectName(QStringLiteral("DurationSeconds"));
        seconds_->setDecimals(1);
        // Above the row's least length by the box's one decimal.
        const ExportOption& duration = ExportOptionNamed("--duration");
        seconds_->setRange(duration.Min + 0.1, duration.Max);
        seconds_->setValue(duration.Default);
        seconds_->setSuffix(QCoreApplication::translate("OutputDialog", " 秒"));
        seconds_->setKeyboardTracking(false);
        connect(length_, &QComboBox::currentIndexChanged, this, [this] {
            seconds_->setEnabled(LengthPicked() == Length::Seconds);
            Prepare();
        });
        connect(seconds_, &QDoubleSpinBox::valueChanged, this, &OutputFileDialog::Prepare);
        seconds_->setEnabled(false);
        blur_ = new QComboBox(this);
        blur_->setObjectName(QStringLiteral("MotionBlur"));
        blur_->addItem(QString(texts::BlurOff), 0);
        // Film's usual half turn and the whole turn, the row's most.
        const int turn = static_cast<int>(ExportOptionNamed("--shutter").Max);
        for (int degrees : {turn / 2, turn})
            blur_->addItem(QString(texts::BlurDegrees).arg(degrees), degrees);
        refresh_ = new QPushButton(texts::RefreshButton, this);
        refresh_->setObjectName(QStringLiteral("Refresh"));
        refresh_->setAutoDefault(false);
        connect(refresh_, &QPushButton::clicked, this, &OutputFileDialog::Reread);
        // Every option that shows in the video prepares the preview again.
        for (QComboBox* option : {rate_, size_, ease_, blur_})
            connect(option, &QComboBox::currentIndexChanged, this, &OutputFileDialog::Prepare);

        map_ = new PathMapView(this);
        mapNote_ = new QLabel(this);
        mapNote_->setObjectName(QStringLiteral("MapNote"));
        mapNote_->setStyleSheet(QStringLiteral("color: #c00000"));
        mapNote_->setWordWrap(true);
        map_->LinePicked = [this](int line) {
            if (question_.PickLine)
                question_.PickLine(line);
        };
        preview_ = new PreviewPane(std::move(clock), this);
        connect(preview_, &PreviewPane::ViewShown, this, [this](double left, double top, double zoom) {
            map_->SetCurrent(View {left, top, zoom});
        });
        preparer_ = new PreviewPreparer(this);
        connect(preparer_, &PreviewPreparer::Ready, this,
            [this](std::shared_ptr<VideoPreview> preview) { preview_->SetPreview(std::move(preview)); });
        connect(preparer_, &PreviewPreparer::Failed, this, [this](const QString& text) {
            preview_->SetMessage(text);
            map_->SetCurrent(std::nullopt);
        });
        // A preview the size of the pane, once the pane has stopped changing.
        resized_.setSingleShot(true);
        resized_.setInterval(150);
        connect(&resized_, &QTimer::timeout, this, &OutputFileDialog::Prepare);
        connect(preview_, &PreviewPane::ScreenResized, &resized_, qOverload<>(&QTimer::start));

        if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
            const int row = grid->rowCount();
            grid->addWidget(new QLabel(CaptionOf("--fps"), this), row, 0);
            grid->addWidget(rate_, row, 1);
            grid->addWidget(new QLabel(CaptionOf("--size"), this), row + 1, 0);
            grid->addWidget(size_, row + 1, 1);
            grid->addWidget(sizeNote_, row + 1, 2);
            grid->addWidget(new QLabel(CaptionOf("--crf"), this), row + 2, 0);
            grid->addWidget(quality_, row + 2, 1);
            auto* depthLabel = new QLabel(CaptionOf("--depth"), this);
            depthLabel->setBuddy(depth_);
            auto* depthRow = new QHBoxLayout;
            depthRow->addWidget(depthLabel);
            depthRow->addWidget(depth_);
            grid->addLayout(depthRow, row + 2, 2);
            grid->addWidget(music_, row + 3, 0);
            grid->addWidget(musicName_, row + 3, 1);
            grid->addWidget(noMusic_, row + 3, 2);
            grid->addWidget(new QLabel(CaptionOf("--ease"), this), row + 4, 0);
            grid->addWidget(ease_, row + 4, 1);
            grid->addWidget(refresh_, row + 4, 2);
            grid->addWidget(new QLabel(CaptionOf("--duration"), this), row + 5, 0);
            grid->addWidget(length_, row + 5, 1);
            grid->addWidget(seconds_, row + 5, 2);
            auto* blurLabel = new QLabel(CaptionOf("--shutter"), this);
            blurLabel->setBuddy(blur_);
            grid->addWidget(blurLabel, row + 6, 0);
            grid->addWidget(blur_, row + 6, 1);
            auto* panes = new QHBoxLayout;
            auto* mapColumn = new QVBoxLayout;
            mapColumn->addWidget(map_, 1);
            mapColumn->addWidget(mapNote_);
            panes->addLayout(mapColumn, 1);
            panes->addWidget(preview_, 1);
            grid->addLayout(panes, row + 7, 0, 1, grid->columnCount());
            grid->setRowStretch(row + 7, 1);
        }
        ShowMp4Choices();
        resize(std::max(width(), 1000), std::max(height(), 760));
        ShowMap();
        Prepare();
    }

    int Filter() const
    {
        return static_cast<int>(std::clamp<qsizetype>(FilterNames().indexOf(selectedNameFilter()), 0, FilterCount - 1));
    }
    // A rate's item holds its fraction as a size: numerator x denominator.
    FrameRate Fps() const
    {
        const QSize rate = rate_->currentData().toSize();
        return {rate.width(), rate.height()};
    }
    QSize Size() const { return size_->currentData().toSize(); }
    int Crf() const { return quality_->currentData().toInt(); }
    int Depth() const { return depth_->currentData().toInt(); }
    Easing Ease() const { return static_cast<Easing>(ease_->currentData().toInt()); }
    enum class Length { BySpeed, Seconds, Music };
    Length LengthPicked() const { return static_cast<Length>(length_->currentData().toInt()); }
    std::optional<double> DurationSeconds() const
    {
        return LengthPicked() == Length::Seconds ? std::optional<double>(seconds_->value()) : std::nullopt;
    }
    // The music's length counts only where there is music: an encoded video's.
    bool DurationOfMusic() const { return LengthPicked() == Length::Music && Encoded() && !Music().isEmpty(); }
    int Shutter() const { return blur_->currentData().toInt(); }
    const ExportRequest& Request() const { return request_; }
    const auto& Chosen() const { return question_.Chosen; }
    // The window's export with the options chosen so far (no output yet).
    ExportRequest Current() const
    {
        ExportController::Choice filter;
        filter.Settings.Format = Filters[Filter()].Format;
        filter.Settings.Codec = Filters[Filter()].Codec;
        return ApplyChoice(request_, Answer(filter).Settings);
    }
    const QString& Music() const { return musicPath_; }
    // The answer `typed` with the options chosen in the dialog: the one
    // place where the dialog's controls are read into settings.
    ExportController::Choice ChoiceOf(const QString& typed) const { return Answer(ChoiceFor(typed, Filter())); }
    ExportController::Choice Answer(ExportController::Choice choice) const
    {
        ExportSettings& s = choice.Settings;
        s.OutputPath = choice.Path.isEmpty() ? std::string() : NameBytes(choice.Path);
        s.Fps = Fps();
        s.VideoSize = Size();
        s.Ease = Ease();
        s.DurationSeconds = DurationSeconds();
        s.DurationOfMusic = DurationOfMusic();
        s.ShutterDegrees = Shutter();
        if (IsEncodedVideo(*s.Format)) {
            s.Crf = Crf();
            s.Depth = Depth();
            s.AudioPath = NameBytes(Music());
        }
        return choice;
    }
    bool Encoded() const { return IsEncodedVideo(Filters[Filter()].Format); }

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (files.isEmpty())
            return QFileDialog::accept();
        if (checkingMusic_)
            return; // answered once the music is checked
        const QString typed = files.front();
        // Before any question about replacing: the loaded picture is not
        // to be replaced at all.
        const ExportRequest asked = ApplyChoice(request_, ChoiceOf(typed).Settings);
        if (auto refusal = asked.Validate(MusicRead::Later)) {
            QMessageBox::warning(this, windowTitle(), Text(UserText(*refusal)));
            return;
        }
        if (!asked.AudioPath.empty() && musicChecked_ != asked.AudioPath)
            return CheckMusic(asked.AudioPath);
        if (Filters[Filter()].Format == OutputFormat::PngSequence) {
            // The folder itself is the answer, not a place to open.
            if (QFileInfo(typed).isDir())
                return QDialog::accept();
            return QFileDialog::accept();
        }
        // Qt asks about the name as typed; a name that gets an ending here
        // is asked about here.
        const QString path = ChoiceFor(typed, Filter()).Path;
        if (path != typed && QFileInfo::exists(path)) {
            const auto answer
                = QMessageBox::warning(this, windowTitle(), texts::ReplaceFileQuestion.arg(QFileInfo(path).fileName()),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer == QMessageBox::Yes)
                QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }

    // The music's check is under way: the answer waits for it.
    bool CheckingMusic() const { return checkingMusic_; }

private:
    // Opens the music on a worker thread, which the dialog never waits for
    // (a file on a network folder that does not answer must not hold the
    // window); its answer comes back here, and a dialog gone by then
    // ignores it. A refusal is told; otherwise the answer goes on.
    void CheckMusic(const std::string& path)
    {
        checkingMusic_ = true;
        setProperty("checkingMusic", true);
        setCursor(Qt::BusyCursor);
        auto check = question_.CheckMusic ? question_.CheckMusic
                                          : [](const std::string& file) { return AudioProblem(file); };
        QPointer<OutputFileDialog> self(this);
        QThread* thread = QThread::create([self, check = std::move(check), path] {
            std::optional<std::string> problem;
            try {
                problem = check(path);
            } catch (const std::exception& error) {
                problem = error.what();
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, path, problem] {
                    if (self)
                        self->MusicChecked(path, problem);
                },
                Qt::QueuedConnection);
        });
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        thread->start();
    }

    void MusicChecked(const std::string& path, const std::optional<std::string>& problem)
    {
        checkingMusic_ = false;
        setProperty("checkingMusic", false);
        unsetCursor();
        if (problem) {
            QMessageBox::warning(this, windowTitle(),
                Text(UserText(ExportProblem {ExportProblem::Kind::AudioUnreadable, path, *problem, {}})));
            return;
        }
        musicChecked_ = path;
        accept();
    }

    // "刷新": the window's export as it is now.
    void Reread()
    {
        if (!question_.Reread)
            return;
        request_ = question_.Reread();
        OfferSizes();
        ShowMap();
        Prepare();
    }

    void ShowMap()
    {
        MapSize picture;
        if (request_.Picture) {
            const HolderTwips holder = HolderSizeFor(*request_.Picture);
            picture = {PixelsOf(holder.Width), PixelsOf(holder.Height)};
        }
        const MapSize frame {static_cast<double>(request_.Frame.width()), static_cast<double>(request_.Frame.height())};
        map_->SetMap(request_.Picture, MapOfPath(FixedLines(request_.NodeLines), frame, picture));
        // Playback reads such a field as 0, as ever; the note says so.
        const QString note = WithoutNumberNote(map_->Map());
        mapNote_->setText(note);
        mapNote_->setVisible(!note.isEmpty());
    }

    // A preview of the video as the options now make it, at the pane's size.
    void Prepare()
    {
        if (!preparer_)
            return;
        const ExportRequest current = Current();
        const QSize video = current.VideoSize.isEmpty() ? current.Frame : current.VideoSize;
        if (!preview_->Preview())
            preview_->SetMessage(texts::PreparingPreview);
        preparer_->Start(current, preview_->PreviewSizeFor(video));
    }

    // Quality and music belong to a video file only.
    void ShowMp4Choices()
    {
        for (QWidget* choice : {static_cast<QWidget*>(quality_), static_cast<QWidget*>(music_),
                 static_cast<QWidget*>(noMusic_), static_cast<QWidget*>(musicName_)})
            choice->setEnabled(Encoded());
    }

    // The depths the filter's codec writes: 8 bits, and 10 where it takes
    // them (ProRes: 10 only); the depth picked stays where it still can.
    void OfferDepths()
    {
        const int picked = depth_->count() > 0 ? depth_->currentData().toInt() : 8;
        const QSignalBlocker blocker(depth_);
        depth_->clear();
        const FilterFormat& filter = Filters[Filter()];
        if (IsEncodedVideo(filter.Format)) {
            const VideoCodec codec = filter.Codec.value_or(DefaultCodecOf(filter.Format));
            for (int depth : {8, 10})
                if (CodecTakesDepth(codec, depth) && DepthWritten(codec, depth) == depth)
                    depth_->addItem(QString(texts::DepthItem).arg(depth), depth);
        }
        if (depth_->count() == 0)
            depth_->addItem(QString(texts::DepthItem).arg(8), 8);
        const int index = depth_->findData(picked);
        depth_->setCurrentIndex(index >= 0 ? index : 0);
        depth_->setEnabled(depth_->count() > 1);
    }

    void ChooseMusic()
    {
        QFileDialog chooser(this, texts::MusicTitle, musicPath_.isEmpty() ? directory().path() : musicPath_);
        chooser.setObjectName(QStringLiteral("MusicChooser"));
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        chooser.setFileMode(QFileDialog::ExistingFile);
        chooser.setNameFilters(QString(texts::MusicFilter).split(QStringLiteral(";;")));
        if (chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty())
            SetMusic(chooser.selectedFiles().front());
    }

    void SetMusic(const QString& path)
    {
        musicPath_ = path;
        musicName_->setText(path.isEmpty() ? texts::NoMusic : QFileInfo(path).fileName());
        musicName_->setToolTip(path);
        noMusic_->setVisible(!path.isEmpty());
        // A video as long as its music is as long as the music now chosen.
        if (length_ && LengthPicked() == Length::Music)
            Prepare();
    }

    // The rates the chosen format can do (a GIF none above GifMaxFps); the
    // rate picked stays where it still can, else the nearest one does.
    void OfferRates()
    {
        const QSize picked = rate_->count() > 0 ? rate_->currentData().toSize()
                                                : QSize(static_cast<int>(ExportOptionNamed("--fps").Default), 1);
        const QSignalBlocker blocker(rate_);
        rate_->clear();
        for (FrameRate fps : OfferedRates)
            if (FpsFits(Filters[Filter()].Format, fps))
                rate_->addItem(
                    texts::FrameRateItem.arg(QString::fromStdString(FrameRateText(fps))), QSize(fps.Num, fps.Den));
        int index = rate_->findData(picked);
        rate_->setCurrentIndex(index >= 0 ? index : rate_->count() - 1);
    }

    // The sizes the chosen format can ever be exported at: the frame's own,
    // and each larger one whose frames and encoder alone fit the export's
    // memory (the plan the export itself checks); the size picked stays
    // where it still can, else the largest one left does.
    void OfferSizes()
    {
        const QSize frame = request_.Frame;
        const OutputFormat format = Filters[Filter()].Format;
        // The filter's codec at 8 bits: a size offered may still be refused
        // at 10, naming one that fits.
        const VideoOutput output {format, Filters[Filter()].Codec.value_or(DefaultCodecOf(format)), 8};
        const QSize picked = size_->count() > 0 ? size_->currentData().toSize() : frame;
        const QSignalBlocker blocker(size_);
        size_->clear();
        ShowOtherFrame(frame, format);
        for (QSize size : OfferedVideoSizes(frame)) {
            // An upright frame is 243 pixels wide: a video file takes the
            // nearest size with even sides instead.
            if (CheckVideoSize(frame, size, format) != VideoSizeFault::None)
                size = NearestVideoSize(frame, size, format);
            if (size.isEmpty() || (size != frame && !SizeCanFit(size, output, MachineCores())))
                continue;
            QString name = texts::VideoSizeItem.arg(size.width()).arg(size.height());
            if (size == frame)
                name += texts::FrameOwnSizeNote;
            size_->addItem(name, size);
        }
        int index = size_->findData(picked);
        size_->setCurrentIndex(index >= 0 ? index : size_->count() - 1);
    }

    // The size most often asked for, 1920 x 1080, needs the 16:9 frame: when
    // this frame's sizes lack it, the note below them names that frame.
    void ShowOtherFrame(QSize frame, OutputFormat format)
    {
        const QSize common(1920, 1080);
        const auto offered = OfferedVideoSizes(frame);
        const auto other = FrameSizeWithShape(common, format);
        const bool missing = std::find(offered.begin(), offered.end(), common) == offered.end();
        sizeNote_->setVisible(missing && other);
        if (missing && other)
            sizeNote_->setText(QString(texts::OtherFrameForSize)
                                   .arg(common.width())
                                   .arg(common.height())
                                   .arg(QString::fromUtf8(FrameSizes[*other].Caption)));
    }

    ExportController::Question question_;
    ExportRequest request_; // the window's export as read last
    QComboBox* rate_ = nullptr;
    QComboBox* size_ = nullptr;
    QLabel* sizeNote_ = nullptr;
    QComboBox* quality_ = nullptr;
    QComboBox* depth_ = nullptr;
    QPushButton* music_ = nullptr;
    QPushButton* noMusic_ = nullptr;
    QLabel* musicName_ = nullptr;
    QString musicPath_;
    bool checkingMusic_ = false;
    std::string musicChecked_; // the music last found usable
    QComboBox* ease_ = nullptr;
    QComboBox* length_ = nullptr;
    QDoubleSpinBox* seconds_ = nullptr;
    QComboBox* blur_ = nullptr;
    QPushButton* refresh_ = nullptr;
    PathMapView* map_ = nullptr;
    QLabel* mapNote_ = nullptr;
    PreviewPane* preview_ = nullptr;
    PreviewPreparer* preparer_ = nullptr;
    QTimer resized_;
};

} // namespace

QWidget* AskOutput(QWidget& parent, ExportController::Question question)
{
    auto* dialog = new OutputFileDialog(parent, std::move(question), PreviewPane::SteadyClock());
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog](int result) {
        dialog->deleteLater();
        const QStringList files = dialog->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty() || !dialog->Chosen())
            return;
        dialog->Chosen()(dialog->ChoiceOf(files.front()), dialog->Request());
    });
    dialog->show();
    return dialog;
}

} // namespace lumivex
