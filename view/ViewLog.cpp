/*
 * Defines the view's logging category; rules select it as lumivex.view.
 */
#include "view/ViewLog.h"

Q_LOGGING_CATEGORY(ViewLog, "lumivex.view")
