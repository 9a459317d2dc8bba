#include "picture/VipsLibrary.h"

#include "base/Failure.h"

#include <QLoggingCategory>

#include <vips/vips.h>

#include <algorithm>
#include <mutex>

namespace lumivex {

namespace {

Q_LOGGING_CATEGORY(VipsLog, "lumivex.picture.vips")

thread_local int warningsHere = 0;

// Warnings that say what libvips leaves out, not that the data is wrong: a
// TIFF's directory chain that loops back is cut where it loops, the pages
// before it read as they are.
bool SaysLeftOut(const gchar* message)
{
    const std::string text = message ? message : "";
    return text.find("ignoring") != std::string::npos || text.find("nknown field") != std::string::npos
        || text.find("IFD looping") != std::string::npos;
}

void ToPictureLog(const gchar*, GLogLevelFlags level, const gchar* message, gpointer)
{
    if ((level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) && !SaysLeftOut(message))
        ++warningsHere;
    if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL))
        qCWarning(VipsLog) << message;
    else
        qCDebug(VipsLog) << message;
}

bool Start()
{
    if (VIPS_INIT("lumivex") != 0)
        return false;
    // Nothing is kept between decodes: a file changed on disk must be read
    // again, and memory stays what the decode itself takes.
    vips_cache_set_max(0);
    vips_cache_set_max_mem(0);
    vips_cache_set_max_files(0);
    // Only the loaders picture/ names are ever called; the rest stay shut.
    vips_block_untrusted_set(TRUE);
    // libvips counts its JPEG XL loader among them while it is young; it is
    // the one way those files load.
    vips_operation_block_set("VipsForeignLoadJxlSource", FALSE);
    g_log_set_handler("VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK), ToPictureLog, nullptr);
    return true;
}

} // namespace

void StartVipsLibrary()
{
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] { started = Start(); });
    if (!started)
        throw Failure(PictureRefusal::Unreadable, "the picture library cannot start");
}

int VipsWarningsOnThisThread()
{
    return warningsHere;
}

std::string TakeVipsError()
{
    char* text = vips_error_buffer_copy();
    std::string error = text ? text : "";
    g_free(text);
    std::replace(error.begin(), error.end(), '\n', ' ');
    while (!error.empty() && error.back() == ' ')
        error.pop_back();
    return error;
}

} // namespace lumivex
