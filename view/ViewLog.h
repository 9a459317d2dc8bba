#pragma once

#include <QLoggingCategory>

// Where the view logs an input or an event whose handling ended by a failure.
Q_DECLARE_LOGGING_CATEGORY(ViewLog)
