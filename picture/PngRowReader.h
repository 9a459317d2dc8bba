#pragma once

#include "picture/PictureRegion.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class QIODevice;

namespace lumivex {

// Reads a PNG row by row with libpng, keeping only the pixels of one stored
// rectangle, so that memory stays about one row plus that rectangle. Gives
// exactly the pixels of Qt's own PNG reader converted to premultiplied
// ARGB32: libpng is set up as that reader sets it up, into the same image
// formats and colour tables, and each row is converted by Qt.
class PngRowReader {
public:
    // Reads the file from its start up to its first pixels. Throws Failure
    // when libpng refuses what it has read.
    explicit PngRowReader(QIODevice& file);
    ~PngRowReader();
    PngRowReader(const PngRowReader&) = delete;
    PngRowReader& operator=(const PngRowReader&) = delete;

    int Width() const;
    int Height() const;
    // The colour profile of its iCCP chunk; empty when it has none.
    QByteArray IccProfile() const;

    // An interlaced picture is sent in seven passes, each over the whole
    // picture: no row is whole before the last pass, so it cannot be read
    // row by row. Read refuses it.
    bool Interlaced() const;

    // Decodes the rows from the top down to the last row of area and writes
    // area's pixels to out, rows strideInPixels apart. When that is the last
    // row of the picture the rest of the file is read and checked as Qt's
    // reader does; otherwise no pixel data below it is read, and only the
    // chunks that follow are walked by their lengths to the end chunk, so
    // that a file cut short is refused. Throws Failure for a damaged or cut
    // short file. Once per reader.
    void Read(PixelRect area, std::uint32_t* out, std::ptrdiff_t strideInPixels);

    // As Read, but hands each row of area to the sink in order, as soon as
    // it is decoded, instead of keeping them: memory stays about two rows.
    using RowSink = std::function<void(const std::uint32_t* pixels)>;
    void ReadRows(PixelRect area, const RowSink& sink);

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace lumivex
