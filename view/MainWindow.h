#pragma once

#include "form/Form1.h"
#include "view/FileChooserView.h"
#include "view/TimerClock.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QButtonGroup;
class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QCheckBox;
class QScrollBar;
class QSpinBox;

namespace lumivex {

class FrameView;
class PictureLoadRunner;
class StoryWindow;
class NodeListEdit;
class VerticalLabel;

// The program's one window: real widgets at the controls' places. After
// every event it redraws every widget from the controls; it forwards user
// input to Form1 and keeps no state of its own beyond drawing. Each widget's
// object name is its control's name.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(
        DesktopServices& desktop, PictureDecoder decoder, std::string currentDirectory, QWidget* parent = nullptr);
    ~MainWindow() override;

    Form1& Form() { return form_; }
    // The loads under way off the user-interface thread.
    PictureLoadRunner& Loads() { return *loads_; }

    // Handles no further event: the program is ending.
    void End();

    // The story window ("故事…", Ctrl+T), made when first asked for; started
    // without a story, the window is exactly as without stories.
    StoryWindow& Stories();

    // Brings every widget in line with the controls.
    void Refresh();

    // The object names of the widgets that Tab visits, in order.
    static const std::vector<const char*>& TabOrder();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWidgets();
    void ConnectInput();
    void SetUpKeyboard();
    // A story's shot list into the box, once its picture is loaded.
    void PutShotList();
    // Tells the form the mounted volumes.
    void ReadVolumes();
    // Watches the folder the lists show.
    void WatchFolder(const std::string& folder);
    // Runs one piece of input handling unless the program is ending; whatever
    // escapes it ends that piece only.
    void Input(const std::function<void()>& handle);
    template <class W> W* Place(const Control& control, const char* name);

    DesktopServices& desktop_;
    Form1 form_;

    FrameView* picture1_ = nullptr;
    QScrollBar* hScroll1_ = nullptr;
    QScrollBar* vScroll1_ = nullptr;
    QScrollBar* hScroll2_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    VerticalLabel* label3_ = nullptr;
    QLabel* label4_ = nullptr;
    QLabel* label5_ = nullptr;
    QLabel* label6_ = nullptr; // the notice that the picture is cut
    QSpinBox* zoomBox_ = nullptr;
    QComboBox* drive1_ = nullptr;
    QListWidget* dir1_ = nullptr;
    QListWidget* file1_ = nullptr;
    std::array<QPushButton*, 5> commands_ {};
    std::array<QRadioButton*, 4> options_ {};
    QCheckBox* check1_ = nullptr;
    QButtonGroup* optionGroup_ = nullptr;
    QComboBox* frameBox_ = nullptr;
    NodeListEdit* text1_ = nullptr;
    QFileSystemWatcher* watcher_ = nullptr;
    StoryWindow* stories_ = nullptr;
    // A story's shot asked for: its list goes into the box once its picture
    // is loaded (a load empties the list). The picture's path and the text.
    std::optional<std::pair<std::string, std::string>> shotList_;
    PictureLoadRunner* loads_ = nullptr;
    std::string watched_;

    std::vector<std::pair<const Control*, QWidget*>> placed_;
    std::optional<FileChooserView> lists_;
    std::optional<TimerClock> clock_;
    bool ended_ = false;
    bool fromWidget_ = false; // the node list's text comes from its widget
    std::uint64_t shownTextRevision_ = ~std::uint64_t {0}; // the node list's text the widget shows
};

} // namespace lumivex
