#pragma once

// Opening and saving the node list as a text file: the two actions, "打开节点
// 列表…" (Ctrl+O) and "保存节点列表…" (Ctrl+S), shortcuts of the window and
// entries of the list's context menu, and their file dialogs. Reading,
// checking and writing the file are form/ListFile.h's; nothing is remembered
// from one run to the next.

#include "form/ListFile.h"

#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QWidget;

namespace lumivex {

class Form1;

// The message that tells why `file` does not become the node list.
QString ListFileMessage(const ListFileRefusal& refusal, const QString& file);

class NodeListFiles : public QObject {
    Q_OBJECT
public:
    // Runs a handler as the window runs input: not once the program ends.
    using Input = std::function<void(const std::function<void()>&)>;
    // Files that a save must not replace beside the loaded picture: those an
    // export under way reads and writes (the file system's bytes).
    using FilesInUse = std::function<std::vector<std::string>()>;

    // The actions become the window's; `window` must outlive `form`'s use here.
    NodeListFiles(QWidget& window, Form1& form, Input input, FilesInUse inUse = {});

    QAction* OpenAction() const { return open_; }
    QAction* SaveAction() const { return save_; }

    // What the dialogs do once a file is chosen: the list replaced as a
    // paste replaces it, or saved; a refusal or a failure is told in a
    // message box. A save never replaces the loaded picture nor a file in
    // use, however it is named (links count).
    void Open(const QString& file);
    void Save(const QString& file);

private:
    void AskOpen();
    void AskSave();
    void Tell(const QString& message);
    QString Folder() const;

    QWidget& window_;
    Form1& form_;
    Input input_;
    FilesInUse inUse_;
    QAction* open_ = nullptr;
    QAction* save_ = nullptr;
};

} // namespace lumivex
