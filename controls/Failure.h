#pragma once

#include <stdexcept>
#include <string>

namespace lumivex {

// The one failure type of the program: an arithmetic fault, a value a control
// refuses or a picture that cannot be decoded. Thrown where the fault happens;
// caught by the handler that guards itself or by the event dispatch.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& what)
        : std::runtime_error(what)
    {
    }
};

} // namespace lumivex
