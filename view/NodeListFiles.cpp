/*
 * Gives the window its two node-list file actions, opens Qt's own file dialogs for them without
 * waiting, and turns the chosen file into either a replaced node list or a saved text file. Each
 * action trigger and each dialog answer runs through input_, the same way the window runs its
 * other input. Opening reads and checks the file, then hands its whole text to the form as one
 * change. Saving first refuses any path that would replace the loaded picture or a file an export
 * is using, and only then writes the list's text. Every refusal or failure ends in a warning box
 * that is shown without waiting and deletes itself.
 */
#include "view/NodeListFiles.h"

#include "encode/OutputGuard.h"
#include "form/Form1.h"
#include "view/ViewLog.h"
#include "view/ViewTexts.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include "picture/FileName.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

namespace lumivex {

namespace {

QAction* MakeAction(QWidget& window, const QString& text, const char* name, QKeyCombination key)
{
    // Parenting the action to the window, and adding it there, makes its shortcut work anywhere in
    // that window and ties the action's lifetime to the window's.
    auto* action = new QAction(text, &window);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(QKeySequence(key));
    action->setShortcutContext(Qt::WindowShortcut);
    window.addAction(action);
    return action;
}

// Qt's own dialog, as the export's: the same on every desktop. Opened
// without waiting; it goes when it closes.
QFileDialog* MakeDialog(QWidget& window, const QString& title, const char* name, const QString& folder)
{
    auto* dialog = new QFileDialog(&window, title, folder);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // The filter text holds several filters joined by ";;", and splitting it gives the dialog one
    // entry per filter.
    dialog->setNameFilters(QString(texts::NodeListFilters).split(QStringLiteral(";;")));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}

} // namespace

QString ListFileMessage(const ListFileRefusal& refusal, const QString& file)
{
    using Kind = ListFileRefusal::Kind;
    // Folder and NotAFile give the same message, and the two line and text length kinds reuse the
    // editor's own limit texts, which do not name the file.
    switch (refusal.What) {
    case Kind::Unreadable:
        return texts::ListFileUnreadable.arg(file, QString::fromStdString(refusal.Reason));
    case Kind::Folder:
    case Kind::NotAFile:
        return texts::ListFileNotAFile.arg(file);
    case Kind::TooLarge:
        return texts::ListFileTooLarge.arg(file).arg(refusal.Value).arg(refusal.Limit);
    case Kind::ZeroByte:
        return texts::ListFileZeroByte.arg(file).arg(refusal.Value);
    case Kind::NotUtf8:
        return texts::ListFileNotUtf8.arg(file).arg(refusal.Value);
    case Kind::Utf16:
        return QCoreApplication::translate("NodeListFiles", "“%1”是UTF-16文本，节点列表须是UTF-8文本，所以没有打开。请在编辑器中另存为UTF-8。")
            .arg(file);
    case Kind::TooManyLines:
        return QCoreApplication::translate("NodeListFiles", "“%1”有%2行，节点列表最多%3行，所以没有打开。")
            .arg(file)
            .arg(refusal.Value)
            .arg(refusal.Limit);
    case Kind::LineTooLong:
        return texts::LineTooLong.arg(refusal.Limit).arg(refusal.Value);
    case Kind::TextTooLong:
        return texts::TextTooLong.arg(refusal.Limit).arg(refusal.Value);
    }
    // This is reached only if What holds a value outside the listed enumerators, and the message
    // is then empty.
    return {};
}

NodeListFiles::NodeListFiles(QWidget& window, Form1& form, Input input, FilesInUse inUse)
    : QObject(&window)
    , window_(window)
    , form_(form)
    , input_(std::move(input))
    , inUse_(std::move(inUse))
{
    open_ = MakeAction(window, texts::OpenNodeListAction, "OpenNodeList", Qt::CTRL | Qt::Key_O);
    save_ = MakeAction(window, texts::SaveNodeListAction, "SaveNodeList", Qt::CTRL | Qt::Key_S);
    // The dialog is not opened here directly: the request goes through input_, so it is handled as
    // window input is.
    connect(open_, &QAction::triggered, this, [this] { input_([this] { AskOpen(); }); });
    connect(save_, &QAction::triggered, this, [this] { input_([this] { AskSave(); }); });
}

QString NodeListFiles::Folder() const
{
    return NameText(form_.Controls().Dir1.Path());
}

void NodeListFiles::AskOpen()
{
    QFileDialog* dialog = MakeDialog(window_, texts::OpenNodeListTitle, "OpenNodeListDialog", Folder());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    connect(dialog, &QFileDialog::fileSelected, this,
        [this](const QString& file) { input_([&] { Open(file); }); });
    dialog->open();
}

void NodeListFiles::AskSave()
{
    QFileDialog* dialog = MakeDialog(window_, texts::SaveNodeListTitle, "SaveNodeListDialog", Folder());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(texts::NodeListSuffix);
    // Named after the picture the list pans, when one is loaded.
    const QString picture = NameText(form_.PicturePath());
    // With no path, or no picture held by Picture2, the default name is used. Otherwise the
    // picture's name up to its last dot is kept: for example "/p/harbor.v2.jpg" gives "harbor.v2."
    // followed by the list suffix.
    dialog->selectFile(picture.isEmpty() || !form_.Controls().Picture2.GetPicture()
            ? texts::NodeListDefaultName
            : QFileInfo(picture).completeBaseName() + QLatin1Char('.') + texts::NodeListSuffix);
    connect(dialog, &QFileDialog::fileSelected, this,
        [this](const QString& file) { input_([&] { Save(file); }); });
    dialog->open();
}

void NodeListFiles::Open(const QString& file)
{
    // NameBytes gives the file system's bytes for the name, and ReadListFile returns either the
    // text or a Refusal saying why there is none.
    ListFileText read = ReadListFile(NameBytes(file));
    if (read.Refusal) {
        // The refusal's kind is logged as its integer value.
        qCInfo(ViewLog) << "node list not opened:" << file << static_cast<int>(read.Refusal->What);
        Tell(ListFileMessage(*read.Refusal, QDir::toNativeSeparators(file)));
        return;
    }
    // The whole list is replaced, as a paste over all of it would.
    form_.Text1Change(read.Text);
}

void NodeListFiles::Save(const QString& file)
{
    // Refused as the export refuses its output: the dialog's question about
    // replacing a file does not know which files matter.
    std::vector<std::string> kept = inUse_ ? inUse_() : std::vector<std::string> {};
    if (form_.Controls().Picture2.GetPicture())
        kept.push_back(form_.PicturePath());
    // A refusal's Detail names the kept file that the chosen path would replace, and the message
    // shows it with native separators.
    if (const auto refusal = OutputOverwritesInput(NameBytes(file), OutputFormat::Mp4, kept)) {
        qCInfo(ViewLog) << "node list not saved over" << refusal->Detail.c_str();
        Tell(QCoreApplication::translate("NodeListFiles", "不能把节点列表保存到“%1”：这会替换正在使用的“%2”。请选择其他名称。")
                 .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(NameText(refusal->Detail))));
        return;
    }
    // SaveListFile gives an error text on failure and nothing on success. A successful save says
    // nothing to the user.
    if (const auto failure = SaveListFile(NameBytes(file), form_.Controls().Text1.Text())) {
        qCWarning(ViewLog) << "node list not saved:" << file << failure->c_str();
        Tell(texts::ListFileNotSaved.arg(QDir::toNativeSeparators(file), QString::fromStdString(*failure)));
    }
}

void NodeListFiles::Tell(const QString& message)
{
    // Told without waiting, as a refused paste is.
    auto* box = new QMessageBox(QMessageBox::Warning, texts::NodeListTitle, message, QMessageBox::Ok, &window_);
    box->setObjectName(QStringLiteral("NodeListFileMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace lumivex
