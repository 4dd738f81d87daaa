/*
 * Decides which environment variables keep the process off an absent session bus, then writes them
 * into its own environment; the decision takes the environment and the socket check as functions,
 * so it can run on any environment given.
 */
#include "session_bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace session {

std::vector<Setting> ForAbsentBus(const std::function<const char*(const char*)>& lookup,
                                  const std::function<bool(const std::string&)>& isUserBus) {
    const char* address = lookup("DBUS_SESSION_BUS_ADDRESS");
    // An empty address counts as unset, so the check goes on to the runtime folder's socket.
    if (address && *address) return {};
    const char* runtimeDir = lookup("XDG_RUNTIME_DIR");
    if (runtimeDir && *runtimeDir && isUserBus(std::string(runtimeDir) + "/bus")) return {};

    std::vector<Setting> settings = {{"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
    const char* backend = lookup("GSETTINGS_BACKEND");
    // An empty GSETTINGS_BACKEND counts as no choice and is replaced by memory.
    if (!backend || !*backend) settings.emplace_back("GSETTINGS_BACKEND", "memory");
    return settings;
}

bool IsUserBusSocket(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode) &&
           status.st_uid == ::getuid();
}

void KeepOffAbsentBus() {
    // getenv's null for an unset variable is the null ForAbsentBus treats as unset.
    const auto lookup = [](const char* name) -> const char* { return std::getenv(name); };
    for (const Setting& setting : ForAbsentBus(lookup, IsUserBusSocket))
        ::setenv(setting.first.c_str(), setting.second.c_str(), 1);
}

}  // namespace session
