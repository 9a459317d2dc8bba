#include "propose/PictureSearch.h"

#include "base/Failure.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>

namespace lumivex {

namespace {

using Entry = bool (*)(const Picture*, int, int, const SearchOptions*, Sightings*, std::string*);

std::mutex guard;
PictureSearch given;
Entry loaded = nullptr;

// The module beside the program (the build tree) or where the package puts
// it, found from the program's own place: no path is built in.
Entry LoadModule()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    std::string reasons;
    for (const std::filesystem::path& folder :
        {program.parent_path(), program.parent_path() / LUMIVEX_SIGHT_FROM_BINARY}) {
        const std::string path = (folder / SightModuleName).string();
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            reasons += std::string(reasons.empty() ? "" : "; ") + ::dlerror();
            continue;
        }
        if (auto entry = reinterpret_cast<Entry>(::dlsym(module, "lumivex_look_at_picture")))
            return entry;
        reasons += "; " + path + " has no picture search";
    }
    throw Failure(FailureKind::Refused, "the picture search cannot be loaded: " + reasons);
}

} // namespace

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
        if (!given && !loaded)
            loaded = LoadModule();
        search = given;
        entry = loaded;
    }
    if (search)
        return search(copy, width, height, options);
    Sightings found;
    std::string failure;
    if (!entry(&copy, width, height, &options, &found, &failure))
        throw Failure(FailureKind::Refused, failure);
    return found;
}

} // namespace lumivex
