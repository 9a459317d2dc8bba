#pragma once

#include <QApplication>

namespace lumivex {

// The application object. Whatever escapes the handling of one event ends
// that event only: the program never terminates because of an event.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv)
        : QApplication(argc, argv)
    {
    }
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace lumivex
