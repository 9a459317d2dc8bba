#pragma once

// A picture on disk and export requests over it, the expected frames drawn
// with the live frame's drawing function, and videos read back with the
// ffmpeg program.

#include "export/ExportRequest.h"
#include "render/FrameRenderer.h"
#include "resources/Resources.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace lumivex::testing {

// A 700 x 500 picture of light and dark squares of 5 pixels, tinted by
// gradients: a frame drawn one pixel off differs at every square's edge. The
// squares differ in brightness, which video keeps at full resolution.
inline QImage TestPicture()
{
    QImage image(700, 500, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool dark = ((x / 5) + (y / 5)) % 2 == 0;
            const int v = dark ? 50 : 200;
            image.setPixel(x, y, qRgb(v, v * 4 / 5 + (x * 50) / 700, v * 4 / 5 + (y * 50) / 500));
        }
    return image;
}

struct ExportFixture {
    ExportFixture()
    {
        PicturePath = Dir.filePath("picture.png").toStdString();
        TestPicture().save(QString::fromStdString(PicturePath));
    }

    // Frame 320 x 240; a pan of 43 x 20 pixels at speed 10: 47 steps and the
    // arrival, 960 ms.
    static constexpr const char* ShortPan = "0,0,10\r\n-645,-300,10\r\n";

    // The request of the picture loaded as the window loads it, at frame
    // size `preset`, the list in normal step mode.
    static ExportRequest RequestFor(
        const std::string& picture, const std::string& nodes, int preset = 0, StepMode mode = StepMode::Normal, bool fit = false)
    {
        ExportRequest request;
        request.Picture = LoadExportPicture(picture, fit);
        request.PicturePath = picture;
        request.Fit = fit;
        request.InputPaths = {picture};
        request.NodeLines = SplitAtLineBreaks(nodes);
        request.Mode = mode;
        request.SetFrameSize(preset);
        return request;
    }

    ExportRequest Job(OutputFormat format, const QString& name, int fps = 30, const std::string& nodes = ShortPan) const
    {
        ExportRequest request = RequestFor(PicturePath, nodes);
        request.Fps = fps;
        request.Format = format;
        request.OutputPath = Dir.filePath(name).toStdString();
        return request;
    }

    // The live frame's drawing of the request's scene with the holder at a place.
    static QImage Expected(const ExportRequest& request, float left, float top)
    {
        FrameScene scene = ExportScene(request);
        scene.Holder.X = left;
        scene.Holder.Y = top;
        QImage image(FramePixels(scene), QImage::Format_RGB32);
        QPainter painter(&image);
        DrawScene(painter, scene);
        return image;
    }

    QTemporaryDir Dir;
    std::string PicturePath;
};

// Mean absolute difference of the colour channels of two images of one size.
inline double MeanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return 1e9;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col]))
                + std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    return sum / (3.0 * x.width() * x.height());
}

// Runs a program to its end; its standard output, or an empty array when it
// fails.
inline QByteArray RunTool(const QString& program, const QStringList& arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        qWarning("the %s program (Debian package ffmpeg) is needed", qPrintable(program));
        return {};
    }
    QProcess process;
    process.start(path, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// Every frame of a video decoded by ffmpeg, as RGB images of the given size.
inline std::vector<QImage> DecodeVideo(const QString& path, QSize size)
{
    const QByteArray raw = RunTool("ffmpeg", {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    const qsizetype frameBytes = static_cast<qsizetype>(size.width()) * size.height() * 3;
    std::vector<QImage> frames;
    for (qsizetype at = 0; at + frameBytes <= raw.size(); at += frameBytes)
        frames.push_back(QImage(reinterpret_cast<const uchar*>(raw.constData() + at), size.width(), size.height(),
            size.width() * 3, QImage::Format_RGB888)
                             .copy());
    return frames;
}

} // namespace lumivex::testing
