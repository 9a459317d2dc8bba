#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>

class QIODevice;

namespace lumivex {

// Reads a JPEG with libjpeg row by row, reduced while it is decoded by 1, 2,
// 4 or 8 in each direction (the decoder's own scaling of its 8 x 8 blocks,
// far cheaper than decoding every pixel), keeping only some columns and
// stopping after the last needed row. Rows come as premultiplied ARGB32
// (always opaque). Memory stays a few rows, plus, for a JPEG sent in several
// scans, its coefficients.
class JpegRowReader {
public:
    // Reads the file's header from its start. Throws Failure when libjpeg
    // refuses it.
    explicit JpegRowReader(QIODevice& file);
    ~JpegRowReader();
    JpegRowReader(const JpegRowReader&) = delete;
    JpegRowReader& operator=(const JpegRowReader&) = delete;

    int Width() const;
    int Height() const;
    // The colour profile its APP2 "ICC_PROFILE" segments hold; empty when
    // none, when they are damaged, or when the profile's colour space is not
    // the file's (an RGB profile in a CMYK file).
    const QByteArray& IccProfile() const;

    using RowSink = std::function<void(const std::uint32_t* pixels)>;

    // Decodes at 1 / reduction, each side then ceil(side / reduction) long,
    // and hands rows firstRow to firstRow + rowCount - 1 of that, each from
    // column firstColumn on, columnCount pixels, to the sink in order.
    // Throws Failure for a damaged file. Once per reader.
    void Read(int reduction, int firstRow, int rowCount, int firstColumn, int columnCount, const RowSink& sink);

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace lumivex
