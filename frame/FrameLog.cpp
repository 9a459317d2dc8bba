#include "frame/FrameLog.h"

// A refused picture is shown in the caption; the decoder's own words go to
// the log only when asked for, so that a folder of damaged files stays quiet.
Q_LOGGING_CATEGORY(LoadingLog, "lumivex.frame.loading", QtWarningMsg)
