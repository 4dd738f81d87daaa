// The folder total beside `du -sb --apparent-size` and the toolkit's
// wxDir::GetTotalSize, on the generated tree (bench/make_tree.py) and on /usr,
// warm cache, in one run; the folder total with a progress observer that
// does nothing beside the folder total without one, and the walk's two paths
// (the one chosen, the serial and the in-flight walk forced), their runs
// interleaved. Then the same walk on slowfs, a FUSE file system that waits a
// fixed time before each answer (slowfs_runs.h), beside du, ncdu and gdu.
//
//     walk_bench [--repeat N] [--observer-repeat N] [--wx-timeout SECONDS]
//                [--slowfs-repeat N] [--full] [--bounds] [--no-slowfs] [--slowfs-only]
//                [FOLDER...]
//
// Without folders: /tmp/marrowby-bench-tree and /usr. Each figure is the best
// of N timed runs (default 5; 3 for wxDir; 10 of each for the observer
// comparison) after one untimed run that warms the cache. wxDir runs in a child process that is
// stopped after the timeout (default 120 s), since it follows links to folders and a link cycle
// keeps it going for a long time. Peak memory of the walk is measured by counting the bytes this
// program has allocated (operator new), and by the growth of the resident set.

#include "disk.h"
#include "filenames.h"
#include "slowfs_runs.h"
#include "walk_path.h"

#include <fcntl.h>
#include <ftw.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <wx/dir.h>
#include <wx/init.h>
#include <wx/string.h>

extern char** environ;

// ---------------------------------------------------------------------------
// Counting allocator: while counting is on, the growth of the bytes this
// program has allocated and the peak of that growth. Off, it costs nothing
// beyond malloc, so the timed runs (wxDir's above all) are not slowed.

namespace {
bool g_counting = false;
long long g_growth = 0;
long long g_peak = 0;

void* Allocate(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    if (g_counting) {
        g_growth += static_cast<long long>(malloc_usable_size(p));
        g_peak = std::max(g_peak, g_growth);
    }
    return p;
}

void Release(void* p) {
    if (p != nullptr && g_counting) g_growth -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double CpuSeconds(int who) {
    rusage usage;
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Best elapsed time and best processor time (user + system, of this process
// or of its finished children) of `repeat` runs of `run`, after one untimed
// run. The processor time is what the walk itself costs whatever else the
// machine is doing; the elapsed time also holds the waits for a processor.
struct Timing {
    double wall = 1e300;
    double cpu = 1e300;
};

Timing BestOf(int repeat, int who, const std::function<void()>& run) {
    run();
    Timing best;
    for (int i = 0; i < repeat; ++i) {
        const double cpuStart = CpuSeconds(who);
        const auto start = Clock::now();
        run();
        best.wall = std::min(best.wall, Seconds(Clock::now() - start));
        best.cpu = std::min(best.cpu, CpuSeconds(who) - cpuStart);
    }
    return best;
}

struct Counts {
    std::uint64_t folders = 0, files = 0, links = 0, other = 0;
};
Counts g_counts;

int CountEntry(const char*, const struct stat* st, int type, struct FTW*) {
    if (type == FTW_D || type == FTW_DNR)
        ++g_counts.folders;
    else if (type == FTW_SL || type == FTW_SLN)
        ++g_counts.links;
    else if (S_ISREG(st->st_mode))
        ++g_counts.files;
    else
        ++g_counts.other;
    return 0;
}

Counts CountTree(const std::string& path) {
    g_counts = Counts();
    nftw(path.c_str(), CountEntry, 64, FTW_PHYS);
    return g_counts;
}

// `du -sb --apparent-size PATH`: its total, from its output.
std::optional<std::uint64_t> RunDu(const std::string& path) {
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"du", "-sb", "--apparent-size", path.c_str(), nullptr};
    pid_t pid;
    const int failed =
        posix_spawnp(&pid, "du", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; !failed && (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    if (failed) return std::nullopt;
    int status = 0;
    waitpid(pid, &status, 0);
    if (text.empty()) return std::nullopt;
    return std::strtoull(text.c_str(), nullptr, 10);
}

// wxDir::GetTotalSize in a child process: best time and total, or nothing
// when it did not finish within `timeout` seconds.
struct WxResult {
    bool finished = false;
    Timing timing;
    std::uint64_t total = 0;
};

WxResult RunWxDir(const std::string& path, int repeat, int timeout) {
    WxResult result;
    int out[2];
    if (pipe(out) != 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        wxInitializer init;
        filenames::UseRoundTripFileNames();
        const wxString dir = filenames::FromBytes(path);
        wxULongLong total = 0;
        const Timing best = BestOf(repeat, RUSAGE_SELF, [&] { total = wxDir::GetTotalSize(dir); });
        char line[128];
        const int n = std::snprintf(line, sizeof line, "%.6f %.6f %" PRIu64 "\n", best.wall,
                                    best.cpu, static_cast<std::uint64_t>(total.GetValue()));
        if (write(out[1], line, static_cast<std::size_t>(n)) != n) _exit(1);
        _exit(0);
    }
    close(out[1]);
    pollfd p{out[0], POLLIN, 0};
    const int ready = poll(&p, 1, timeout * 1000);
    if (ready > 0) {
        char line[128] = {};
        const ssize_t n = read(out[0], line, sizeof line - 1);
        unsigned long long total = 0;
        if (n > 0 && std::sscanf(line, "%lf %lf %llu", &result.timing.wall, &result.timing.cpu,
                                 &total) == 3) {
            result.finished = true;
            result.total = total;
        }
    } else {
        kill(pid, SIGKILL);
    }
    close(out[0]);
    waitpid(pid, nullptr, 0);
    return result;
}

// Progress observers: one that does nothing (what the walk itself pays for
// reporting), one that counts the reports.
class IdleObserver : public disk::WalkObserver {
public:
    void Progress(std::uint64_t, std::uint64_t) override {}
};

class CountingObserver : public disk::WalkObserver {
public:
    void Progress(std::uint64_t, std::uint64_t) override { ++m_Reports; }
    std::uint64_t m_Reports = 0;
};

// Best times of the walk without an observer and with the idle one, `repeat`
// runs of each after one untimed run of each, the two alternating (and which
// goes first alternating too) so that both meet the same machine.
struct ObserverTimings {
    Timing without, with;
};

ObserverTimings TimeObserver(const std::string& path, int repeat) {
    IdleObserver idle;
    auto without = [&] { disk::FolderTotal(path); };
    auto with = [&] { disk::FolderTotal(path, &idle); };
    without();
    with();
    ObserverTimings best;
    for (int i = 0; i < 2 * repeat; ++i) {
        const bool observed = (i % 2 == 0) == ((i / 2) % 2 == 0);
        const double cpuStart = CpuSeconds(RUSAGE_SELF);
        const auto start = Clock::now();
        if (observed)
            with();
        else
            without();
        Timing& t = observed ? best.with : best.without;
        t.wall = std::min(t.wall, Seconds(Clock::now() - start));
        t.cpu = std::min(t.cpu, CpuSeconds(RUSAGE_SELF) - cpuStart);
    }
    return best;
}

// Best times of the walk on each path, `repeat` runs of each after one
// untimed run of each, taken in turn so that all meet the same machine.
struct PathTimings {
    Timing chosen, serial, inFlight;
};

PathTimings TimePaths(const std::string& path, int repeat) {
    using disk::walk::Path;
    const Path paths[] = {Path::Chosen, Path::Serial, Path::InFlight};
    PathTimings best;
    Timing* slots[] = {&best.chosen, &best.serial, &best.inFlight};
    for (int i = -1; i < repeat; ++i) {
        for (int k = 0; k < 3; ++k) {
            const int which = (k + (i < 0 ? 0 : i)) % 3;
            disk::walk::Force(paths[which]);
            const double cpuStart = CpuSeconds(RUSAGE_SELF);
            const auto start = Clock::now();
            disk::FolderTotal(path);
            if (i < 0) continue;
            Timing& t = *slots[which];
            t.wall = std::min(t.wall, Seconds(Clock::now() - start));
            t.cpu = std::min(t.cpu, CpuSeconds(RUSAGE_SELF) - cpuStart);
        }
    }
    disk::walk::Force(Path::Chosen);
    return best;
}

long MaxRssKiB() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void Bench(const std::string& path, int repeat, int observerRepeat, int wxTimeout) {
    std::printf("== %s\n", path.c_str());
    const Counts counts = CountTree(path);  // also warms the cache
    const std::uint64_t entries = counts.files + counts.links + counts.other;
    std::printf("   %" PRIu64 " folders, %" PRIu64 " files, %" PRIu64 " links, %" PRIu64 " other\n",
                counts.folders, counts.files, counts.links, counts.other);

    // Memory first, on a fresh peak.
    const long rssBefore = MaxRssKiB();
    g_growth = g_peak = 0;
    g_counting = true;
    std::optional<std::uint64_t> total = disk::FolderTotal(path);
    g_counting = false;
    const long long peakBytes = g_peak;
    const long rssGrowth = MaxRssKiB() - rssBefore;

    const Timing ours = BestOf(repeat, RUSAGE_SELF, [&] { total = disk::FolderTotal(path); });
    std::optional<std::uint64_t> duTotal;
    const Timing du = BestOf(repeat, RUSAGE_CHILDREN, [&] { duTotal = RunDu(path); });
    const WxResult wx = RunWxDir(path, std::max(1, std::min(repeat, 3)), wxTimeout);

    auto line = [&](const char* what, const Timing& t, std::uint64_t sum, bool compare) {
        std::printf("   %-12s %7.3f s elapsed %10.0f files/s  %7.3f s processor", what, t.wall,
                    static_cast<double>(entries) / t.wall, t.cpu);
        if (compare)
            std::printf("  ours faster: %.2fx elapsed, %.2fx processor", t.wall / ours.wall,
                        t.cpu / ours.cpu);
        std::printf("  total %" PRIu64 "\n", sum);
    };
    line("FolderTotal", ours, total.value_or(0), false);
    line("du", du, duTotal.value_or(0), true);
    if (wx.finished)
        line("wxDir", wx.timing, wx.total, true);
    else
        std::printf("   wxDir        did not finish within %d s (stopped)\n", wxTimeout);
    std::printf("   walk memory    peak %.1f KiB allocated, resident set grew %ld KiB\n",
                static_cast<double>(peakBytes) / 1024.0, rssGrowth);

    CountingObserver counting;
    disk::FolderTotal(path, &counting);
    const ObserverTimings observer = TimeObserver(path, observerRepeat);
    std::printf(
        "   observer     none %7.3f s elapsed %7.3f s processor | idle %7.3f s elapsed "
        "%7.3f s processor | cost %+.2f %% elapsed, %+.2f %% processor "
        "(%" PRIu64 " reports a walk, best of %d each)\n",
        observer.without.wall, observer.without.cpu, observer.with.wall, observer.with.cpu,
        100.0 * (observer.with.wall / observer.without.wall - 1.0),
        100.0 * (observer.with.cpu / observer.without.cpu - 1.0), counting.m_Reports,
        observerRepeat);

    disk::FolderTotal(path);
    const disk::walk::Taken taken = disk::walk::LastTaken();
    const char* chosen = taken == disk::walk::Taken::InFlight     ? "in flight"
                         : taken == disk::walk::Taken::HandedOver ? "handed over"
                                                                  : "serial";
    const PathTimings paths = TimePaths(path, observerRepeat);
    std::printf(
        "   paths        chosen (%s) %7.3f s elapsed %7.3f s processor | serial forced %7.3f s "
        "elapsed %7.3f s processor | in flight forced %7.3f s elapsed %7.3f s processor "
        "(%.2fx the serial walk's time, %.2fx its processor time; best of %d each)\n",
        chosen, paths.chosen.wall, paths.chosen.cpu, paths.serial.wall, paths.serial.cpu,
        paths.inFlight.wall, paths.inFlight.cpu, paths.inFlight.wall / paths.serial.wall,
        paths.inFlight.cpu / paths.serial.cpu, observerRepeat);
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 5;
    int observerRepeat = 10;
    int wxTimeout = 120;
    SlowFsOptions slow;
    bool withSlowFs = true;
    bool slowOnly = false;
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--slowfs-repeat" && i + 1 < argc)
            slow.repeat = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--full")
            slow.full = true;
        else if (arg == "--bounds")
            slow.bounds = true;
        else if (arg == "--no-slowfs")
            withSlowFs = false;
        else if (arg == "--slowfs-only")
            slowOnly = true;
        else if (arg == "--repeat" && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--observer-repeat" && i + 1 < argc)
            observerRepeat = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--wx-timeout" && i + 1 < argc)
            wxTimeout = std::max(1, std::atoi(argv[++i]));
        else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr,
                         "usage: %s [--repeat N] [--observer-repeat N] [--wx-timeout SECONDS] "
                         "[--slowfs-repeat N] [--full] [--bounds] [--no-slowfs] [--slowfs-only] "
                         "[FOLDER...]\n",
                         argv[0]);
            return 2;
        } else
            folders.push_back(arg);
    }
    if (slowOnly) return RunSlowFsBench(slow) ? 0 : 1;
    if (folders.empty()) folders = {"/tmp/marrowby-bench-tree", "/usr"};
    for (const std::string& folder : folders) {
        if (!disk::FolderTotal(folder)) {
            std::fprintf(stderr, "%s: not a folder (make the tree with bench/make_tree.py)\n",
                         folder.c_str());
            return 1;
        }
    }
    for (const std::string& folder : folders) Bench(folder, repeat, observerRepeat, wxTimeout);
    if (withSlowFs) RunSlowFsBench(slow);
    return 0;
}
