#pragma once

// The story file: plain UTF-8 text a person can write and read.
//
//   # a comment: '#' at a line's start or after a space, to the line's end
//   picture beach.jpg            starts a shot; the path is relative to the story's folder
//   -900,-450,5                  the shot's node lines, exactly as the window writes them
//   0,0,8,2
//   transition dissolve 500      the join to the next shot: dissolve MS, dip MS (through
//                                black) or cut; a dissolve of 500 ms when none is given
//   picture family.jpg
//   propose                      the proposed path of this picture instead of node lines
//   music song.mp3               the music under the whole video (once, anywhere)
//   beats                        the changes of picture on the music's beats
//
// Lines end with LF or CR LF; blank lines are skipped.

#include "story/Story.h"

#include <optional>
#include <string>
#include <string_view>

namespace lumivex {

// Why a text is not a story: the line (from 1; 0 for the whole text) and the reason.
struct StoryRefusal {
    int Line = 0;
    std::string Reason;
};

struct StoryReading {
    Story Read;
    std::optional<StoryRefusal> Refusal;
};

// The story the text tells, or the first line that is not one and why.
StoryReading ReadStory(std::string_view text);

// The text of a story, which ReadStory reads back as the same story.
std::string StoryText(const Story& story);

// The path of a file the story names (a shot's picture, the music): as
// written when absolute, else in the folder of the story file at `storyPath`.
std::string StoryFilePath(const std::string& storyPath, const std::string& named);
inline std::string ShotPicturePath(const std::string& storyPath, const Shot& shot)
{
    return StoryFilePath(storyPath, shot.PicturePath);
}

// How a story saved at `storyPath` names the file at `path`: relative to
// the story's folder when it lies in it or below, else as given.
std::string NameInStory(const std::string& storyPath, const std::string& path);

} // namespace lumivex
