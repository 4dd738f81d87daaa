/*
 * Builds a test tree and a flat folder on /dev/shm (or /tmp) and serves them through slowfs at
 * three fixed latencies. Over that mount it times the disk library's FolderTotal and the Start
 * scan's file pass against several yardsticks: a serial forced walk, an fstatat walk, du, ncdu,
 * gdu, bare io_uring statx calls and a computed floor. Time runs each candidate, optionally after
 * an untimed warm run, and takes slowfs's request counts; Print writes one aligned row for each
 * result. The walk path and the in-flight bound are set through disk::walk::Force and
 * SetInFlightBound, and the helpers here set them back to Chosen and the default after each use. A
 * last section repeats the walk in a child process held to a process limit of 1.
 */
#include "slowfs_runs.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <liburing.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "disk.h"
#include "run_program.h"
#include "slowfs_mount.h"
#include "walk_path.h"

namespace {

using Clock = std::chrono::steady_clock;

// The tree: 20 folders under the top, each with 10 files and 14 sub-folders
// of 10 files: 301 folders, 3,000 files. The flat folder: 20,000 files.
constexpr int kTop = 20, kSub = 14, kFilesEach = 10, kFlatFiles = 20000;
// 1 + 20 + 20 * 14 = 301 folders; files are 20 * (14 + 1) * 10 = 3,000.
constexpr int kTreeFolders = 1 + kTop + kTop * kSub;

// Exits the whole program on failure and reports errno, so it must be called right after the call
// that failed.
void Check(bool ok, const std::string& what) {
    if (!ok) {
        std::fprintf(stderr, "slowfs bench: %s: %s\n", what.c_str(), std::strerror(errno));
        std::exit(1);
    }
}

void MakeFile(const std::string& path, off_t size) {
    // O_EXCL makes a leftover file an error rather than reusing it. ftruncate sets the size
    // without writing any data.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    Check(fd >= 0 && ftruncate(fd, size) == 0, path);
    close(fd);
}

// Sizes are set so totals can be checked. Top files take 1000 + f (20 * 10045 = 200,900);
// sub-folder files take 100i + 10j + f, e.g. d2/e3/f4 is 234 bytes, which sums to 2,854,600, so
// the tree holds 3,055,500 bytes. Flat file n holds n bytes, 199,990,000 in all.
void MakeTrees(const std::string& root) {
    Check(mkdir((root + "/tree").c_str(), 0755) == 0, root + "/tree");
    for (int i = 0; i < kTop; ++i) {
        const std::string top = root + "/tree/d" + std::to_string(i);
        Check(mkdir(top.c_str(), 0755) == 0, top);
        for (int f = 0; f < kFilesEach; ++f) MakeFile(top + "/f" + std::to_string(f), 1000 + f);
        for (int j = 0; j < kSub; ++j) {
            const std::string sub = top + "/e" + std::to_string(j);
            Check(mkdir(sub.c_str(), 0755) == 0, sub);
            for (int f = 0; f < kFilesEach; ++f)
                MakeFile(sub + "/f" + std::to_string(f), 100 * i + 10 * j + f);
        }
    }
    Check(mkdir((root + "/flat").c_str(), 0755) == 0, root + "/flat");
    for (int f = 0; f < kFlatFiles; ++f) MakeFile(root + "/flat/file" + std::to_string(f), f);
}

void RemoveTrees(const std::string& root) {
    // root comes from mkdtemp under /dev/shm or /tmp and is wrapped in single quotes for the
    // shell.
    const std::string command = "rm -rf '" + root + "'";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", root.c_str());
}

// The walk as it was before statx: openat, getdents64 with d_type, and one
// fstatat per file on its folder's handle (links followed for a link).
std::uint64_t FstatatWalk(int fd) {
    std::uint64_t total = 0;
    // One static buffer serves every level of the recursion. That is why sub-folders are gathered
    // first and walked only after this folder's listing is done.
    alignas(8) static char batch[64 * 1024];
    std::vector<std::string> folders;
    for (;;) {
        const long n = syscall(SYS_getdents64, fd, batch, sizeof batch);
        // Zero (end of listing) and a negative error both end the listing.
        if (n <= 0) break;
        for (long at = 0; at < n;) {
            const dirent64* d = reinterpret_cast<const dirent64*>(batch + at);
            // Moves past the record before any `continue`, so skipping "." and ".." cannot loop
            // forever.
            at += d->d_reclen;
            if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
            struct stat st;
            // Entries of any other kind, DT_UNKNOWN included, are neither stat'ed nor walked. A
            // link is followed (flag 0), so a link to a regular file counts its target's size.
            if (d->d_type == DT_DIR)
                folders.push_back(d->d_name);
            else if (d->d_type == DT_REG || d->d_type == DT_LNK)
                if (fstatat(fd, d->d_name, &st, d->d_type == DT_LNK ? 0 : AT_SYMLINK_NOFOLLOW) ==
                        0 &&
                    S_ISREG(st.st_mode))
                    total += static_cast<std::uint64_t>(st.st_size);
        }
    }
    for (const std::string& name : folders) {
        // O_NOFOLLOW refuses a folder that was swapped for a link; a folder that cannot be opened
        // is skipped.
        const int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) continue;
        total += FstatatWalk(sub);
        close(sub);
    }
    return total;
}

std::uint64_t FstatatWalk(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened totals 0, the same as an empty one.
    if (fd < 0) return 0;
    const std::uint64_t total = FstatatWalk(fd);
    close(fd);
    return total;
}

// Reports nothing, so a run with it measures only the cost of the walk calling an observer.
class IdleObserver : public disk::WalkObserver {
public:
    void Progress(std::uint64_t, std::uint64_t) override {}
};

// Times of the runs of one thing, and the requests of its first timed run.
struct Runs {
    std::vector<double> seconds;
    slowfs::Counts requests;
    std::uint64_t total = 0;
    bool ran = false;
    // The untimed first run's time, when there was one.
    double first = 0;

    // Both need at least one time; Print checks `ran` first, and every other caller uses runs that
    // were made by Time.
    double Best() const { return *std::min_element(seconds.begin(), seconds.end()); }
    double Worst() const { return *std::max_element(seconds.begin(), seconds.end()); }
};

// `repeat` timed runs of `run`. With `warm`, after one untimed run: the
// kernel then knows every name (its dentries exist, expired, so each name is
// still looked up again with the server). The first lookups of new names in
// one folder are taken one at a time by this kernel's FUSE, whoever asks
// (64 threads of plain lstat too); later ones side by side.
Runs Time(slowfs::Mount& mount, int repeat, const std::function<std::uint64_t()>& run,
          bool warm = false) {
    Runs runs;
    if (warm) {
        const auto start = Clock::now();
        run();
        runs.first = std::chrono::duration<double>(Clock::now() - start).count();
    }
    // Throws away the warm run's counts, so the first timed run's counts are its own.
    mount.TakeCounts();
    for (int i = 0; i < repeat; ++i) {
        const auto start = Clock::now();
        const std::uint64_t total = run();
        runs.seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        // Only the first timed run's requests and total are kept; the requests of later runs wait
        // in slowfs until the next TakeCounts.
        if (i == 0) {
            runs.requests = mount.TakeCounts();
            runs.total = total;
        }
    }
    runs.ran = true;
    return runs;
}

void Print(const char* what, const Runs& runs, double reference, double floor) {
    if (!runs.ran) {
        std::printf("     %-34s not run (--full runs it)\n", what);
        return;
    }
    std::printf("     %-34s %8.3f s", what, runs.Best());
    if (runs.seconds.size() > 1)
        std::printf(" (%.3f-%.3f, %zu runs)", runs.Best(), runs.Worst(), runs.seconds.size());
    else
        std::printf("                      ");
    // A speed-up over the serial walk, e.g. serial 0.600 s and best 0.150 s print 4.00x. The floor
    // ratio runs the other way: 1.00x means the floor was reached.
    if (reference > 0) std::printf("  %6.2fx the serial walk", reference / runs.Best());
    if (floor > 0) std::printf("  %5.2fx the floor", runs.Best() / floor);
    std::printf("  %6" PRIu64 " requests", runs.requests.Total());
    // Tool returns 0, so the external programs show no total.
    if (runs.total) std::printf("  total %" PRIu64, runs.total);
    if (runs.first > 0) std::printf("  (untimed first run %.3f s)", runs.first);
    std::printf("\n");
}

std::uint64_t TotalOf(const std::string& path, disk::walk::Path forced,
                      disk::WalkObserver* observer = nullptr) {
    // Forces the walk path for this call only, then sets it back to Chosen; a failed FolderTotal
    // counts as 0.
    disk::walk::Force(forced);
    const std::uint64_t total = disk::FolderTotal(path, observer).value_or(0);
    disk::walk::Force(disk::walk::Path::Chosen);
    return total;
}

// What a Start scan of `path` asks of the disk for its files: the listing
// and the sizes of its files, all asked at once (as the scan does) or, for
// the scan as it was, one FileSizeAt at a time.
std::uint64_t StartScanFiles(const std::string& path, disk::walk::Path forced, bool oneByOne) {
    disk::walk::Force(forced);
    const disk::Folder folder = disk::Folder::Open(path);
    std::vector<disk::Entry> entries;
    disk::ListFolder(folder, entries);
    std::vector<std::string> names;
    // Only non-folders are kept; the pass asks sizes for files alone.
    for (const disk::Entry& e : entries)
        if (!e.isFolder) names.push_back(e.name);
    std::uint64_t total = 0;
    if (oneByOne) {
        for (const std::string& name : names) total += disk::FileSizeAt(folder, name).value_or(0);
    } else {
        // With each entry's kind, as the scan asks for it.
        std::vector<bool> folders;
        // Passing `folders` makes FileSizesAt also report each entry's kind, so the extra work is
        // timed as it is in the scan.
        for (const auto& size : disk::FileSizesAt(folder, names, &folders))
            total += size.value_or(0);
    }
    disk::walk::Force(disk::walk::Path::Chosen);
    return total;
}

// The yardstick for the Start scan's file pass: the statx of each of `names`
// in the folder at `path` (links followed, no refetch of attributes, as the
// pass asks), `bound` of them in flight through a bare io_uring ring, with
// the ring's workers as many as that; no listing and nothing else. The total
// of the regular files' sizes.
std::uint64_t StatusRequestsAlone(const std::string& path, const std::vector<std::string>& names,
                                  unsigned bound) {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Check(fd >= 0, path);
    io_uring ring;
    Check(io_uring_queue_init(bound, &ring, 0) == 0, "io_uring_queue_init");
    // The bounded and unbounded worker limits are both set to `bound`, so the ring can run no more
    // workers than requests in flight.
    unsigned workers[2] = {bound, bound};
    io_uring_register_iowq_max_workers(&ring, workers);
    std::vector<struct statx> answers(bound);
    std::vector<unsigned> free;
    // Each slot indexes one statx buffer. A request takes a free slot and gives it back on
    // completion, so in-flight requests never exceed `bound` and the ring's `bound` entries always
    // hold a new submission.
    for (unsigned i = 0; i < bound; ++i) free.push_back(i);
    std::uint64_t total = 0;
    std::size_t next = 0, inFlight = 0;
    while (next < names.size() || inFlight > 0) {
        // Refills every freed slot, e.g. with 20,000 names and bound 128 the first pass submits
        // 128 and each later pass as many as have completed.
        for (; !free.empty() && next < names.size(); ++next, ++inFlight) {
            const unsigned slot = free.back();
            free.pop_back();
            io_uring_sqe* sqe = io_uring_get_sqe(&ring);
            // Holds a pointer into `names`, which outlives the loop. No AT_SYMLINK_NOFOLLOW, so
            // links are followed; AT_STATX_DONT_SYNC keeps cached attributes.
            io_uring_prep_statx(sqe, fd, names[next].c_str(), AT_STATX_DONT_SYNC,
                                STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_INO, &answers[slot]);
            io_uring_sqe_set_data64(sqe, slot);
        }
        // Blocks until at least one completion, then drains every completion already there.
        io_uring_submit_and_wait(&ring, 1);
        io_uring_cqe* cqe = nullptr;
        while (io_uring_peek_cqe(&ring, &cqe) == 0) {
            const auto slot = static_cast<unsigned>(io_uring_cqe_get_data64(cqe));
            // Failed requests (res nonzero) and anything that is not a regular file add nothing.
            if (cqe->res == 0 && S_ISREG(answers[slot].stx_mode)) total += answers[slot].stx_size;
            io_uring_cqe_seen(&ring, cqe);
            free.push_back(slot);
            --inFlight;
        }
    }
    io_uring_queue_exit(&ring);
    close(fd);
    return total;
}

// Processor time of this process so far (every thread, the ring's workers
// too), in seconds.
double OwnProcessorSeconds() {
    rusage usage;
    // RUSAGE_SELF sums all threads of the process, so the ring's workers count here rather than as
    // separate processes.
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A chain of `levels` folders beneath `path`, each with one file of 1 byte.
void MakeChain(const std::string& path, int levels) {
    Check(mkdir(path.c_str(), 0755) == 0, path);
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Check(fd >= 0, path);
    // Each level is made relative to the handle of the one before, so no path ever grows with the
    // depth. For 2,001 levels the files total 2,001 bytes.
    for (int i = 0; i < levels; ++i) {
        const int file = openat(fd, "f", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        Check(file >= 0 && write(file, "x", 1) == 1, "chain file");
        close(file);
        Check(mkdirat(fd, "d", 0755) == 0, "chain folder");
        const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        Check(next >= 0, "chain folder");
        close(fd);
        fd = next;
    }
    close(fd);
}

// The walk of `path` forced onto `forced`, run `repeat` times in a child that
// is user 65534 with a process limit of 1, so that the kernel can start no
// worker for the ring: the best time, or a negative number when the child
// could not be made so.
double AtTheProcessLimit(const std::string& path, disk::walk::Path forced, int repeat,
                         std::uint64_t& total) {
    int out[2];
    Check(pipe2(out, O_CLOEXEC) == 0, "pipe");
    const pid_t child = fork();
    Check(child >= 0, "fork");
    // Both the change of user and the limit apply to the child only, so the parent keeps its
    // rights for the runs that follow.
    if (child == 0) {
        close(out[0]);
        double best = -1;
        std::uint64_t sum = 0;
        const rlimit one{1, 1};
        // Only root changes identity, and in this order: groups, then group, then user, since
        // after the user changes the others can no longer be changed. Anyone else keeps their own
        // ids and only takes the limit. If any step fails, best stays -1.
        if ((geteuid() != 0 || (setgroups(0, nullptr) == 0 && setresgid(65534, 65534, 65534) == 0 &&
                                setresuid(65534, 65534, 65534) == 0)) &&
            setrlimit(RLIMIT_NPROC, &one) == 0) {
            for (int i = 0; i < repeat; ++i) {
                const auto start = Clock::now();
                sum = TotalOf(path, forced);
                const double s = std::chrono::duration<double>(Clock::now() - start).count();
                if (best < 0 || s < best) best = s;
            }
        }
        const std::string line = std::to_string(best) + " " + std::to_string(sum) + "\n";
        // _exit skips exit handlers and stdio flushing, so buffers copied from the parent are not
        // written twice.
        if (write(out[1], line.data(), line.size()) < 0) _exit(1);
        _exit(0);
    }
    close(out[1]);
    char buffer[128] = {};
    const ssize_t n = read(out[0], buffer, sizeof buffer - 1);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    double best = -1;
    unsigned long long sum = 0;
    // On a short or unparsed reply `total` is left unchanged and -1 is returned.
    if (n > 0 && std::sscanf(buffer, "%lf %llu", &best, &sum) == 2) total = sum;
    return best;
}

std::uint64_t Tool(const std::vector<std::string>& args) {
    // Output is discarded; a failed or missing tool is only noted, and the run is still timed.
    if (!bench::RunQuietly(args))
        std::printf("     (%s failed or is not installed)\n", args[0].c_str());
    return 0;
}

}  // namespace

bool RunSlowFsBench(const SlowFsOptions& options) {
    // Prefers /dev/shm so the backing files sit in memory and slowfs's fixed wait dominates every
    // request.
    const bool shm = access("/dev/shm", W_OK) == 0;
    std::string root = std::string(shm ? "/dev/shm" : "/tmp") + "/marrowby-slowfs-bench-XXXXXX";
    Check(mkdtemp(&root[0]) != nullptr, "mkdtemp");
    MakeTrees(root);
    std::printf("== slowfs (FUSE, a fixed wait per request, caches off) on %s\n", root.c_str());
    std::printf("   tree: %d folders, %d files; flat: 1 folder, %d files\n", kTreeFolders,
                kTop * (kSub + 1) * kFilesEach, kFlatFiles);

    const unsigned defaultBound = disk::walk::InFlightBound();
    bool mounted = true;
    // Each Mount lasts one pass of the loop; its destructor unmounts before the next latency
    // mounts.
    for (const unsigned micros : {200u, 1000u, 5000u}) {
        slowfs::Mount mount(root, micros);
        if (!mount.IsMounted()) {
            std::printf("   slowfs cannot be mounted here: %s\n", mount.Why().c_str());
            mounted = false;
            break;
        }
        // At 5 ms the fstatat walk, du and ncdu are skipped unless --full is given; gdu always
        // runs.
        const bool slow = micros >= 5000 && !options.full;
        const double latency = micros / 1e6;
        const std::string tree = mount.Path() + "/tree";
        const std::string flat = mount.Path() + "/flat";
        using P = disk::walk::Path;
        IdleObserver idle;

        std::printf("   -- %.1f ms a request\n", micros / 1000.0);
        std::printf("   tree (the single-thread floor, two folder reads a folder: %.3f s)\n",
                    2 * kTreeFolders * latency);
        // Two folder reads a folder at one request each: 2 * 301 * 1 ms = 0.602 s, or 3.010 s at 5
        // ms.
        const double floor = 2 * kTreeFolders * latency;
        // A single cold run, not warmed; its best time is the reference for every speed-up below.
        const Runs serial = Time(mount, 1, [&] { return TotalOf(tree, P::Serial); });
        const auto chosenTotal = [&] { return TotalOf(tree, P::Chosen); };
        const auto observedTotal = [&] { return TotalOf(tree, P::Chosen, &idle); };
        const Runs chosen = Time(mount, options.repeat, chosenTotal, true);
        const Runs observed = Time(mount, options.repeat, observedTotal, true);
        Runs before, du, ncdu, gdu;
        if (!slow) {
            before = Time(mount, 1, [&] { return FstatatWalk(tree); });
            du = Time(mount, 1, [&] { return Tool({"du", "-sb", "--apparent-size", tree}); });
            ncdu = Time(mount, 1, [&] { return Tool({"ncdu", "-0", "-o", "/dev/null", tree}); });
        }
        gdu = Time(mount, 1, [&] { return Tool({"gdu", "-npsa", tree}); });
        const double ref = serial.Best();
        Print("FolderTotal (in flight, chosen)", chosen, ref, floor);
        Print("  with a progress observer", observed, ref, floor);
        std::printf("     observer / without: %.3f (best of each)\n",
                    observed.Best() / chosen.Best());
        Print("FolderTotal (serial, forced)", serial, 0, floor);
        Print("walk before (fstatat a file)", before, ref, floor);
        Print("du -sb --apparent-size", du, ref, floor);
        Print("ncdu -0 -o /dev/null", ncdu, ref, floor);
        Print("gdu -npsa (multi-threaded)", gdu, ref, floor);
        // The bound sweep runs only at 1 ms, and the default bound is put back afterwards.
        if (options.bounds && micros == 1000) {
            for (const unsigned bound : {16u, 32u, 64u, 128u, 256u}) {
                disk::walk::SetInFlightBound(bound);
                const Runs b = Time(mount, options.repeat, chosenTotal, true);
                const std::string label = "  at most " + std::to_string(bound) + " in flight";
                Print(label.c_str(), b, ref, floor);
            }
            disk::walk::SetInFlightBound(defaultBound);
        }

        if (micros >= 1000) {
            std::printf("   flat folder: its total, with and without a progress observer\n");
            Runs flatWithout, flatWith;
            // Interleaved, one run of each at a time.
            for (int i = 0; i < options.repeat; ++i) {
                const auto without = [&] { return TotalOf(flat, P::Chosen); };
                const auto with = [&] { return TotalOf(flat, P::Chosen, &idle); };
                // Only the first round is warmed, so `first` holds the time of the very first
                // lookups of the new names; later rounds add one time each.
                const Runs a = Time(mount, 1, without, i == 0);
                const Runs b = Time(mount, 1, with, i == 0);
                if (i == 0) {
                    flatWithout = a;
                    flatWith = b;
                } else {
                    flatWithout.seconds.push_back(a.Best());
                    flatWith.seconds.push_back(b.Best());
                }
            }
            Print("FolderTotal (in flight, chosen)", flatWithout, 0, 0);
            Print("  with a progress observer", flatWith, 0, 0);
            std::printf("     observer / without: %.3f (best of each)\n",
                        flatWith.Best() / flatWithout.Best());
            // The untimed first run looked every name up for the first time.
            std::printf(
                "     the first run, every name new to the kernel: %.3f s, %.2f ms a file at "
                "%.1f ms a request\n",
                flatWithout.first, 1000 * flatWithout.first / kFlatFiles, micros / 1000.0);
        }
        // Everything below runs only at 1 ms and 5 ms.
        if (micros < 1000) continue;
        // The names are known to the kernel by now (the totals above met
        // them first), as they are to a scan of a folder listed a moment ago.
        std::printf(
            "   flat folder: the Start scan's files (listing and sizes) beside their status "
            "requests alone\n");
        std::vector<std::string> flatNames;
        {
            std::vector<disk::Entry> entries;
            // Lists through the mount directly, so the names given to the bare ring are the ones
            // the scan sees.
            disk::ListFolder(flat, entries);
            for (const disk::Entry& e : entries)
                if (!e.isFolder) flatNames.push_back(e.name);
        }
        const auto scan = [&] { return StartScanFiles(flat, P::Chosen, false); };
        const auto alone = [&] { return StatusRequestsAlone(flat, flatNames, 128); };
        Runs scanChosen, requestsAlone;
        // Processor times are read around the interleaved loop alone, so the serial scan and the
        // bound sweep do not count.
        const double ownBefore = OwnProcessorSeconds();
        const double slowfsBefore = mount.ProcessorSeconds();
        const auto runsStart = Clock::now();
        // Interleaved, one run of each at a time.
        for (int i = 0; i < options.repeat; ++i) {
            const Runs a = Time(mount, 1, scan);
            const Runs b = Time(mount, 1, alone);
            if (i == 0) {
                scanChosen = a;
                requestsAlone = b;
            } else {
                scanChosen.seconds.push_back(a.Best());
                requestsAlone.seconds.push_back(b.Best());
            }
        }
        const double wall = std::chrono::duration<double>(Clock::now() - runsStart).count();
        const double own = OwnProcessorSeconds() - ownBefore;
        const double served = mount.ProcessorSeconds() - slowfsBefore;
        Runs scanSerial;
        // The one-at-a-time scan runs only at 1 ms, so at 5 ms the first row has no reference.
        if (micros == 1000)
            scanSerial = Time(mount, 1, [&] { return StartScanFiles(flat, P::Serial, true); });
        Print("sizes in flight (chosen)", scanChosen, scanSerial.ran ? scanSerial.Best() : 0, 0);
        Print("their statx alone, 128 in flight", requestsAlone, 0, 0);
        if (micros == 1000) Print("one FileSizeAt at a time (serial)", scanSerial, 0, 0);
        // 20,000 requests spread over 128 in flight: 0.156 s at 1 ms, 0.781 s at 5 ms.
        const double floor128 = kFlatFiles * latency / 128;
        std::printf(
            "     the scan / its statx alone: %.2f (best of each); / %d x the latency / 128 "
            "(%.3f s): %.2f\n",
            scanChosen.Best() / requestsAlone.Best(), kFlatFiles, floor128,
            scanChosen.Best() / floor128);
        std::printf("     requests of one scan: %s\n     of its statx alone: %s\n",
                    scanChosen.requests.Show().c_str(), requestsAlone.requests.Show().c_str());
        cpu_set_t cpus;
        // Counts the processors this process may run on; 0 if that cannot be read.
        const int processors = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
        std::printf(
            "     processor time over these %.2f s: this process %.2f s (the ring's workers "
            "too), slowfs %.2f s, on %d processors\n",
            wall, own, served, processors);
        if (options.bounds) {
            for (const unsigned bound : {16u, 32u, 64u, 128u, 256u}) {
                disk::walk::SetInFlightBound(bound);
                const Runs b = Time(mount, options.repeat, scan, true);
                const std::string label = "  at most " + std::to_string(bound) + " in flight";
                Print(label.c_str(), b, scanSerial.ran ? scanSerial.Best() : 0, 0);
            }
            disk::walk::SetInFlightBound(defaultBound);
        }
        // What follows runs only at 1 ms, where scanSerial has run, so its Best is defined.
        if (micros != 1000) continue;
        std::printf("   flat folder: its total\n");
        const auto flatTotal = [&] { return TotalOf(flat, P::Chosen); };
        const Runs flatChosen = Time(mount, options.repeat, flatTotal, true);
        Runs flatGdu;
        // Without --full, flatGdu stays not run and Print says so.
        if (options.full) flatGdu = Time(mount, 1, [&] { return Tool({"gdu", "-npsa", flat}); });
        Print("FolderTotal (in flight, chosen)", flatChosen, scanSerial.Best(), 0);
        Print("gdu -npsa", flatGdu, scanSerial.Best(), 0);
    }
    // Runs only when every latency above was mounted.
    if (mounted) {
        // At the user's process limit the kernel grants the ring but can start
        // no worker for it: every request comes back unanswered.
        constexpr int kChainLevels = 2001;
        MakeChain(root + "/chain", kChainLevels);
        // A fresh mount of the same root, so it also serves the chain made after the earlier
        // mounts.
        slowfs::Mount mount(root, 200);
        if (mount.IsMounted()) {
            std::printf(
                "   -- at the process limit (user 65534, RLIMIT_NPROC 1), 0.2 ms a "
                "request: a chain of %d folders, a file in each\n",
                kChainLevels);
            using P = disk::walk::Path;
            double serial = -1, inFlight = -1;
            std::uint64_t serialTotal = 0, inFlightTotal = 0;
            // Interleaved: serial, in flight, serial, in flight.
            for (int round = 0; round < 2; ++round) {
                const double s =
                    AtTheProcessLimit(mount.Path() + "/chain", P::Serial, 1, serialTotal);
                const double f =
                    AtTheProcessLimit(mount.Path() + "/chain", P::InFlight, 1, inFlightTotal);
                if (s >= 0 && (serial < 0 || s < serial)) serial = s;
                if (f >= 0 && (inFlight < 0 || f < inFlight)) inFlight = f;
            }
            if (serial < 0 || inFlight < 0) {
                std::printf("     not run: cannot become user 65534 with a process limit here\n");
            } else {
                std::printf("     %-34s %8.3f s  total %" PRIu64 "\n",
                            "FolderTotal (serial, forced)", serial, serialTotal);
                std::printf("     %-34s %8.3f s  total %" PRIu64 "  %.2fx the serial walk's time\n",
                            "FolderTotal (in flight, forced)", inFlight, inFlightTotal,
                            inFlight / serial);
            }
        }
    }
    // Removes the chain too, since it was made under `root`.
    RemoveTrees(root);
    return mounted;
}
