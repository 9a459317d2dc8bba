#pragma once

#include <QLoggingCategory>

#include <exception>

// Where Form1 logs a handler that ended by a failure.
Q_DECLARE_LOGGING_CATEGORY(FormLog)

namespace lumivex {

// What escaped a handler, in words: the exception's own message, or that it
// was of an unknown type. Call only inside a catch block.
const char* CaughtReason(const std::exception_ptr& caught);

} // namespace lumivex
