#pragma once

#include <QLoggingCategory>

// Where the frame's handlers log what they could not do.
Q_DECLARE_LOGGING_CATEGORY(LoadingLog)
