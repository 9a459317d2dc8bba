/*
 * Each thread keeps its stop check in a thread-local. A scope puts in its own check and, when it
 * ends, brings back the one it replaced, so scopes nest.
 */
#include "picture/DecodeStop.h"

#include "base/Failure.h"

#include <utility>

namespace lumivex {

namespace {

thread_local std::function<bool()> currentStop;

} // namespace

DecodeStopScope::DecodeStopScope(std::function<bool()> stop)
    : previous_(std::exchange(currentStop, std::move(stop)))
{
}

DecodeStopScope::~DecodeStopScope()
{
    currentStop = std::move(previous_);
}

void StopDecodeIfAsked()
{
    if (currentStop && currentStop())
        throw Failure(FailureKind::Stopped, "the decode was asked to stop");
}

} // namespace lumivex
