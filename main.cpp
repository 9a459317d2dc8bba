#include "window/view/MainWindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    lumivex::MainWindow window;
    window.show();
    return QApplication::exec();
}
