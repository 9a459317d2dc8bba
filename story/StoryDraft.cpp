/*
 * Keeps the edited story with two stacks of whole earlier and later stories. Every edit goes
 * through Change, which edits a copy and, only when the copy differs, pushes the old story on the
 * undo stack and clears the redo stack. Undo and Redo move the current story onto one stack and
 * take the top of the other. Open clears both stacks; Saved clears only the modified mark.
 */
#include "story/StoryDraft.h"

#include <algorithm>

namespace lumivex {

void StoryDraft::Change(const std::function<void(Story&)>& change)
{
    Story changed = story_;
    change(changed);
    // An edit that changes nothing, such as one with an index out of range, leaves no step and no
    // modified mark.
    if (changed == story_)
        return;
    undo_.push_back(std::move(story_));
    redo_.clear();
    story_ = std::move(changed);
    modified_ = true;
}

void StoryDraft::AddShot(const std::string& picture, std::size_t at)
{
    Change([&](Story& s) {
        at = std::min(at, s.Shots.size());
        Shot shot;
        shot.PicturePath = picture;
        shot.Propose = true;
        s.Shots.insert(s.Shots.begin() + static_cast<std::ptrdiff_t>(at), shot);
        // Joins stay one fewer than shots: at 0 the new join goes first, joining the new shot to
        // the old first; elsewhere it is Joins[at - 1], the join into the new shot.
        if (s.Shots.size() > 1)
            s.Joins.insert(s.Joins.begin() + static_cast<std::ptrdiff_t>(at == 0 ? 0 : at - 1), Transition {});
    });
}

void StoryDraft::RemoveShot(std::size_t shot)
{
    Change([&](Story& s) {
        if (shot >= s.Shots.size())
            return;
        s.Shots.erase(s.Shots.begin() + static_cast<std::ptrdiff_t>(shot));
        // The join into the removed shot goes, or for the first shot the join out of it; a lone
        // shot has none.
        if (!s.Joins.empty())
            s.Joins.erase(s.Joins.begin() + static_cast<std::ptrdiff_t>(shot == 0 ? 0 : shot - 1));
    });
}

void StoryDraft::MoveShot(std::size_t from, std::size_t to)
{
    Change([&](Story& s) {
        if (from >= s.Shots.size() || s.Shots.size() < 2)
            return;
        to = std::min(to, s.Shots.size() - 1);
        // The join into the shot travels with it; the first shot has none.
        const Transition join = from == 0 ? Transition {} : s.Joins[from - 1];
        Shot moved = std::move(s.Shots[from]);
        s.Shots.erase(s.Shots.begin() + static_cast<std::ptrdiff_t>(from));
        // Safe to index: from is in range and there are at least two shots, so at least one join.
        s.Joins.erase(s.Joins.begin() + static_cast<std::ptrdiff_t>(from == 0 ? 0 : from - 1));
        s.Shots.insert(s.Shots.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
        // Moved to the front, it has no join into it: the shot after it gets the default.
        s.Joins.insert(s.Joins.begin() + static_cast<std::ptrdiff_t>(to == 0 ? 0 : to - 1), to == 0 ? Transition {} : join);
    });
}

void StoryDraft::SetJoin(std::size_t shot, Transition join)
{
    Change([&](Story& s) {
        if (shot == 0 || shot > s.Joins.size())
            return;
        // A cut lasts no time, as StoryText writes it.
        if (join.What == Transition::Kind::Cut)
            join.Ms = 0;
        s.Joins[shot - 1] = join;
    });
}

void StoryDraft::SetLines(std::size_t shot, const std::vector<std::string>& lines)
{
    Change([&](Story& s) {
        if (shot >= s.Shots.size())
            return;
        s.Shots[shot].NodeLines = lines;
        // Clearing the lines makes the shot proposed again.
        s.Shots[shot].Propose = lines.empty();
    });
}

void StoryDraft::SetMusic(const std::string& music)
{
    Change([&](Story& s) {
        s.Music = music;
        // Without music there are no beats to follow.
        if (music.empty())
            s.OnBeat = false;
    });
}

void StoryDraft::SetOnBeat(bool onBeat)
{
    Change([&](Story& s) { s.OnBeat = onBeat && !s.Music.empty(); });
}

void StoryDraft::Undo()
{
    if (undo_.empty())
        return;
    redo_.push_back(std::move(story_));
    story_ = std::move(undo_.back());
    undo_.pop_back();
    // A step back counts as a change even when it returns to the saved story.
    modified_ = true;
}

void StoryDraft::Redo()
{
    if (redo_.empty())
        return;
    undo_.push_back(std::move(story_));
    story_ = std::move(redo_.back());
    redo_.pop_back();
    modified_ = true;
}

void StoryDraft::Open(Story story, std::string path)
{
    story_ = std::move(story);
    path_ = std::move(path);
    undo_.clear();
    redo_.clear();
    modified_ = false;
}

void StoryDraft::Saved(std::string path)
{
    path_ = std::move(path);
    modified_ = false;
}

} // namespace lumivex
