#pragma once

#include <string>

namespace lumivex {

// Starts libvips once for the whole program, from whichever thread asks
// first: its operation cache off (every decode is read from its own open
// file, never from an earlier one), loaders of untrusted kinds blocked, its
// warnings sent to the picture log. Throws Failure when libvips cannot start.
void StartVipsLibrary();

// How many warnings libvips has given on this thread so far. A decoder's
// warning while pixels are read (a JPEG strip of another size than its TIFF
// declares) means pixels that are not the file's: the read is refused.
int VipsWarningsOnThisThread();

// libvips's last errors on this thread, taken from its error buffer (which
// is then empty), in one line.
std::string TakeVipsError();

} // namespace lumivex
