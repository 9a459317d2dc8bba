/*
 * Builds the main window as a plain widget with an optional parent.
 */
#include "window/view/MainWindow.h"

namespace lumivex {

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {}

} // namespace lumivex
