#pragma once

// A story being edited in the window: the story, where it is saved, and its
// steps back and forth. Every change is one step that Undo takes back whole.
// Plain data, testable without a display.

#include "story/Story.h"

#include <functional>
#include <string>
#include <vector>

namespace lumivex {

class StoryDraft {
public:
    const Story& Tale() const { return story_; }
    // The file it was opened from or last saved to; empty for a new story.
    const std::string& Path() const { return path_; }
    // Changed since it was opened or saved.
    bool Modified() const { return modified_; }

    // A new shot of `picture` (a proposed path, until node lines are given)
    // at `at` (clamped to the end), joined to the one before by the default
    // dissolve.
    void AddShot(const std::string& picture, std::size_t at);
    void RemoveShot(std::size_t shot);
    // Moves a shot to `to`: its join comes with it, as the join before it.
    void MoveShot(std::size_t from, std::size_t to);
    // The join into `shot` (from 1).
    void SetJoin(std::size_t shot, Transition join);
    // The shot's node lines (none: proposed).
    void SetLines(std::size_t shot, const std::vector<std::string>& lines);
    void SetMusic(const std::string& music);
    void SetOnBeat(bool onBeat);

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    void Undo();
    void Redo();

    // A story read from `path` replaces this one; its steps are forgotten.
    void Open(Story story, std::string path);
    // The story was written to `path`.
    void Saved(std::string path);

private:
    // Applies `change` as one step, unless it changes nothing.
    void Change(const std::function<void(Story&)>& change);

    Story story_;
    std::string path_;
    bool modified_ = false;
    std::vector<Story> undo_;
    std::vector<Story> redo_;
};

} // namespace lumivex
