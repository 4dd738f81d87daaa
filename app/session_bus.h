// What the program does when it runs where no session bus can be found (a
// bare X server, ssh -X, xinit without a desktop).
//
// There, GTK's accessibility bridge and GLib would each ask for a session bus
// and, finding none, autolaunch one from this process (dbus-launch, a
// dbus-daemon and the accessibility bus with its registry), which writes
// below the home folder and keeps running after the program ends; dconf
// would create its shared-memory file in the home folder's cache. Telling
// GLib and libdbus that the session bus is disabled, and GSettings to keep
// its values in memory, prevents all of it. Where a session bus exists,
// nothing changes and the accessibility bridge works as everywhere else.
// No display is involved.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace session {

// One environment variable to set: name and value.
using Setting = std::pair<std::string, std::string>;

// The variables to set, given the environment (`lookup` returns a variable's
// value, or null when it is unset) and whether a path is the user's own bus
// socket. A session bus can be found when DBUS_SESSION_BUS_ADDRESS is set and
// not empty, or when $XDG_RUNTIME_DIR/bus is the user's own bus socket (the
// per-user bus, found there by libdbus and GLib alike); then nothing is set.
// Otherwise DBUS_SESSION_BUS_ADDRESS becomes "disabled:" (neither library
// autolaunches a bus then), and GSETTINGS_BACKEND "memory" unless the user
// chose a back end.
std::vector<Setting> ForAbsentBus(const std::function<const char*(const char*)>& lookup,
                                  const std::function<bool(const std::string&)>& isUserBus);

// `path` itself (a symbolic link is not followed) is a socket owned by this
// process's real user: the only per-user bus libdbus and GLib take. A link to
// a socket, or a socket of another user (the runtime folder of the user one
// came from with `su`), they pass over, and would then launch a bus of their
// own.
bool IsUserBusSocket(const std::string& path);

// Applies ForAbsentBus to this process's own environment. Call before the
// toolkit starts GTK, while the process has a single thread.
void KeepOffAbsentBus();

}  // namespace session
