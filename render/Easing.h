#pragma once

namespace lumivex {

// How a video's motion starts and stops. Off: at full speed at once, as
// playback moves. Ends: from rest and to rest at each end of the motion (and
// at each hold). Nodes: the same, and a change of speed at a node blended
// instead of taken at once.
enum class Easing { Off, Ends, Nodes };

} // namespace lumivex
