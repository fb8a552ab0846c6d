/*
 * Lists the nine extensions in one fixed order and turns them into two reports: the usable ones
 * with their agreed version, and the rest with the reason each is unusable.
 */
#include "zoriva/x11/X11Extensions.hpp"

#include <spdlog/fmt/fmt.h>

namespace zoriva::x11 {

std::vector<const ExtensionInfo*> X11Extensions::all() const {
    return {&randr, &composite, &damage, &shm, &render, &xfixes, &xinput, &xtest, &xkb};
}

std::vector<std::string> X11Extensions::found() const {
    std::vector<std::string> names;
    for (const ExtensionInfo* info : all()) {
        // Each entry reads like "RANDR 1.6".
        if (info->usable) names.push_back(fmt::format("{} {}.{}", info->name, info->major, info->minor));
    }
    return names;
}

std::vector<std::string> X11Extensions::missing() const {
    std::vector<std::string> names;
    for (const ExtensionInfo* info : all()) {
        if (info->usable) continue;
        // A present extension that is unusable shows the version it agreed to, as in "XFIXES (4.0
        // is too old)".
        names.push_back(info->present ? fmt::format("{} ({}.{} is too old)", info->name, info->major, info->minor)
                                      : fmt::format("{} (missing)", info->name));
    }
    return names;
}

}  // namespace zoriva::x11
