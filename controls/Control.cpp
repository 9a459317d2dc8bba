#include "controls/Control.h"

#include "base/Failure.h"

#include <cmath>
#include <limits>

namespace lumivex {

float ToTwips(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        throw Failure(FailureKind::Refused, "a place or size outside the range of a 32-bit real");
    return static_cast<float>(value);
}

Control::Control(double left, double top, double width, double height)
    : left_(ToTwips(left))
    , top_(ToTwips(top))
    , width_(ToTwips(width))
    , height_(ToTwips(height))
{
}

} // namespace lumivex
