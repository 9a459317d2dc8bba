/*
 * Turns a pan fault's kind and field into a short word each, for logs and tests, with one switch
 * per enumeration.
 */
#include "path/PanFault.h"

namespace lumivex {

const char* KindName(PanFault::Kind kind)
{
    switch (kind) {
    case PanFault::Kind::TooFewNodes:
        return "too few nodes";
    case PanFault::Kind::TooManyLines:
        return "too many lines";
    case PanFault::Kind::UnusableSpeed:
        return "unusable speed";
    case PanFault::Kind::SameTwice:
        return "same place twice";
    case PanFault::Kind::ZeroLength:
        return "zero length";
    case PanFault::Kind::PositionOutOfRange:
        return "position out of range";
    case PanFault::Kind::StepLost:
        return "step lost";
    case PanFault::Kind::TooLong:
        return "too long";
    case PanFault::Kind::UnusableZoom:
        return "unusable zoom";
    case PanFault::Kind::UnusablePause:
        return "unusable pause";
    }
    // A value outside the listed kinds, such as an integer cast to Kind, leaves the switch and
    // reads as "fault".
    return "fault";
}

const char* FieldName(PanFault::Field field)
{
    switch (field) {
    case PanFault::Field::X:
        return "X";
    case PanFault::Field::Y:
        return "Y";
    case PanFault::Field::Speed:
        return "speed";
    case PanFault::Field::Zoom:
        return "zoom";
    case PanFault::Field::Pause:
        return "pause";
    case PanFault::Field::None:
        break;
    }
    // Field::None gives the empty string, as does any value outside the listed fields, so a fault
    // tied to no field names none.
    return "";
}

} // namespace lumivex
