// When the program keeps GTK and GLib from launching a session bus: only
// where none can be found, judged from the environment and a real per-user
// bus socket in a fixture runtime folder.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixture_tree.h"
#include "session_bus.h"

namespace {

using session::Setting;

// A listening Unix socket at `path`, closed (the file stays) when destroyed.
class SocketFile {
public:
    explicit SocketFile(const std::string& path) : m_Fd(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (m_Fd < 0 || ::bind(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ADD_FAILURE() << "cannot make the socket " << path;
    }
    ~SocketFile() {
        if (m_Fd >= 0) ::close(m_Fd);
    }
    SocketFile(const SocketFile&) = delete;
    SocketFile& operator=(const SocketFile&) = delete;

private:
    int m_Fd;
};

TEST(SessionBusTest, SettingsOnlyWhereNoBusCanBeFound) {
    // Runtime folders: one with the per-user bus socket, one where "bus" is a
    // plain file, one with no "bus" at all.
    fixture::TempTree tree;
    tree.MakeFolder("withbus");
    tree.MakeFolder("plainfile");
    tree.MakeFile("plainfile/bus", 0);
    tree.MakeFolder("empty");
    const SocketFile socket(tree.Path("withbus/bus"));
    // A runtime folder whose "bus" is a link to that socket: the bus library
    // looks at the link itself and takes it for no bus.
    tree.MakeFolder("linked");
    tree.MakeSymlink("linked/bus", tree.Path("withbus/bus"));

    const std::vector<Setting> disabled = {{"DBUS_SESSION_BUS_ADDRESS", "disabled:"},
                                           {"GSETTINGS_BACKEND", "memory"}};
    const std::vector<Setting> disabledKeepBackend = {{"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
    struct Case {
        const char* what;
        std::map<std::string, std::string> environment;
        std::vector<Setting> expected;
    };
    const std::string withBus = tree.Path("withbus");
    const Case cases[] = {
        {"an address given", {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere"}}, {}},
        {"an address given, runtime folder without bus",
         {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere"},
          {"XDG_RUNTIME_DIR", tree.Path("empty")}},
         {}},
        {"the per-user bus", {{"XDG_RUNTIME_DIR", withBus}}, {}},
        {"the per-user bus, empty address",
         {{"DBUS_SESSION_BUS_ADDRESS", ""}, {"XDG_RUNTIME_DIR", withBus}},
         {}},
        {"nothing at all", {}, disabled},
        {"an empty address", {{"DBUS_SESSION_BUS_ADDRESS", ""}}, disabled},
        {"a runtime folder without bus", {{"XDG_RUNTIME_DIR", tree.Path("empty")}}, disabled},
        {"a plain file named bus", {{"XDG_RUNTIME_DIR", tree.Path("plainfile")}}, disabled},
        {"a link to the bus socket", {{"XDG_RUNTIME_DIR", tree.Path("linked")}}, disabled},
        {"a runtime folder that is gone", {{"XDG_RUNTIME_DIR", tree.Path("gone")}}, disabled},
        {"an empty runtime folder name", {{"XDG_RUNTIME_DIR", ""}}, disabled},
        {"the user's own settings back end",
         {{"GSETTINGS_BACKEND", "keyfile"}},
         disabledKeepBackend},
        {"an empty settings back end", {{"GSETTINGS_BACKEND", ""}}, disabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lookup = [&c](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(session::ForAbsentBus(lookup, session::IsUserBusSocket), c.expected);
    }
}

// A bus socket of another user (the runtime folder left in the environment
// after `su` without "-") is no bus of this user's: the bus library refuses
// it, so a bus would be launched, unless the program disables it.
TEST(SessionBusTest, AnotherUsersSocketIsNoBus) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a socket to another user needs root";
    fixture::TempTree tree;
    tree.MakeFolder("theirs");
    tree.MakeFolder("ours");
    const SocketFile theirs(tree.Path("theirs/bus"));
    const SocketFile ours(tree.Path("ours/bus"));
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(::lchown(tree.Path("theirs/bus").c_str(), kNobody, kNobody), 0);

    EXPECT_FALSE(session::IsUserBusSocket(tree.Path("theirs/bus")));
    EXPECT_TRUE(session::IsUserBusSocket(tree.Path("ours/bus")));
    const std::string theirsDir = tree.Path("theirs");
    const auto lookup = [&theirsDir](const char* name) -> const char* {
        return std::string(name) == "XDG_RUNTIME_DIR" ? theirsDir.c_str() : nullptr;
    };
    const std::vector<Setting> disabled = {{"DBUS_SESSION_BUS_ADDRESS", "disabled:"},
                                           {"GSETTINGS_BACKEND", "memory"}};
    EXPECT_EQ(session::ForAbsentBus(lookup, session::IsUserBusSocket), disabled);
}

}  // namespace
