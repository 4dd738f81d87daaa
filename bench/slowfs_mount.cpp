/*
 * Runs the slowfs program as a child process with its standard output on a pipe. The mount counts
 * as usable only after the child prints "ready" and the mount point sits on a different device
 * from its parent. The pipe stays open for the object's whole life: TakeCounts signals the child
 * with SIGUSR1 and reads one reply line from the same pipe. The destructor stops the child, waits
 * for it, detaches any mount that is left and removes the mount point. ProcessorSeconds reads the
 * child's processor time from /proc.
 */
#include "slowfs_mount.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

// The process environment, handed unchanged to posix_spawn so slowfs sees the same variables as
// this process.
extern char** environ;

namespace slowfs {

namespace {

// A line of slowfs's output, or "" when none came within `timeoutMs`.
std::string ReadLine(int fd, int timeoutMs) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        // The remaining time is worked out again on each pass, so a poll that ends early (a
        // signal, say) still keeps the whole wait within `timeoutMs`.
        if (left <= 0) return "";
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char c;
        // Reads one byte at a time so nothing after the newline is consumed; the next line stays
        // in the pipe for the next call. End of file or an error gives "".
        const ssize_t n = read(fd, &c, 1);
        if (n <= 0) return "";
        if (c == '\n') return line;
        line += c;
    }
}

// The file system mounted at `path` is slowfs's (its type is FUSE's).
bool MountedAt(const std::string& path) {
    struct stat at, parent;
    // Goes by device numbers only: a mount point holds a different st_dev than its parent, so
    // equal devices mean nothing is mounted there. A failed stat also counts as not mounted.
    if (stat(path.c_str(), &at) != 0 || stat((path + "/..").c_str(), &parent) != 0) return false;
    return at.st_dev != parent.st_dev;
}

}  // namespace

// Total comes first, then each kind in field order, e.g. "3 requests (lookup 2, getattr 1, opendir
// 0, ...)".
std::string Counts::Show() const {
    std::ostringstream out;
    out << Total() << " requests (lookup " << lookup << ", getattr " << getattr << ", opendir "
        << opendir << ", readdir " << readdir << ", readlink " << readlink << ", statfs " << statfs
        << ", other " << other << ")";
    return out.str();
}

Mount::Mount(const std::string& backing, unsigned latencyMicros, Mode mode) {
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        m_Why = std::string("no usable /dev/fuse: ") + std::strerror(errno);
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/marrowby-slowfs-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) {
        m_Why = std::string("cannot make a mount point: ") + std::strerror(errno);
        return;
    }
    // Set only once the folder exists, so the destructor removes a folder only when one was made.
    m_Path = pattern;

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        m_Why = "no pipe";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The write end becomes the child's standard output; dup2 clears close-on-exec on fd 1, so
    // only that copy survives the exec.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string latency = std::to_string(latencyMicros);
    const char* argv[] = {MARROWBY_SLOWFS_PATH,
                          backing.c_str(),
                          m_Path.c_str(),
                          latency.c_str(),
                          mode == Mode::LongNames ? "--long-names"
                          : mode == Mode::Hostile ? "--hostile"
                                                  : nullptr,
                          nullptr};
    const int failed = posix_spawn(&m_Pid, MARROWBY_SLOWFS_PATH, &actions, nullptr,
                                   const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end is closed so that a read sees end of file once slowfs
    // exits, rather than waiting out the timeout.
    close(out[1]);
    m_Out = out[0];
    if (failed != 0) {
        m_Pid = -1;
        // posix_spawn returns its error number instead of setting errno, hence strerror(failed).
        m_Why = std::string("cannot start slowfs: ") + std::strerror(failed);
        return;
    }
    // Waits up to 10 s for slowfs's "ready" line. It must also pass the device check, or nothing
    // would prove that a mount was made.
    if (ReadLine(m_Out, 10000) != "ready" || !MountedAt(m_Path)) {
        m_Why = "slowfs could not mount FUSE here (see its message above)";
        return;
    }
    m_Mounted = true;
}

Mount::~Mount() {
    if (m_Pid > 0) {
        kill(m_Pid, SIGTERM);
        int status;
        bool ended = false;
        // Polls up to 100 times, 50 ms apart, giving slowfs about 5 s to exit on SIGTERM.
        for (int i = 0; i < 100 && !ended; ++i) {
            ended = waitpid(m_Pid, &status, WNOHANG) == m_Pid;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!ended) {
            // Detaches the mount before SIGKILL, so that anything still using the mount point is
            // not left waiting on a server that is gone.
            umount2(m_Path.c_str(), MNT_DETACH);
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, &status, 0);
        }
    }
    if (!m_Path.empty()) {
        // Runs also when no child was started or the child has exited, since a mount may still be
        // present. rmdir only succeeds once the folder is unmounted and empty.
        if (MountedAt(m_Path)) umount2(m_Path.c_str(), MNT_DETACH);
        rmdir(m_Path.c_str());
    }
    if (m_Out >= 0) close(m_Out);
}

Counts Mount::TakeCounts() {
    Counts counts;
    if (!m_Mounted) return counts;
    kill(m_Pid, SIGUSR1);
    // Expects one line of "kind count" pairs, e.g. "lookup 3 getattr 1" gives lookup 3 and getattr
    // 1. Kinds it does not know are skipped, kinds that are absent stay 0, and a timeout gives all
    // zeros.
    std::istringstream line(ReadLine(m_Out, 10000));
    std::string kind;
    std::uint64_t n;
    while (line >> kind >> n) {
        if (kind == "lookup") counts.lookup = n;
        if (kind == "getattr") counts.getattr = n;
        if (kind == "opendir") counts.opendir = n;
        if (kind == "readdir") counts.readdir = n;
        if (kind == "readlink") counts.readlink = n;
        if (kind == "statfs") counts.statfs = n;
        if (kind == "other") counts.other = n;
    }
    return counts;
}

double Mount::ProcessorSeconds() const {
    if (m_Pid <= 0) return 0;
    std::ifstream file("/proc/" + std::to_string(m_Pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    // The fields after the program's name, which ends at the last ')': the
    // state is the first of them, utime and stime the 12th and 13th.
    const std::size_t end = stat.rfind(')');
    // An unreadable or missing file gives an empty string, which has no ')' and so returns 0.
    if (end == std::string::npos) return 0;
    std::istringstream fields(stat.substr(end + 1));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i)
        if (i >= 12) ticks += std::strtod(field.c_str(), nullptr);
    // Clock ticks to seconds, e.g. utime 150 plus stime 50 at 100 ticks a second gives 2.0 s.
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace slowfs
