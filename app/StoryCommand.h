#pragma once

// lumivex-render's stories: --story renders a story file, --story-of prints
// a story of a folder's pictures.

#include "app/RenderOptions.h"

namespace lumivex {

// Renders the story file options.Story into options.Output; returns the exit status.
int RenderStory(const RenderOptions& options);

// Prints a story of the pictures in options.StoryOf, each shot proposed;
// returns the exit status.
int PrintFolderStory(const RenderOptions& options);

} // namespace lumivex
