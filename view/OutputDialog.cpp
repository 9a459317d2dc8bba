#include "view/OutputDialog.h"

#include "export/ExportTexts.h"
#include "export/VideoQuality.h"
#include "export/VideoSize.h"
#include "export/VideoSource.h"
#include "view/Utf8.h"
#include "view/ViewTexts.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace lumivex {

namespace {

struct FilterFormat {
    const char* Filter;
    OutputFormat Format;
    const char* Suffix;
};
const FilterFormat Filters[] = {
    {texts::Mp4Filter, OutputFormat::Mp4, "mp4"},
    {texts::GifFilter, OutputFormat::Gif, "gif"},
    {texts::PngFramesFilter, OutputFormat::PngSequence, ""},
};
constexpr int FilterCount = static_cast<int>(std::size(Filters));
constexpr int OfferedRates[] = {25, 30, 50, 60};

struct QualityStep {
    const QString& Name;
    int Crf;
};
const QualityStep QualitySteps[] = {
    {texts::StandardQuality, StandardCrf},
    {texts::HighQuality, HighCrf},
    {texts::HighestQuality, HighestCrf},
};

QStringList FilterNames()
{
    QStringList names;
    for (const FilterFormat& f : Filters)
        names << QString::fromUtf8(f.Filter);
    return names;
}

// What a dialog answer stands for. A video name keeps an ending of either
// video format, which then gives the format; any other name gets the
// filter's ending. A folder for PNG frames is taken as typed.
ExportController::Choice ChoiceFor(const QString& typed, int filter)
{
    ExportController::Choice choice;
    choice.Path = typed;
    choice.Format = Filters[filter].Format;
    if (choice.Format == OutputFormat::PngSequence)
        return choice;
    const auto named = FormatOfPath(NameBytes(typed));
    if (named && *named != OutputFormat::PngSequence)
        choice.Format = *named;
    else
        choice.Path += QLatin1Char('.') + QString::fromUtf8(Filters[filter].Suffix);
    return choice;
}

class OutputFileDialog : public QFileDialog {
public:
    OutputFileDialog(QWidget& parent, const QString& suggested, ExportRequest request)
        : QFileDialog(&parent, texts::ExportTitle)
        , request_(std::move(request))
    {
        // Qt's own dialog, so that the frame rate can sit in it.
        setOption(QFileDialog::DontUseNativeDialog);
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        setNameFilters(FilterNames());
        setDefaultSuffix(QStringLiteral("mp4"));
        selectFile(suggested);
        connect(this, &QFileDialog::filterSelected, this, [this](const QString&) {
            setDefaultSuffix(QString::fromUtf8(Filters[Filter()].Suffix));
            OfferRates();
            OfferSizes();
            ShowMp4Choices();
        });

        rate_ = new QComboBox(this);
        rate_->setObjectName(QStringLiteral("FrameRate"));
        OfferRates();
        size_ = new QComboBox(this);
        size_->setObjectName(QStringLiteral("VideoSize"));
        OfferSizes();
        size_->setCurrentIndex(0);
        quality_ = new QComboBox(this);
        quality_->setObjectName(QStringLiteral("Quality"));
        for (const QualityStep& step : QualitySteps)
            quality_->addItem(step.Name, step.Crf);
        quality_->setCurrentIndex(quality_->findData(DefaultCrf));
        music_ = new QPushButton(texts::MusicButton, this);
        music_->setObjectName(QStringLiteral("Music"));
        noMusic_ = new QPushButton(texts::NoMusicButton, this);
        noMusic_->setObjectName(QStringLiteral("NoMusic"));
        musicName_ = new QLabel(this);
        musicName_->setObjectName(QStringLiteral("MusicName"));
        connect(music_, &QPushButton::clicked, this, &OutputFileDialog::ChooseMusic);
        connect(noMusic_, &QPushButton::clicked, this, [this] { SetMusic({}); });
        SetMusic({});
        if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
            const int row = grid->rowCount();
            grid->addWidget(new QLabel(texts::FrameRateLabel, this), row, 0);
            grid->addWidget(rate_, row, 1);
            grid->addWidget(new QLabel(texts::VideoSizeLabel, this), row + 1, 0);
            grid->addWidget(size_, row + 1, 1);
            grid->addWidget(new QLabel(texts::QualityLabel, this), row + 2, 0);
            grid->addWidget(quality_, row + 2, 1);
            grid->addWidget(music_, row + 3, 0);
            grid->addWidget(musicName_, row + 3, 1);
            grid->addWidget(noMusic_, row + 3, 2);
        }
        ShowMp4Choices();
    }

    int Filter() const
    {
        return static_cast<int>(std::clamp<qsizetype>(FilterNames().indexOf(selectedNameFilter()), 0, FilterCount - 1));
    }
    int Fps() const { return rate_->currentData().toInt(); }
    QSize Size() const { return size_->currentData().toSize(); }
    int Crf() const { return quality_->currentData().toInt(); }
    const QString& Music() const { return musicPath_; }
    bool Mp4() const { return Filters[Filter()].Format == OutputFormat::Mp4; }

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (files.isEmpty())
            return QFileDialog::accept();
        const QString typed = files.front();
        // Before any question about replacing: the loaded picture is not
        // to be replaced at all.
        const ExportController::Choice choice = ChoiceFor(typed, Filter());
        ExportRequest asked = request_;
        asked.OutputPath = NameBytes(choice.Path);
        asked.Format = choice.Format;
        asked.Fps = Fps();
        asked.VideoSize = Size();
        if (choice.Format == OutputFormat::Mp4) {
            asked.Crf = Crf();
            asked.AudioPath = NameBytes(Music());
        }
        if (auto refusal = asked.Validate()) {
            QMessageBox::warning(this, windowTitle(), Text(ChineseText(*refusal)));
            return;
        }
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

private:
    // Quality and music belong to an MP4 only.
    void ShowMp4Choices()
    {
        for (QWidget* choice : {static_cast<QWidget*>(quality_), static_cast<QWidget*>(music_),
                 static_cast<QWidget*>(noMusic_), static_cast<QWidget*>(musicName_)})
            choice->setEnabled(Mp4());
    }

    void ChooseMusic()
    {
        QFileDialog chooser(this, texts::MusicTitle, musicPath_.isEmpty() ? directory().path() : musicPath_);
        chooser.setObjectName(QStringLiteral("MusicChooser"));
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        chooser.setFileMode(QFileDialog::ExistingFile);
        chooser.setNameFilters(texts::MusicFilter.split(QStringLiteral(";;")));
        if (chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty())
            SetMusic(chooser.selectedFiles().front());
    }

    void SetMusic(const QString& path)
    {
        musicPath_ = path;
        musicName_->setText(path.isEmpty() ? texts::NoMusic : QFileInfo(path).fileName());
        musicName_->setToolTip(path);
        noMusic_->setVisible(!path.isEmpty());
    }

    // The rates the chosen format can do (a GIF none above GifMaxFps); the
    // rate picked stays where it still can, else the nearest one does.
    void OfferRates()
    {
        const int picked = rate_->count() > 0 ? rate_->currentData().toInt() : 30;
        const QSignalBlocker blocker(rate_);
        rate_->clear();
        for (int fps : OfferedRates)
            if (FpsFits(Filters[Filter()].Format, fps))
                rate_->addItem(texts::FrameRateItem.arg(fps), fps);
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
        const QSize picked = size_->count() > 0 ? size_->currentData().toSize() : frame;
        const QSignalBlocker blocker(size_);
        size_->clear();
        for (const QSize& size : OfferedVideoSizes(frame)) {
            if (size != frame && !SizeCanFit(size, format, MachineCores()))
                continue;
            QString name = texts::VideoSizeItem.arg(size.width()).arg(size.height());
            if (size == frame)
                name += texts::FrameOwnSizeNote;
            size_->addItem(name, size);
        }
        int index = size_->findData(picked);
        size_->setCurrentIndex(index >= 0 ? index : size_->count() - 1);
    }

    QComboBox* rate_ = nullptr;
    ExportRequest request_;
    QComboBox* size_ = nullptr;
    QComboBox* quality_ = nullptr;
    QPushButton* music_ = nullptr;
    QPushButton* noMusic_ = nullptr;
    QLabel* musicName_ = nullptr;
    QString musicPath_;
};

} // namespace

std::optional<ExportController::Choice> AskOutput(
    QWidget& parent, const QString& suggested, const ExportRequest& request)
{
    OutputFileDialog dialog(parent, suggested, request);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    ExportController::Choice choice = ChoiceFor(dialog.selectedFiles().front(), dialog.Filter());
    choice.Fps = dialog.Fps();
    choice.Size = dialog.Size();
    if (choice.Format == OutputFormat::Mp4) {
        choice.Crf = dialog.Crf();
        choice.Audio = dialog.Music();
    }
    return choice;
}

} // namespace lumivex
