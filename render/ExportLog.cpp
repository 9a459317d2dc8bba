/*
 * Defines the logging category, named lumivex.export, that export failures are logged to.
 */
#include "render/ExportLog.h"

Q_LOGGING_CATEGORY(ExportLog, "lumivex.export")
