/*
 * Declares the main window as a Qt widget with only a constructor.
 */
#pragma once

#include <QWidget>

namespace lumivex {

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace lumivex
