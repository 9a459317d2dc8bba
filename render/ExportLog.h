#pragma once

#include <QLoggingCategory>

// Where the export logs a failure, once, where it is caught.
Q_DECLARE_LOGGING_CATEGORY(ExportLog)
