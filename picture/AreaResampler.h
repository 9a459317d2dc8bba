#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace lumivex {

// One axis of a resampling: the span [Start, Start + Length) of a picture's
// own pixels along the axis, made OutCount pixels long. The pixels handed in
// may be the picture's own (Step 1) or already reduced by a decoder, each
// then covering Step of the picture's own pixels, the last one only what is
// left of Full, the picture's own length.
struct ResampleSpan {
    std::int64_t Start = 0;
    std::int64_t Length = 0;
    int OutCount = 0;
    int Step = 1;
    std::int64_t Full = 0;
};

// Which handed-in pixels each output pixel covers, and by how much: the
// exact share of the output pixel's span that each one's span fills.
struct AxisCoverage {
    int FirstSource = 0; // the first handed-in pixel any output covers
    int SourceCount = 0; // how many handed-in pixels, from FirstSource, are needed
    std::vector<int> First; // per output pixel, relative to FirstSource
    std::vector<int> Count;
    std::vector<int> Offset; // of each output pixel's weights in Weights
    std::vector<float> Weights; // summing to 1 for each output pixel
};

AxisCoverage CoverageOf(const ResampleSpan& span);

// Scales premultiplied ARGB32 rows down by averaging over the exact area each
// output pixel covers (a box filter with fractional edges), one axis after the
// other, while the rows stream in: memory is a few rows, never a picture.
// Equal sizes give an exact copy. No output side may be larger than its span.
class AreaResampler {
public:
    // Takes each finished output row: its index from the top and OutCount
    // pixels of the horizontal span.
    using RowSink = std::function<void(int row, const std::uint32_t* pixels)>;

    AreaResampler(const ResampleSpan& horizontal, const ResampleSpan& vertical, RowSink sink);

    // The handed-in columns and rows that are needed: AddRow takes the rows
    // from FirstRow() on, in order, each starting at column FirstColumn().
    int FirstColumn() const { return columns_.FirstSource; }
    int ColumnCount() const { return columns_.SourceCount; }
    int FirstRow() const { return rows_.FirstSource; }
    int RowCount() const { return rows_.SourceCount; }

    void AddRow(const std::uint32_t* pixels);

    // Every output row has been handed to the sink.
    bool Done() const { return emitted_ == static_cast<int>(rows_.First.size()); }

private:
    void Emit(const std::vector<float>& sums);

    AxisCoverage columns_;
    AxisCoverage rows_;
    RowSink sink_;
    bool copy_ = false;
    int next_ = 0; // the next handed-in row, relative to FirstRow()
    int opened_ = 0; // output rows begun
    int emitted_ = 0; // output rows finished
    std::vector<float> across_; // the current row averaged across
    std::deque<std::vector<float>> open_; // output rows begun, not finished
    std::vector<std::uint32_t> out_;
};

} // namespace lumivex
