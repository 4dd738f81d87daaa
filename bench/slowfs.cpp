// slowfs: a slow file system for the walk's benchmark and tests. A FUSE
// passthrough of a folder that waits a fixed time before it answers each
// request, the way a network share or an sshfs mount makes every lookup a
// round trip, with the kernel's caches off (entries and attributes expire at
// once, no readdirplus) and a count of the requests it answered, by kind.
//
//     slowfs BACKING MOUNTPOINT MICROSECONDS [--long-names | --hostile]
//
// With --long-names every entry's name is shown with a run of 300 '~'
// appended, longer than NAME_MAX as names are on file systems that count a
// name's length in UTF-16 units (the targets of links are shown as they are).
// With --hostile it shows the tree as a buggy daemon or a strange share
// would, by the entries' backing names:
//   loop*    a folder that holds, besides its own entries, a sub-folder
//            "again" that is itself: the same inode number, shown at every
//            depth (a new node for the kernel each time), without end;
//   asfile*  listed as a regular file, asdir* as a folder, aslink* as a
//            symbolic link, whatever it is;
//   ino0*    listed with inode number 0;
//   late*    looked up 3 seconds late.
// Mounts BACKING (read only) at MOUNTPOINT and prints "ready" on its standard
// output once mounted. On SIGUSR1 it prints one line of counts of the
// requests answered since the last such line,
//     lookup N getattr N opendir N readdir N readlink N statfs N other N
// On SIGTERM, SIGINT or SIGHUP it unmounts, removes MOUNTPOINT (when empty)
// and exits; so it does when the process that started it ends, however it
// ends (a test that crashed leaves no mount behind). Multi-threaded (up to
// 512 threads), so requests in flight are answered side by side. Needs the
// right to mount FUSE (root, or fusermount3).

#define FUSE_USE_VERSION 314

#include <fuse_lowlevel.h>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

enum Kind { kLookup, kGetattr, kOpendir, kReaddir, kReadlink, kStatfs, kOther, kKinds };
const char* const kKindNames[kKinds] = {"lookup",   "getattr", "opendir", "readdir",
                                        "readlink", "statfs",  "other"};
std::atomic<unsigned long long> g_counts[kKinds];

long g_latencyNs = 0;

// What every shown name has after its backing name (--long-names).
std::string g_nameSuffix;
bool g_hostile = false;

// The sub-folder a loop* folder shows as itself (--hostile).
constexpr const char* kAgain = "again";

bool Starts(const std::string& name, const char* prefix) {
    return name.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The backing name of a shown name: false when it is not one slowfs shows.
bool BackingName(const char* shown, std::string& name) {
    name = shown;
    if (g_nameSuffix.empty()) return true;
    if (name.size() <= g_nameSuffix.size() ||
        name.compare(name.size() - g_nameSuffix.size(), std::string::npos, g_nameSuffix) != 0)
        return false;
    name.resize(name.size() - g_nameSuffix.size());
    return true;
}

// Waits the fixed time, then counts the request as answered.
void Answering(Kind kind) {
    if (g_latencyNs > 0) {
        timespec wait{g_latencyNs / 1000000000L, g_latencyNs % 1000000000L};
        while (clock_nanosleep(CLOCK_MONOTONIC, 0, &wait, &wait) == EINTR) {}
    }
    g_counts[kind].fetch_add(1, std::memory_order_relaxed);
}

// The backing path of each inode the kernel was told of. The tree does not
// change while it is mounted, so an inode keeps its path.
std::mutex g_mutex;
std::unordered_map<fuse_ino_t, std::string> g_paths;
// The node each node's "again" is (--hostile), and the next one to give out.
std::unordered_map<fuse_ino_t, fuse_ino_t> g_again;
fuse_ino_t g_nextAgain = fuse_ino_t{1} << 62;

std::string PathOf(fuse_ino_t ino) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto found = g_paths.find(ino);
    return found == g_paths.end() ? std::string() : found->second;
}

// The inode number shown for a backing entry; the root is FUSE's own 1.
fuse_ino_t InodeOf(const struct stat& st) {
    return st.st_ino == FUSE_ROOT_ID ? static_cast<fuse_ino_t>(-2) : st.st_ino;
}

void Lookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
    Answering(kLookup);
    std::string backingName;
    if (!BackingName(name, backingName)) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    const std::string parentPath = PathOf(parent);
    const bool again = g_hostile && backingName == kAgain && Starts(BaseName(parentPath), "loop");
    const std::string path = again ? parentPath : parentPath + "/" + backingName;
    if (g_hostile && Starts(backingName, "late")) {
        timespec late{3, 0};
        while (clock_nanosleep(CLOCK_MONOTONIC, 0, &late, &late) == EINTR) {}
    }
    fuse_entry_param entry;
    std::memset(&entry, 0, sizeof entry);
    if (lstat(path.c_str(), &entry.attr) != 0) {
        fuse_reply_err(req, errno);
        return;
    }
    entry.ino = InodeOf(entry.attr);
    entry.attr.st_ino = entry.ino;
    if (again) {
        // The same folder as a new node: the kernel refuses a folder node
        // beneath itself, not two nodes with one inode number.
        std::lock_guard<std::mutex> lock(g_mutex);
        fuse_ino_t& node = g_again[parent];
        if (node == 0) node = g_nextAgain++;
        entry.ino = node;
    }
    entry.attr_timeout = 0;
    entry.entry_timeout = 0;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_paths[entry.ino] = path;
    }
    fuse_reply_entry(req, &entry);
}

void Getattr(fuse_req_t req, fuse_ino_t ino, fuse_file_info*) {
    Answering(kGetattr);
    struct stat st;
    if (lstat(PathOf(ino).c_str(), &st) != 0) {
        fuse_reply_err(req, errno);
        return;
    }
    st.st_ino = InodeOf(st);
    fuse_reply_attr(req, &st, 0);
}

void Readlink(fuse_req_t req, fuse_ino_t ino) {
    Answering(kReadlink);
    char target[PATH_MAX + 1];
    const ssize_t n = readlink(PathOf(ino).c_str(), target, PATH_MAX);
    if (n < 0) {
        fuse_reply_err(req, errno);
        return;
    }
    target[n] = '\0';
    fuse_reply_readlink(req, target);
}

void Opendir(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    Answering(kOpendir);
    DIR* dir = opendir(PathOf(ino).c_str());
    if (dir == nullptr) {
        fuse_reply_err(req, errno);
        return;
    }
    fi->fh = reinterpret_cast<std::uintptr_t>(dir);
    fi->cache_readdir = 0;
    fi->keep_cache = 0;
    fuse_reply_open(req, fi);
}

// The offset after a loop* folder's "again" (--hostile): past its last entry.
constexpr off_t kAfterAgain = INT64_MAX;

void Readdir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t offset, fuse_file_info* fi) {
    Answering(kReaddir);
    DIR* dir = reinterpret_cast<DIR*>(fi->fh);
    std::string buffer(size, '\0');
    std::size_t used = 0;
    if (offset == kAfterAgain) {
        fuse_reply_buf(req, buffer.data(), 0);
        return;
    }
    seekdir(dir, offset);
    for (;;) {
        const long before = telldir(dir);
        errno = 0;
        const dirent* entry = readdir(dir);
        if (entry == nullptr) {
            struct stat self;
            if (g_hostile && Starts(BaseName(PathOf(ino)), "loop") &&
                fstat(dirfd(dir), &self) == 0) {
                self.st_ino = InodeOf(self);
                const std::size_t need =
                    fuse_add_direntry(req, &buffer[used], size - used, kAgain, &self, kAfterAgain);
                if (need <= size - used) used += need;
            }
            break;
        }
        struct stat st;
        std::memset(&st, 0, sizeof st);
        st.st_ino = entry->d_ino == FUSE_ROOT_ID ? static_cast<ino_t>(-2) : entry->d_ino;
        st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        if (g_hostile) {
            const std::string name = entry->d_name;
            if (Starts(name, "asfile")) st.st_mode = S_IFREG;
            if (Starts(name, "asdir")) st.st_mode = S_IFDIR;
            if (Starts(name, "aslink")) st.st_mode = S_IFLNK;
            if (Starts(name, "ino0")) st.st_ino = 0;
        }
        std::string shown = entry->d_name;
        if (shown != "." && shown != "..") shown += g_nameSuffix;
        const std::size_t need =
            fuse_add_direntry(req, &buffer[used], size - used, shown.c_str(), &st, telldir(dir));
        if (need > size - used) {
            seekdir(dir, before);
            break;
        }
        used += need;
    }
    fuse_reply_buf(req, buffer.data(), used);
}

void Releasedir(fuse_req_t req, fuse_ino_t, fuse_file_info* fi) {
    closedir(reinterpret_cast<DIR*>(fi->fh));
    fuse_reply_err(req, 0);
}

void Open(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    Answering(kOther);
    if ((fi->flags & O_ACCMODE) != O_RDONLY) {
        fuse_reply_err(req, EROFS);
        return;
    }
    const int fd = open(PathOf(ino).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fuse_reply_err(req, errno);
        return;
    }
    fi->fh = static_cast<std::uint64_t>(fd);
    fuse_reply_open(req, fi);
}

void Read(fuse_req_t req, fuse_ino_t, size_t size, off_t offset, fuse_file_info* fi) {
    Answering(kOther);
    std::string buffer(size, '\0');
    const ssize_t n = pread(static_cast<int>(fi->fh), &buffer[0], size, offset);
    if (n < 0)
        fuse_reply_err(req, errno);
    else
        fuse_reply_buf(req, buffer.data(), static_cast<std::size_t>(n));
}

void Release(fuse_req_t req, fuse_ino_t, fuse_file_info* fi) {
    close(static_cast<int>(fi->fh));
    fuse_reply_err(req, 0);
}

void Statfs(fuse_req_t req, fuse_ino_t) {
    Answering(kStatfs);
    struct statvfs st;
    if (statvfs(PathOf(FUSE_ROOT_ID).c_str(), &st) != 0) {
        fuse_reply_err(req, errno);
        return;
    }
    fuse_reply_statfs(req, &st);
}

// Lookups and listings of one folder side by side, as a server would take
// them.
void Init(void*, fuse_conn_info* conn) {
    if (conn->capable & FUSE_CAP_PARALLEL_DIROPS) conn->want |= FUSE_CAP_PARALLEL_DIROPS;
}

// Prints the counts (and starts them again) each time SIGUSR1 comes.
void* CountReporter(void*) {
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    for (;;) {
        int signal = 0;
        if (sigwait(&usr1, &signal) != 0) continue;
        std::string line;
        for (int k = 0; k < kKinds; ++k) {
            line += std::string(k ? " " : "") + kKindNames[k] + " " +
                    std::to_string(g_counts[k].exchange(0));
        }
        line += "\n";
        if (write(STDOUT_FILENO, line.data(), line.size()) < 0) _exit(1);
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const bool longNames = argc == 5 && std::strcmp(argv[4], "--long-names") == 0;
    g_hostile = argc == 5 && std::strcmp(argv[4], "--hostile") == 0;
    if (argc != 4 && !longNames && !g_hostile) {
        std::fprintf(stderr,
                     "usage: %s BACKING MOUNTPOINT MICROSECONDS [--long-names | --hostile]\n",
                     argv[0]);
        return 2;
    }
    if (longNames) g_nameSuffix.assign(300, '~');
    char backing[PATH_MAX];
    if (realpath(argv[1], backing) == nullptr) {
        std::fprintf(stderr, "slowfs: %s: %s\n", argv[1], std::strerror(errno));
        return 2;
    }
    g_paths[FUSE_ROOT_ID] = backing;
    // Ended with the process that started it: SIGTERM, then the unmount below.
    const pid_t starter = getppid();
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != starter) return 1;
    g_latencyNs = std::strtol(argv[3], nullptr, 10) * 1000L;

    // SIGUSR1 goes to the reporter only: every thread made from here on
    // inherits the mask.
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &usr1, nullptr);
    pthread_t reporter;
    pthread_create(&reporter, nullptr, CountReporter, nullptr);

    fuse_lowlevel_ops ops;
    std::memset(&ops, 0, sizeof ops);
    ops.init = Init;
    ops.lookup = Lookup;
    ops.getattr = Getattr;
    ops.readlink = Readlink;
    ops.opendir = Opendir;
    ops.readdir = Readdir;
    ops.releasedir = Releasedir;
    ops.open = Open;
    ops.read = Read;
    ops.release = Release;
    ops.statfs = Statfs;

    char name[] = "slowfs";
    char dashO[] = "-o";
    // Run by root, the mount is open to every user (the benchmark walks it
    // as another user, at that user's process limit).
    std::string options = "ro,fsname=slowfs,subtype=slowfs";
    if (geteuid() == 0) options += ",allow_other";
    char* fuseArgv[] = {name, dashO, &options[0], nullptr};
    fuse_args args = FUSE_ARGS_INIT(3, fuseArgv);
    fuse_session* se = fuse_session_new(&args, &ops, sizeof ops, nullptr);
    if (se == nullptr) return 1;
    if (fuse_set_signal_handlers(se) != 0) return 1;
    if (fuse_session_mount(se, argv[2]) != 0) {
        std::fprintf(stderr, "slowfs: cannot mount on %s\n", argv[2]);
        return 3;
    }
    if (write(STDOUT_FILENO, "ready\n", 6) != 6) return 1;

    fuse_loop_config* config = fuse_loop_cfg_create();
    fuse_loop_cfg_set_max_threads(config, 512);
    fuse_loop_cfg_set_idle_threads(config, 512);
    const int status = fuse_session_loop_mt(se, config);
    fuse_loop_cfg_destroy(config);
    fuse_session_unmount(se);
    fuse_remove_signal_handlers(se);
    fuse_session_destroy(se);
    rmdir(argv[2]);
    return status == 0 ? 0 : 1;
}
