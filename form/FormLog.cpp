/*
 * Defines the form's log category and turns an exception a handler let escape into words for that
 * log.
 */
#include "form/FormLog.h"

Q_LOGGING_CATEGORY(FormLog, "lumivex.form")

namespace lumivex {

const char* CaughtReason(const std::exception_ptr& caught)
{
    try {
        // Rethrowing lets the catch clauses below sort the stored exception by type.
        std::rethrow_exception(caught);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an exception of an unknown type";
    }
}

} // namespace lumivex
