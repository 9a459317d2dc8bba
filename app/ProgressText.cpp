/*
 * Formats lumivex-render's progress figures. ProgressText gives the frame count and percent and,
 * in its terminal form, the speed as frames done over elapsed seconds and the time left, which
 * ClockText writes as a clock.
 */
#include "app/ProgressText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lumivex {

std::string ClockText(double seconds)
{
    // Bounded so that any speed, however slow, gives a number.
    const double bounded = seconds > 0 ? std::min(seconds, 1e12) : 0.0; // NaN too gives 0
    // Rounded up, so 0.2 s left shows as "0:01".
    const auto whole = static_cast<long long>(std::ceil(bounded));
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

std::string ProgressText(std::int64_t done, std::int64_t total, double elapsedSeconds, bool terminal)
{
    // The percent is rounded down: 40*100/300 gives 13. A total of 0 or less reads as 100%.
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    std::string text = "frame " + std::to_string(done) + " of " + std::to_string(total) + " ("
        + std::to_string(percent) + "%)";
    if (!terminal || done <= 0 || !(elapsedSeconds > 0) || !std::isfinite(elapsedSeconds))
        return text;
    const double fps = static_cast<double>(done) / elapsedSeconds;
    char speed[48];
    std::snprintf(speed, sizeof speed, ", %.1f fps", fps);
    text += speed;
    // The time left is the frames left at the measured speed: 260 frames at 20 fps gives 13 s,
    // shown as "0:13".
    if (done < total)
        text += ", " + ClockText(static_cast<double>(total - done) / fps) + " left";
    return text;
}

} // namespace lumivex
