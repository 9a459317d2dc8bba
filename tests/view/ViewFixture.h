#pragma once

// The real main window on the offscreen platform, opened at a directory that
// holds one picture, a file that is no picture and a sub-directory.

#include "FormFixture.h"
#include "picture/PictureDecoder.h"
#include "view/MainWindow.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace lumivex::testing {

// 700 x 500 pixels, every pixel unlike its neighbours.
inline QImage ScenePicture()
{
    QImage image(700, 500, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 13) & 255, ((x + 2 * y) * 3) & 255));
    return image;
}

struct ViewFixture {
    ViewFixture()
    {
        QDir root(Directory.path());
        root.mkdir(QStringLiteral("album"));
        ScenePicture().save(root.filePath(QStringLiteral("scene.png")));
        QFile notes(root.filePath(QStringLiteral("notes.txt")));
        notes.open(QIODevice::WriteOnly);
        Window = std::make_unique<MainWindow>(Desktop, DecodeHolderPicture, Path());
        Window->show();
        Exposed = QTest::qWaitForWindowExposed(Window.get());
    }

    std::string Path() const { return QDir(Directory.path()).canonicalPath().toStdString(); }
    FormControls& C() { return Window->Form().Controls(); }

    template <class W> W* Get(const char* name) const
    {
        W* widget = Window->findChild<W*>(QString::fromLatin1(name));
        if (!widget)
            qWarning("no widget named %s", name);
        return widget;
    }

    QTemporaryDir Directory;
    RecordingDesktop Desktop;
    std::unique_ptr<MainWindow> Window;
    bool Exposed = false;
};

} // namespace lumivex::testing
