/*
 * Reads and writes the story text: ReadStory goes line by line, stripping comments with Meaning
 * and splitting words with FirstWord, and refuses at the first bad line, giving its number and an
 * empty story. A transition line waits as pending until the next picture line makes it the join
 * into that shot. StoryText writes a story in the form ReadStory reads; StoryFilePath and
 * NameInStory turn names in a story into paths and back, relative to the story's folder.
 */
#include "story/StoryFile.h"

#include "path/LineSource.h"

#include <cctype>
#include <charconv>
#include <filesystem>

namespace lumivex {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t';
}

// The line without its comment and the spaces around what is left.
std::string_view Meaning(std::string_view line)
{
    for (std::size_t at = 0; at < line.size(); ++at)
        if (line[at] == '#' && (at == 0 || IsSpace(line[at - 1]))) {
            line = line.substr(0, at);
            break;
        }
    while (!line.empty() && IsSpace(line.front()))
        line.remove_prefix(1);
    // A carriage return at the end is dropped, so lines ending in CRLF read the same.
    while (!line.empty() && (IsSpace(line.back()) || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

// The first word and the rest after the spaces that follow it.
std::pair<std::string_view, std::string_view> FirstWord(std::string_view text)
{
    std::size_t end = 0;
    // The word ends at the first space or tab; text from Meaning has none in front.
    while (end < text.size() && !IsSpace(text[end]))
        ++end;
    std::string_view rest = text.substr(end);
    while (!rest.empty() && IsSpace(rest.front()))
        rest.remove_prefix(1);
    return {text.substr(0, end), rest};
}

std::optional<Transition> TransitionOf(std::string_view words, std::string& why)
{
    const auto [kind, rest] = FirstWord(words);
    const auto [time, extra] = FirstWord(rest);
    // "dissolve 300 slow" is refused here.
    if (!extra.empty()) {
        why = "too many words after 'transition " + std::string(kind) + "'";
        return std::nullopt;
    }
    if (kind == "cut") {
        if (!time.empty()) {
            why = "a cut takes no time";
            return std::nullopt;
        }
        return Transition {Transition::Kind::Cut, 0};
    }
    Transition join;
    if (kind == "dissolve")
        join.What = Transition::Kind::Dissolve;
    else if (kind == "dip")
        join.What = Transition::Kind::Dip;
    else {
        why = "a transition is 'dissolve MS', 'dip MS' or 'cut', not '" + std::string(kind) + "'";
        return std::nullopt;
    }
    // No time given keeps the default 500 ms.
    if (time.empty())
        return join;
    int ms = 0;
    const auto [end, error] = std::from_chars(time.data(), time.data() + time.size(), ms);
    // from_chars must take the whole word: "300ms" stops at 'm' and is refused, as are "0",
    // "10001" and "+300".
    if (error != std::errc() || end != time.data() + time.size() || ms < 1 || ms > Transition::MaxMs) {
        why = "a " + std::string(kind) + " lasts a whole number of milliseconds from 1 to "
            + std::to_string(Transition::MaxMs) + ", not '" + std::string(time) + "'";
        return std::nullopt;
    }
    join.Ms = ms;
    return join;
}

} // namespace

StoryReading ReadStory(std::string_view text)
{
    StoryReading reading;
    Story& story = reading.Read;
    const auto refuse = [&reading](int line, std::string reason) {
        reading.Refusal = StoryRefusal {line, std::move(reason)};
        reading.Read = {};
        return reading;
    };
    // The line of 'beats', for the refusal when no music is given.
    int beatsLine = 0;
    // The join named since the last shot, and its line (0: none named).
    Transition pending;
    int pendingLine = 0;
    // The last shot must be finished by the next 'picture' or the text's end: it needs node lines
    // or 'propose'.
    const auto endShot = [&]() -> std::optional<std::string> {
        if (story.Shots.empty())
            return std::nullopt;
        const Shot& shot = story.Shots.back();
        if (!shot.Propose && shot.NodeLines.empty())
            return "the shot of line " + std::to_string(shot.Line)
                + " has no node lines: give its nodes, or 'propose'";
        return std::nullopt;
    };
    const std::vector<std::string> lines = SplitAtLineBreaks(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const std::string_view line = Meaning(lines[i]);
        if (line.empty())
            continue;
        // Any line whose first character is not a letter is a node line; the cast keeps isalpha
        // defined for bytes above 127.
        if (!std::isalpha(static_cast<unsigned char>(line.front()))) {
            // A node line, read as the window reads it when the shot plays.
            if (story.Shots.empty())
                return refuse(number, "a node line before the first 'picture'");
            Shot& shot = story.Shots.back();
            if (shot.Propose)
                return refuse(number, "node lines after 'propose': give one or the other");
            shot.NodeLines.emplace_back(line);
            continue;
        }
        const auto [word, rest] = FirstWord(line);
        if (word == "picture") {
            if (rest.empty())
                return refuse(number, "'picture' needs the picture's path");
            if (auto why = endShot())
                return refuse(story.Shots.back().Line, *why);
            if (!story.Shots.empty())
                story.Joins.push_back(pendingLine > 0 ? pending : Transition {});
            pendingLine = 0;
            story.Shots.push_back(Shot {std::string(rest), {}, false, number});
        } else if (word == "music") {
            if (rest.empty())
                return refuse(number, "'music' needs the music file's path");
            if (!story.Music.empty())
                return refuse(number, "a second 'music': a story has one music track");
            story.Music = std::string(rest);
        } else if (word == "beats") {
            if (!rest.empty())
                return refuse(number, "'beats' takes nothing after it");
            story.OnBeat = true;
            beatsLine = number;
        } else if (word == "propose") {
            if (story.Shots.empty())
                return refuse(number, "'propose' before the first 'picture'");
            if (!rest.empty())
                return refuse(number, "'propose' takes nothing after it");
            Shot& shot = story.Shots.back();
            if (!shot.NodeLines.empty())
                return refuse(number, "'propose' after node lines: give one or the other");
            if (shot.Propose)
                return refuse(number, "'propose' twice for one shot");
            shot.Propose = true;
        } else if (word == "transition") {
            if (story.Shots.empty())
                return refuse(number, "a transition before the first 'picture'");
            if (pendingLine > 0)
                return refuse(number, "a second transition; line " + std::to_string(pendingLine) + " gave one");
            std::string why;
            const std::optional<Transition> join = TransitionOf(rest, why);
            if (!join)
                return refuse(number, why);
            pending = *join;
            pendingLine = number;
        } else {
            return refuse(number,
                "'" + std::string(word)
                    + "' is not a story line: 'picture PATH', node lines, 'propose', 'transition', 'music PATH' or "
                      "'beats'");
        }
    }
    if (story.Shots.empty())
        return refuse(0, "no 'picture' line: a story needs at least one shot");
    if (auto why = endShot())
        return refuse(story.Shots.back().Line, *why);
    if (pendingLine > 0)
        return refuse(pendingLine, "a transition after the last shot: nothing follows it");
    // Checked at the end, as 'music' may come after 'beats'.
    if (story.OnBeat && story.Music.empty())
        return refuse(beatsLine, "'beats' needs the music: add a 'music PATH' line");
    return reading;
}

std::string StoryText(const Story& story)
{
    std::string text;
    if (!story.Music.empty())
        text += "music " + story.Music + "\n";
    if (story.OnBeat)
        text += "beats\n";
    // The blank line follows the music lines only when there are any.
    if (!text.empty())
        text += "\n";
    for (std::size_t i = 0; i < story.Shots.size(); ++i) {
        const Shot& shot = story.Shots[i];
        if (i > 0) {
            // Needs Joins to hold at least one fewer than Shots, as StoryDraft and ReadStory keep
            // them.
            const Transition& join = story.Joins[i - 1];
            switch (join.What) {
            case Transition::Kind::Cut:
                text += "transition cut\n";
                break;
            case Transition::Kind::Dissolve:
                text += "transition dissolve " + std::to_string(join.Ms) + "\n";
                break;
            case Transition::Kind::Dip:
                text += "transition dip " + std::to_string(join.Ms) + "\n";
                break;
            }
            text += "\n";
        }
        text += "picture " + shot.PicturePath + "\n";
        if (shot.Propose)
            text += "propose\n";
        for (const std::string& line : shot.NodeLines)
            text += line + "\n";
    }
    return text;
}

std::string StoryFilePath(const std::string& storyPath, const std::string& named)
{
    const std::filesystem::path file(named);
    // A story at "/m/s/t.story" naming "p/a.jpg" gives "/m/s/p/a.jpg"; a story path with no folder
    // leaves the name as given.
    if (file.is_absolute())
        return named;
    const std::filesystem::path folder = std::filesystem::path(storyPath).parent_path();
    return folder.empty() ? named : (folder / file).string();
}

std::string NameInStory(const std::string& storyPath, const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = fs::absolute(fs::path(storyPath), error).parent_path();
    const fs::path file = fs::absolute(fs::path(path), error).lexically_normal();
    // When making a path absolute fails, the path is returned as given.
    if (error)
        return path;
    const fs::path relative = file.lexically_relative(folder);
    // A path outside the story's folder, or on another root (relative empty), stays absolute: for
    // "/m/s/t.story", "/m/p.jpg" stays whole and "/m/s/q/p.jpg" becomes "q/p.jpg".
    if (relative.empty() || *relative.begin() == "..")
        return file.string();
    return relative.string();
}

} // namespace lumivex
