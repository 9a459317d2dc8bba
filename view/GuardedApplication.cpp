#include "view/GuardedApplication.h"

#include <exception>

namespace lumivex {

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception&) {
    } catch (...) {
    }
    return false;
}

} // namespace lumivex
