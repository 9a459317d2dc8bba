#pragma once

// A story: several pictures in one video, each shot a picture with its own
// pan, one after another, joined by transitions, under one music track.

#include <string>
#include <vector>

namespace lumivex {

// How one shot gives way to the next.
struct Transition {
    enum class Kind {
        Dissolve, // both shots move on their own paths and the frame is their mix
        Dip, // the first fades to black, then the second fades in from it
        Cut, // the next frame is the next shot's
    };
    Kind What = Kind::Dissolve;
    int Ms = 500; // how long the join lasts; 0 for a cut

    static constexpr int DefaultMs = 500;
    static constexpr int MaxMs = 10000;
    friend bool operator==(const Transition&, const Transition&) = default;
};

// One picture and its pan.
struct Shot {
    std::string PicturePath; // as the story names it: relative to the story's folder, or absolute
    std::vector<std::string> NodeLines; // as the window writes them; empty when Propose
    bool Propose = false; // the proposed path of the picture instead of node lines
    int Line = 0; // the story line that starts the shot (from 1), for messages
    friend bool operator==(const Shot&, const Shot&) = default;
};

struct Story {
    std::vector<Shot> Shots;
    // Joins[i] joins Shots[i] to Shots[i + 1]: one fewer than the shots.
    std::vector<Transition> Joins;
    // The music under the whole video, as the story names it; empty for none.
    std::string Music;
    // The changes of picture on the music's beats.
    bool OnBeat = false;
    friend bool operator==(const Story&, const Story&) = default;
};

} // namespace lumivex
