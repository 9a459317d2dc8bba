#pragma once

// The window's own export dialog, answered by a test as the user would.

#include "view/ExportController.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QPointer>

#include <functional>
#include <optional>

namespace lumivex::testing {

// Opens the export dialog for `request` and hands it to `drive`; gives the
// choice made, none when the dialog closed without one. A dialog that
// `drive` leaves open is cancelled.
inline std::optional<ExportController::Choice> AnswerExportDialog(QWidget& window, const QString& suggested,
    const ExportRequest& request, const std::function<void(QFileDialog&)>& drive)
{
    std::optional<ExportController::Choice> chosen;
    ExportController::Question question;
    question.Suggested = suggested;
    question.Request = request;
    question.Chosen = [&chosen](const ExportController::Choice& choice, const ExportRequest&) { chosen = choice; };
    const QPointer<QWidget> opened = ExportController::StandardDialogs().ChooseOutput(window, question);
    if (auto* dialog = qobject_cast<QFileDialog*>(opened.data())) {
        drive(*dialog);
        if (opened && dialog->isVisible())
            dialog->reject();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return chosen;
}

} // namespace lumivex::testing
