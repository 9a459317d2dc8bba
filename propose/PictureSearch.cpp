/*
 * Looks at a picture through one of two routes: a search handed in by UsePictureSearch, or the
 * entry of the sight module, loaded on the first call that has no given search. The mutex guards
 * only the choice and the one-time load; the search itself runs outside the lock on copies of
 * both. LookAtPicture fills in the face model path, turns a failing entry into a Failure, and
 * keeps only the first fallback note in the process.
 */
#include "propose/PictureSearch.h"

#include "base/Failure.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>

namespace lumivex {

namespace {

using Entry = bool (*)(const Picture*, int, int, const SearchOptions*, Sightings*, std::string*);

// Held while `given` and `loaded` are read or set; `loaded`, once set, is kept for the process.
std::mutex guard;
PictureSearch given;
Entry loaded = nullptr;

// The first search that falls back on the cascade says so; later ones not.
std::atomic<bool> fallbackTold = false;

std::filesystem::path ProgramFolder()
{
    // With the error_code overload, a failed read returns an empty path, so the folders built from
    // it become relative to the current folder.
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

// The module beside the program (the build tree) or where the package puts
// it, found from the program's own place: no path is built in.
Entry LoadModule()
{
    const std::filesystem::path program = ProgramFolder();
    std::string reasons;
    const auto note = [&](const std::string& reason) { reasons += (reasons.empty() ? "" : "; ") + reason; };
    // The program's own folder is tried first; the first module that opens and has the entry wins.
    for (const std::filesystem::path& folder : {program, program / LUMIVEX_SIGHT_FROM_BINARY}) {
        const std::string path = (folder / SightModuleName).string();
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            // Each folder's reason is kept, so the thrown message names why every place failed.
            note(::dlerror());
            continue;
        }
        if (auto entry = reinterpret_cast<Entry>(::dlsym(module, "lumivex_look_at_picture")))
            return entry;
        note(path + " has no picture search");
    }
    throw Failure(FailureKind::Refused, "the picture search cannot be loaded: " + reasons);
}

} // namespace

std::string FaceModelPath()
{
    const std::filesystem::path program = ProgramFolder();
    const std::filesystem::path installed = (program / LUMIVEX_SHARE_FROM_BINARY / FaceModelName).lexically_normal();
    for (const std::filesystem::path& path : {program / FaceModelName, installed}) {
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error))
            return path.string();
    }
    // The installed place is returned even when no file is there.
    return installed.string();
}

void UsePictureSearch(PictureSearch search)
{
    const std::lock_guard lock(guard);
    given = std::move(search);
}

Sightings LookAtPicture(const Picture& copy, int width, int height, const SearchOptions& options)
{
    PictureSearch search;
    Entry entry = nullptr;
    {
        const std::lock_guard lock(guard);
        // A given search means the module is never loaded; if LoadModule throws, `loaded` stays
        // null and the next call tries again.
        if (!given && !loaded)
            loaded = LoadModule();
        search = given;
        entry = loaded;
    }
    SearchOptions given = options;
    if (given.FaceModel.empty())
        given.FaceModel = FaceModelPath();
    const auto stopped = [&] { return options.Stop && options.Stop(); };
    Sightings found;
    if (search) {
        found = search(copy, width, height, given);
    } else {
        std::string failure;
        if (!entry(&copy, width, height, &given, &found, &failure))
            throw stopped() ? Failure(FailureKind::Stopped, failure) : Failure(FailureKind::Refused, failure);
    }
    // exchange returns the old flag: the first non-empty note sets it and is kept, and every later
    // note is cleared.
    if (!found.Note.empty() && fallbackTold.exchange(true))
        found.Note.clear();
    return found;
}

} // namespace lumivex
