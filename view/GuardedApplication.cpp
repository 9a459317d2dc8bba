#include "view/GuardedApplication.h"

#include "form/FormLog.h"
#include "view/ViewLog.h"

#include <QEvent>

#include <exception>

namespace lumivex {

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        qCWarning(ViewLog) << "the handling of an event of type" << event->type()
                           << "ended by a failure:" << CaughtReason(std::current_exception());
    }
    return false;
}

} // namespace lumivex
