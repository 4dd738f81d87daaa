// The folder total where users meet it first: on a cold local disk (the page
// cache dropped before every run) and on a network share (sshfs over a
// loopback ssh server that the benchmark starts and stops), side by side with
// du, ncdu and gdu and with the one-thread yardsticks of a reference-walkers
// folder (iouwalk2, an io_uring walker; rawsys, the walk's system calls alone,
// measured on the warm tree since it reads the tree once before it times).
//
//     field_bench [--rounds N] [--sshfs-rounds N] [--sshfs-files N]
//                 [--walkers DIR] [--no-cold] [--no-sshfs] [--only WORDS]
//                 [FOLDER...]
//
// FOLDER: the local trees of the cold rounds (default /tmp/marrowby-bench-tree,
// made with bench/make_tree.py). DIR: the reference walkers' sources (default
// $MARROWBY_REFERENCE_WALKERS, else the folder reference-walkers in the
// shared folder beside the repository); they are compiled from there into a
// temporary folder, and left out, with a message, where that fails. WORDS:
// a comma-separated list; only the walkers whose names contain one of them
// run (the walk's chosen path always runs, the ratios being to it), so that
// more rounds of a few contenders fit in the same time.
//
// Every round runs each walker once, in an order that turns from round to
// round, so that all of them meet the same machine; the figures are the
// median and the best of the rounds, and ratios to the walk's chosen path.
// The machine is shared: read the ratios, not the seconds.
//
// Cold rounds need the right to write /proc/sys/vm/drop_caches (root, outside
// a container that hides it); without it they are skipped with a message.
// Dropping the page cache slows everything else on the machine for a moment.
// The sshfs rounds need sshfs, sshd (openssh-server), ssh-keygen and FUSE; a
// key pair and a host key are made for the run in a temporary folder, sshd
// listens on a free loopback port only, and each run gets a fresh mount (so
// no attribute or name cache of sshfs is warm), the served tree warm.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "disk.h"
#include "run_program.h"
#include "walk_path.h"

extern char** environ;

namespace {

using bench::Run;
using Clock = std::chrono::steady_clock;

// --only: the words that pick the walkers to run (empty: all of them).
std::string g_Only;

double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

bool OnPath(const std::string& program) {
    return Run({"sh", "-c", "command -v " + program + " >/dev/null"}) == 0;
}

// A temporary folder, removed with everything in it when it goes.
struct TempDir {
    std::string path;
    explicit TempDir(const char* stem) {
        std::string pattern = std::string("/tmp/") + stem + "-XXXXXX";
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        if (!path.empty()) Run({"rm", "-rf", path});
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

// Empties the page cache (and the dentry and inode caches): written data is
// synced first. False, with the reason in `why`, where this process may not.
bool DropCaches(std::string* why = nullptr) {
    sync();
    const int fd = open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && write(fd, "3\n", 2) == 2;
    if (!ok && why) *why = std::strerror(errno);
    if (fd >= 0) close(fd);
    return ok;
}

// One walker of the comparison: how to run it once (false when it failed) and
// whether it is a child process (its processor time is then the children's).
struct Walker {
    std::string name;
    std::function<bool()> run;
    bool child = true;
    std::vector<double> wall, cpu;
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Best(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// `rounds` rounds of every walker, the order turning each round; `before` is
// run untimed before every timed run (dropping the cache, mounting afresh),
// `after` after it. False when `before` failed.
bool Rounds(std::vector<Walker>& walkers, int rounds, const std::function<bool()>& before,
            const std::function<void()>& after) {
    const std::size_t n = walkers.size();
    for (int round = 0; round < rounds; ++round) {
        std::fprintf(stderr, "  round %d of %d:", round + 1, rounds);
        for (std::size_t k = 0; k < n; ++k) {
            Walker& w = walkers[(k + static_cast<std::size_t>(round)) % n];
            std::fprintf(stderr, " %s", w.name.c_str());
            if (!before()) return false;
            const int who = w.child ? RUSAGE_CHILDREN : RUSAGE_SELF;
            const double cpu = CpuSeconds(who);
            const auto start = Clock::now();
            const bool ok = w.run();
            const double wall = std::chrono::duration<double>(Clock::now() - start).count();
            const double used = CpuSeconds(who) - cpu;
            after();
            if (!ok) {
                std::fprintf(stderr, "(failed)");
                continue;
            }
            w.wall.push_back(wall);
            w.cpu.push_back(used);
        }
        std::fprintf(stderr, "\n");
    }
    return true;
}

void Table(const std::vector<Walker>& walkers) {
    const double ref = Median(walkers.front().wall);
    const double refCpu = Median(walkers.front().cpu);
    std::printf("   %-34s %9s %9s %9s %8s %9s\n", "", "median s", "best s", "CPU s", "/ ours",
                "CPU/ours");
    for (const Walker& w : walkers) {
        if (w.wall.empty()) {
            std::printf("   %-34s %9s\n", w.name.c_str(), "failed");
            continue;
        }
        std::printf("   %-34s %9.3f %9.3f %9.3f %7.2fx %8.2fx\n", w.name.c_str(), Median(w.wall),
                    Best(w.wall), Median(w.cpu), Median(w.wall) / ref, Median(w.cpu) / refCpu);
    }
}

// The reference walkers, compiled from their sources into `into`: the paths
// of the programs that built.
struct Yardsticks {
    std::string iouwalk2, rawsys;
};

Yardsticks BuildYardsticks(const std::string& sources, const std::string& into) {
    Yardsticks built;
    if (sources.empty() || !Exists(sources + "/iouwalk2.cpp")) {
        std::printf("reference walkers: none at '%s' (give --walkers DIR); left out\n",
                    sources.c_str());
        return built;
    }
    auto build = [&](const char* name, std::vector<std::string> extra) {
        const std::string out = into + "/" + name;
        std::vector<std::string> args = {"g++", "-O2", "-std=c++17", sources + "/" + name + ".cpp",
                                         "-o",  out};
        args.insert(args.end(), extra.begin(), extra.end());
        if (Run(args) == 0) return out;
        std::printf("reference walkers: %s did not build here; left out\n", name);
        return std::string();
    };
    built.iouwalk2 = build("iouwalk2", {"-luring"});
    built.rawsys = build("rawsys", {});
    return built;
}

// The walkers whose names contain one of the comma-separated `only` (all when
// it is empty); the first, the walk's chosen path, always stays.
std::vector<Walker> Only(std::vector<Walker> walkers, const std::string& only) {
    if (only.empty()) return walkers;
    std::vector<Walker> kept;
    for (std::size_t i = 0; i < walkers.size(); ++i) {
        bool keep = i == 0;
        for (std::size_t at = 0; !keep && at <= only.size();) {
            std::size_t end = only.find(',', at);
            if (end == std::string::npos) end = only.size();
            const std::string word = only.substr(at, end - at);
            keep = !word.empty() && walkers[i].name.find(word) != std::string::npos;
            at = end + 1;
        }
        if (keep) kept.push_back(std::move(walkers[i]));
    }
    return kept;
}

// The walk in this process on the path given, and the peers and yardsticks
// as child processes, on `tree`.
std::vector<Walker> Walkers(const std::string& tree, const Yardsticks& yardsticks) {
    using disk::walk::Path;
    auto ours = [tree](Path path) {
        return [tree, path] {
            disk::walk::Force(path);
            const bool ok = disk::FolderTotal(tree).has_value();
            disk::walk::Force(Path::Chosen);
            return ok;
        };
    };
    std::vector<Walker> walkers = {
        {"FolderTotal (path chosen)", ours(Path::Chosen), false, {}, {}},
        {"FolderTotal, serial forced", ours(Path::Serial), false, {}, {}},
        {"FolderTotal, in flight forced", ours(Path::InFlight), false, {}, {}},
    };
    if (!yardsticks.iouwalk2.empty()) {
        const auto run = [=] { return Run({yardsticks.iouwalk2, tree}) == 0; };
        walkers.push_back({"iouwalk2 (io_uring, 128 in flight)", run, true, {}, {}});
    }
    {
        const auto run = [=] { return Run({"du", "-sb", "--apparent-size", tree}) == 0; };
        walkers.push_back({"du -sb --apparent-size", run, true, {}, {}});
    }
    if (OnPath("ncdu")) {
        const auto run = [=] { return Run({"ncdu", "-0", "-o", "/dev/null", tree}) == 0; };
        walkers.push_back({"ncdu -0 -o /dev/null", run, true, {}, {}});
    }
    if (OnPath("gdu")) {
        const auto run = [=] { return Run({"gdu", "-npsa", tree}) == 0; };
        walkers.push_back({"gdu -npsa (multi-threaded)", run, true, {}, {}});
    }
    return walkers;
}

void Cold(const std::vector<std::string>& trees, int rounds, const Yardsticks& yardsticks) {
    std::string why;
    if (!DropCaches(&why)) {
        std::printf(
            "\nCold local disk: skipped, the page cache cannot be dropped here "
            "(/proc/sys/vm/drop_caches: %s)\n",
            why.c_str());
        return;
    }
    for (const std::string& tree : trees) {
        if (!disk::FolderTotal(tree)) {
            std::printf("\n%s: not a folder (make it with bench/make_tree.py); skipped\n",
                        tree.c_str());
            continue;
        }
        std::fprintf(stderr, "cold rounds on %s\n", tree.c_str());
        std::vector<Walker> walkers = Only(Walkers(tree, yardsticks), g_Only);
        const auto drop = [] { return DropCaches(); };
        const auto nothing = [] {};
        Rounds(walkers, rounds, drop, nothing);
        std::printf(
            "\nCold local disk, %s: the page cache dropped before every run, %d interleaved "
            "rounds\n\n",
            tree.c_str(), rounds);
        Table(walkers);
        disk::walk::Force(disk::walk::Path::Chosen);
        if (!yardsticks.rawsys.empty()) {
            TempDir scratch("marrowby-rawsys");
            const std::string log = scratch.path + "/out";
            if (!scratch.path.empty() && Run({yardsticks.rawsys, "-n", "3", tree}, log) == 0) {
                std::printf(
                    "\n   rawsys on the same tree, warm (it reads the tree before it "
                    "times):\n");
                std::ifstream in(log);
                for (std::string line; std::getline(in, line);)
                    std::printf("     %s\n", line.c_str());
            }
        }
    }
}

void MakeFile(const std::string& path, off_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        if (ftruncate(fd, size) != 0) std::perror(path.c_str());
        close(fd);
    }
}

// `files` files (sparse) in folders of 20: top folders each with 20 files and
// 49 sub-folders of 20 files.
void MakeShareTree(const std::string& root, long files) {
    mkdir(root.c_str(), 0755);
    long made = 0;
    for (int top = 0; made < files; ++top) {
        const std::string t = root + "/d" + std::to_string(top);
        mkdir(t.c_str(), 0755);
        for (int sub = -1; sub < 49 && made < files; ++sub) {
            const std::string folder = sub < 0 ? t : t + "/e" + std::to_string(sub);
            if (sub >= 0) mkdir(folder.c_str(), 0755);
            for (int f = 0; f < 20 && made < files; ++f, ++made)
                MakeFile(folder + "/f" + std::to_string(f), 1000 * f + top);
        }
    }
}

// An sshd on a free loopback port, with keys made for the run, serving this
// user; stopped when it goes.
class LoopbackSsh {
public:
    explicit LoopbackSsh(const std::string& dir) : m_Dir(dir) {}
    ~LoopbackSsh() {
        if (m_Pid > 0) {
            kill(m_Pid, SIGTERM);
            waitpid(m_Pid, nullptr, 0);
        }
    }
    LoopbackSsh(const LoopbackSsh&) = delete;
    LoopbackSsh& operator=(const LoopbackSsh&) = delete;

    // False, with the reason in Why(), when it could not be started.
    bool Start() {
        const std::string sshd = Exists("/usr/sbin/sshd") ? "/usr/sbin/sshd" : "sshd";
        for (const char* key : {"client", "host"})
            if (Run({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", m_Dir + "/" + key}) != 0)
                return Fail("ssh-keygen failed");
        if (Run({"cp", m_Dir + "/client.pub", m_Dir + "/authorized_keys"}) != 0)
            return Fail("no authorized_keys");
        m_Port = FreePort();
        if (m_Port == 0) return Fail("no free loopback port");
        std::ofstream config(m_Dir + "/sshd_config");
        config << "Port " << m_Port << "\nListenAddress 127.0.0.1\nHostKey " << m_Dir
               << "/host\nAuthorizedKeysFile " << m_Dir << "/authorized_keys\nPidFile " << m_Dir
               << "/sshd.pid\nStrictModes no\nUsePAM no\nPasswordAuthentication no\n"
               << "KbdInteractiveAuthentication no\nPermitRootLogin prohibit-password\n"
               << "Subsystem sftp internal-sftp\n";
        config.close();
        // sshd refuses to start without its privilege separation folder.
        mkdir("/run/sshd", 0755);
        const std::string log = m_Dir + "/sshd.log";
        const char* argv[] = {sshd.c_str(), "-D", "-e", "-f", nullptr, nullptr};
        const std::string configPath = m_Dir + "/sshd_config";
        argv[4] = configPath.c_str();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int failed =
            posix_spawn(&m_Pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed) return Fail("sshd did not start");
        for (int i = 0; i < 100; ++i) {
            if (Listening()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return Fail("sshd did not listen (see its log)");
    }

    // Mounts `remote` at `at` through sshfs: false when it did not mount.
    bool Mount(const std::string& remote, const std::string& at) const {
        const passwd* pw = getpwuid(getuid());
        const std::string user = pw ? pw->pw_name : "root";
        return Run({"sshfs", "-p", std::to_string(m_Port), "-o",
                    "IdentityFile=" + m_Dir + "/client", "-o", "StrictHostKeyChecking=no", "-o",
                    "UserKnownHostsFile=/dev/null", "-o", "BatchMode=yes", "-o", "LogLevel=ERROR",
                    user + "@127.0.0.1:" + remote, at}) == 0;
    }

    static void Unmount(const std::string& at) {
        if (Run({"fusermount3", "-u", at}) != 0 && Run({"fusermount", "-u", at}) != 0)
            Run({"umount", "-l", at});
    }

    const std::string& Why() const { return m_Why; }

private:
    bool Fail(const std::string& why) {
        m_Why = why;
        return false;
    }
    static int FreePort() {
        const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        int port = 0;
        if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port = ntohs(addr.sin_port);
        if (s >= 0) close(s);
        return port;
    }
    bool Listening() const {
        const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<std::uint16_t>(m_Port));
        const bool ok = s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        if (s >= 0) close(s);
        return ok;
    }

    std::string m_Dir, m_Why;
    int m_Port = 0;
    pid_t m_Pid = -1;
};

void Sshfs(int rounds, long files, const Yardsticks& yardsticks) {
    for (const char* program : {"sshfs", "ssh-keygen"})
        if (!OnPath(program)) {
            std::printf(
                "\nsshfs over loopback: skipped, no %s here (Debian: sshfs, "
                "openssh-server)\n",
                program);
            return;
        }
    if (!Exists("/usr/sbin/sshd") && !OnPath("sshd")) {
        std::printf("\nsshfs over loopback: skipped, no sshd here (Debian: openssh-server)\n");
        return;
    }
    if (!Exists("/dev/fuse")) {
        std::printf("\nsshfs over loopback: skipped, no /dev/fuse\n");
        return;
    }
    TempDir scratch("marrowby-sshfs");
    if (scratch.path.empty()) return;
    LoopbackSsh ssh(scratch.path);
    if (!ssh.Start()) {
        std::printf("\nsshfs over loopback: skipped, %s\n", ssh.Why().c_str());
        return;
    }
    std::fprintf(stderr, "making the shared tree of %ld files...\n", files);
    const std::string served = scratch.path + "/served";
    MakeShareTree(served, files);
    const std::string at = scratch.path + "/mnt";
    mkdir(at.c_str(), 0755);
    if (!ssh.Mount(served, at)) {
        std::printf("\nsshfs over loopback: skipped, the share did not mount\n");
        return;
    }
    LoopbackSsh::Unmount(at);

    std::fprintf(stderr, "sshfs rounds\n");
    std::vector<Walker> walkers = Only(Walkers(at, yardsticks), g_Only);
    bool mounted = false;
    Rounds(
        walkers, rounds,
        [&] {
            mounted = ssh.Mount(served, at);
            return mounted;
        },
        [&] {
            if (mounted) LoopbackSsh::Unmount(at);
            mounted = false;
        });
    std::printf(
        "\nsshfs over loopback ssh, %ld files in folders of 20: a fresh mount for every run, "
        "%d interleaved rounds\n\n",
        files, rounds);
    Table(walkers);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3, sshfsRounds = 2;
    long sshfsFiles = 50000;
    bool cold = true, sshfs = true;
    std::string walkersDir;
    if (const char* env = std::getenv("MARROWBY_REFERENCE_WALKERS")) walkersDir = env;
#ifdef MARROWBY_SOURCE_DIR
    if (walkersDir.empty()) walkersDir = MARROWBY_SOURCE_DIR "/../shared/reference-walkers";
#endif
    std::vector<std::string> trees;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--sshfs-rounds" && i + 1 < argc)
            sshfsRounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--sshfs-files" && i + 1 < argc)
            sshfsFiles = std::max(1L, std::atol(argv[++i]));
        else if (arg == "--walkers" && i + 1 < argc)
            walkersDir = argv[++i];
        else if (arg == "--no-cold")
            cold = false;
        else if (arg == "--no-sshfs")
            sshfs = false;
        else if (arg == "--only" && i + 1 < argc)
            g_Only = argv[++i];
        else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr,
                         "usage: %s [--rounds N] [--sshfs-rounds N] [--sshfs-files N] "
                         "[--walkers DIR] [--no-cold] [--no-sshfs] [--only WORDS] [FOLDER...]\n",
                         argv[0]);
            return 2;
        } else
            trees.push_back(arg);
    }
    if (trees.empty()) trees = {"/tmp/marrowby-bench-tree"};

    TempDir bin("marrowby-yardsticks");
    const Yardsticks yardsticks = BuildYardsticks(walkersDir, bin.path);
    std::fflush(stdout);
    if (cold) Cold(trees, rounds, yardsticks);
    std::fflush(stdout);
    if (sshfs) Sshfs(sshfsRounds, sshfsFiles, yardsticks);
    return 0;
}
