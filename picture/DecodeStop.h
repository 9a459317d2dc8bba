#pragma once

#include <functional>

namespace lumivex {

// Whether a decode on this thread should stop: asked between the rows of every
// long decode (and between the pieces of the file a header scan reads). While
// a DecodeStopScope lives, its check is the one asked; without one, a decode
// never stops early. A stopped decode throws Failure(FailureKind::Stopped).
class DecodeStopScope {
public:
    explicit DecodeStopScope(std::function<bool()> stop);
    ~DecodeStopScope();
    DecodeStopScope(const DecodeStopScope&) = delete;
    DecodeStopScope& operator=(const DecodeStopScope&) = delete;

private:
    std::function<bool()> previous_;
};

// Throws Failure(FailureKind::Stopped) when this thread's check says stop.
void StopDecodeIfAsked();

} // namespace lumivex
