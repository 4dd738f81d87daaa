/*
 * Builds and removes file-system fixtures with raw POSIX calls. Any failure while building goes
 * through Fail, which throws with the path and the system's error text. RemoveTree instead reports
 * failure through its return value, so the destructor can log a failure rather than throw.
 * TempTree keeps only its root path: each Make call joins a relative path to it with Path and
 * first creates missing parents with MakeParents. RemoveTree and MakeChain work to any depth
 * because they move between folders by handle (openat, mkdirat, unlinkat) and never by a growing
 * path.
 */
#include "fixture_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

#include "unique_fd.h"

namespace fixture {

namespace {

// Produces messages such as "mkdir /tmp/x: File exists". Because it never returns, it can end a
// non-void function, as in MakeTypableFolder.
[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(error));
}

// Up to this size a file gets real contents; beyond it, a hole.
constexpr std::uint64_t kWrittenLimit = 64 * 1024;

// O_NOFOLLOW makes opening a symbolic link fail instead of entering its target, and O_DIRECTORY
// rejects anything that is not a folder. On failure it returns -1 with errno set.
int OpenFolder(int at, const char* name) {
    return openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Reads the names of the entries of the folder open as `fd` from its start,
// with whether each is a folder (never following links).
bool ReadNames(int fd, std::vector<std::pair<std::string, bool>>& names) {
    names.clear();
    // fdopendir takes over the descriptor it is given and closedir closes it, so it gets a
    // duplicate and `fd` stays open for the caller.
    const int copy = dup(fd);
    if (copy < 0) return false;
    DIR* dir = fdopendir(copy);
    if (dir == nullptr) {
        close(copy);
        return false;
    }
    rewinddir(dir);  // the copy shares the offset of earlier passes
    // readdir returns null both at the end and on error, so errno is cleared first and checked
    // after the loop to tell the two apart.
    errno = 0;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems leave d_type unset. In that case fstatat decides without following
        // links, and an entry that vanished in between counts as not a folder.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            isFolder = fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        names.emplace_back(name, isFolder);
    }
    const bool ok = errno == 0;
    closedir(dir);
    return ok;
}

// Makes a fresh folder `prefix` + eight random lower-case letters or digits.
std::string MakeTypableFolder(const std::string& prefix) {
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    // sizeof counts the terminating NUL, so the highest index is 37 - 2 = 35, the '9'.
    std::uniform_int_distribution<int> pick(0, sizeof kAlphabet - 2);
    // Only a name that already exists leads to another try, up to 100 in all; any other mkdir
    // error throws at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = prefix;
        for (int i = 0; i < 8; ++i) path += kAlphabet[pick(random)];
        if (mkdir(path.c_str(), 0700) == 0) return path;
        if (errno != EEXIST) Fail("mkdir", path, errno);
    }
    Fail("mkdir", prefix + "*", EEXIST);
}

}  // namespace

bool RemoveTree(const std::string& path, std::string* error) {
    // Stores the message when asked and yields false, so each failure path is a single return.
    auto failed = [&](const std::string& what, int code) {
        if (error != nullptr) *error = what + ": " + std::strerror(code);
        return false;
    };

    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? true : failed("lstat " + path, errno);
    // lstat does not follow links, so a symbolic link to a folder is unlinked here rather than
    // walked into.
    if (!S_ISDIR(st.st_mode))
        return unlink(path.c_str()) == 0 ? true : failed("unlink " + path, errno);
    // Gives owner permissions back so that a folder a test made unreadable can be opened and
    // listed. Its result is ignored because the open below reports any real problem.
    chmod(path.c_str(), 0700);
    disk::UniqueFd current(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!current) return failed("open " + path, errno);

    // Names from `path` down to the folder open as `current`. Each pass over
    // a folder removes what it can; the first sub-folder that is not empty is
    // entered, and once a folder is empty the walk climbs back out through
    // ".." and removes it by name.
    std::vector<std::string> below;
    std::vector<std::pair<std::string, bool>> names;
    // Trace for path/a/b holding one file: rmdir a fails, so a is entered; rmdir b fails, so b is
    // entered; the file is unlinked; the walk climbs to a and removes b, then climbs to path and
    // removes a; the last pass on path finds it empty and breaks.
    for (;;) {
        if (!ReadNames(current.Get(), names)) return failed("read folder under " + path, errno);
        std::string enter;
        for (const auto& [name, isFolder] : names) {
            if (!isFolder) {
                if (unlinkat(current.Get(), name.c_str(), 0) != 0 && errno != ENOENT)
                    return failed("unlink " + name + " under " + path, errno);
                continue;
            }
            // An empty sub-folder is removed on the spot; ENOENT means something else already
            // removed it.
            if (unlinkat(current.Get(), name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT)
                continue;
            // Depending on the system, a non-empty folder is reported as ENOTEMPTY or EEXIST. Only
            // those two errors lead into the folder.
            if (errno != ENOTEMPTY && errno != EEXIST)
                return failed("rmdir " + name + " under " + path, errno);
            // Only one sub-folder is entered at a time. The rest of this folder is handled on a
            // later pass, after the walk climbs back, since every pass rereads the folder from its
            // start.
            enter = name;
            break;
        }
        if (!enter.empty()) {
            fchmodat(current.Get(), enter.c_str(), 0700, 0);
            const int child = OpenFolder(current.Get(), enter.c_str());
            if (child < 0) return failed("open " + enter + " under " + path, errno);
            current.Reset(child);
            below.push_back(enter);
            continue;
        }
        // Nothing is left to enter and no level is recorded, so `current` is `path` itself and is
        // now empty.
        if (below.empty()) break;
        // ".." of the open folder is its real parent, reached without building a path, so the
        // walk's depth is bounded only by the size of `below`.
        const int parent = openat(current.Get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parent < 0) return failed("open .. under " + path, errno);
        current.Reset(parent);
        // The folder just left has been emptied, so it is removed by the name recorded when it was
        // entered.
        if (unlinkat(current.Get(), below.back().c_str(), AT_REMOVEDIR) != 0)
            return failed("rmdir " + below.back() + " under " + path, errno);
        below.pop_back();
    }
    current.Reset();
    return rmdir(path.c_str()) == 0 ? true : failed("rmdir " + path, errno);
}

void MakeFileAt(int folderFd, const std::string& name, std::uint64_t size) {
    disk::UniqueFd fd(
        openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    // O_EXCL makes an existing name an error rather than reusing or truncating it.
    if (!fd) Fail("create", name, errno);
    // The mode given to openat is reduced by the umask, so 0644 is set explicitly.
    if (fchmod(fd.Get(), 0644) != 0) Fail("chmod", name, errno);
    // Example: a size of 100 writes 100 'x' bytes. A size of 1 GiB exceeds 65536 and is only
    // truncated to length, so it reads back as zeros and takes no data blocks.
    if (size <= kWrittenLimit) {
        const std::string bytes(static_cast<std::size_t>(size), 'x');
        // A single write is used, and a short write counts as a failure.
        if (write(fd.Get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            Fail("write", name, errno);
    } else if (ftruncate(fd.Get(), static_cast<off_t>(size)) != 0) {
        Fail("truncate", name, errno);
    }
}

std::string MemoryTempParent() {
    struct statfs fs;
    // All three must hold: statfs succeeds, the file system is tmpfs, and this process may write
    // there. Otherwise the empty result makes the TempTree constructor use its default.
    if (statfs("/dev/shm", &fs) == 0 && fs.f_type == TMPFS_MAGIC && access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return std::string();
}

TempTree::TempTree(const std::string& parent, TempName name) {
    const char* tmp = std::getenv("TMPDIR");
    // The choice is `parent` if given, otherwise $TMPDIR if set and non-empty, otherwise "/tmp".
    std::string base = !parent.empty() ? parent : tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    std::string templ = base + "/marrowby-fixture-XXXXXX";
    if (name == TempName::Typable) {
        m_Root = MakeTypableFolder(base + "/marrowby-fixture-");
    } else {
        // mkdtemp replaces the XXXXXX in place, so it needs a writable NUL-terminated copy of the
        // template.
        std::vector<char> buffer(templ.begin(), templ.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) == nullptr) Fail("mkdtemp", templ, errno);
        m_Root = buffer.data();
    }
    // mkdtemp makes the folder 0700 and mkdir is subject to the umask, so the root is opened up to
    // 0755 afterwards.
    if (chmod(m_Root.c_str(), 0755) != 0) Fail("chmod", m_Root, errno);
}

TempTree::~TempTree() {
    std::string error;
    if (!RemoveTree(m_Root, &error))
        std::fprintf(stderr, "fixture: could not remove %s: %s\n", m_Root.c_str(), error.c_str());
}

std::string TempTree::Path(const std::string& rel) const {
    return rel.empty() ? m_Root : m_Root + "/" + rel;
}

// Makes each prefix of rel that ends before a '/', shortest first. For "a/b/c" it makes "a", then
// "a/b", never "c". An existing prefix is left alone and keeps its mode.
void TempTree::MakeParents(const std::string& rel) {
    for (std::size_t slash = rel.find('/'); slash != std::string::npos;
         slash = rel.find('/', slash + 1)) {
        const std::string parent = Path(rel.substr(0, slash));
        if (mkdir(parent.c_str(), 0755) == 0) {
            if (chmod(parent.c_str(), 0755) != 0) Fail("chmod", parent, errno);
        } else if (errno != EEXIST) {
            Fail("mkdir", parent, errno);
        }
    }
}

void TempTree::MakeFolder(const std::string& rel) {
    MakeParents(rel);
    const std::string path = Path(rel);
    // Unlike its parents, the folder itself must not already exist.
    if (mkdir(path.c_str(), 0755) != 0) Fail("mkdir", path, errno);
    if (chmod(path.c_str(), 0755) != 0) Fail("chmod", path, errno);
}

void TempTree::MakeFile(const std::string& rel, std::uint64_t size) {
    MakeParents(rel);
    // With AT_FDCWD, MakeFileAt takes the joined path as it is.
    MakeFileAt(AT_FDCWD, Path(rel), size);
}

void TempTree::MakeSymlink(const std::string& rel, const std::string& target) {
    MakeParents(rel);
    const std::string path = Path(rel);
    if (symlink(target.c_str(), path.c_str()) != 0) Fail("symlink", path, errno);
}

void TempTree::MakeHardLink(const std::string& rel, const std::string& existingRel) {
    MakeParents(rel);
    const std::string path = Path(rel);
    if (link(Path(existingRel).c_str(), path.c_str()) != 0) Fail("link", path, errno);
}

void TempTree::MakeFifo(const std::string& rel) {
    MakeParents(rel);
    const std::string path = Path(rel);
    if (mkfifo(path.c_str(), 0644) != 0) Fail("mkfifo", path, errno);
}

void TempTree::MakeSocket(const std::string& rel) {
    MakeParents(rel);
    const std::string path = Path(rel);
    // The joined path always contains a '/', since Path joins rel to the root with one.
    const std::size_t slash = path.rfind('/');
    disk::UniqueFd folder(open(path.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) Fail("open", path.substr(0, slash), errno);
    // Bound through the folder's handle, so the address stays short however
    // long the fixture's path is.
    const std::string address =
        "/proc/self/fd/" + std::to_string(folder.Get()) + "/" + path.substr(slash + 1);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    // The comparison uses >= because the terminating NUL must fit as well. For example,
    // "/proc/self/fd/3/sock" takes 21 of the bytes.
    if (address.size() >= sizeof sa.sun_path) Fail("bind (name too long)", path, ENAMETOOLONG);
    std::memcpy(sa.sun_path, address.c_str(), address.size() + 1);
    disk::UniqueFd sock(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!sock) Fail("socket", path, errno);
    if (bind(sock.Get(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0)
        Fail("bind", path, errno);
}

void TempTree::Chmod(const std::string& rel, mode_t mode) {
    const std::string path = Path(rel);
    if (chmod(path.c_str(), mode) != 0) Fail("chmod", path, errno);
}

void TempTree::Rename(const std::string& fromRel, const std::string& toRel) {
    MakeParents(toRel);
    // The destination's parents are made first. The error names the source.
    if (rename(Path(fromRel).c_str(), Path(toRel).c_str()) != 0)
        Fail("rename", Path(fromRel), errno);
}

void TempTree::Remove(const std::string& rel) {
    std::string error;
    // Turns RemoveTree's false into an exception, unlike the destructor, which only logs.
    if (!RemoveTree(Path(rel), &error))
        throw std::runtime_error("remove " + Path(rel) + ": " + error);
}

std::uint64_t TempTree::MakeChain(const std::string& rel, const Chain& chain) {
    const std::string top = Path(rel);
    struct stat st;
    // Any stat failure leads to MakeFolder, which either makes the folder or throws.
    if (stat(top.c_str(), &st) != 0) MakeFolder(rel);
    disk::UniqueFd current(open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current) Fail("open", top, errno);

    auto makeFolderAt = [&](int at, const std::string& name) {
        if (mkdirat(at, name.c_str(), 0755) != 0)
            Fail("mkdirat", name + " in chain under " + top, errno);
        if (fchmodat(at, name.c_str(), 0755, 0) != 0)
            Fail("chmod", name + " in chain under " + top, errno);
    };
    auto makeSibling = [&](int at, std::size_t level) {
        const std::string name = "s" + std::to_string(level);
        makeFolderAt(at, name);
        // The sibling's handle lives only for this call, and its file is not counted here but in
        // the total after the loop.
        disk::UniqueFd sibling(OpenFolder(at, name.c_str()));
        if (!sibling) Fail("open", name + " in chain under " + top, errno);
        if (chain.fileBytes > 0) MakeFileAt(sibling.Get(), "f", chain.fileBytes);
    };

    std::uint64_t total = 0;
    for (std::size_t level = 0; level < chain.depth; ++level) {
        // With siblings on, at depth 3: level 0 makes the component before s0, level 1 makes s1
        // before the component, and level 2 makes the component before s2.
        const bool siblingFirst = chain.sibling && level % 2 == 1;
        if (siblingFirst) makeSibling(current.Get(), level);
        makeFolderAt(current.Get(), chain.component);
        if (chain.sibling && !siblingFirst) makeSibling(current.Get(), level);
        const int next = OpenFolder(current.Get(), chain.component.c_str());
        if (next < 0) Fail("open", chain.component + " in chain under " + top, errno);
        current.Reset(next);
        if (chain.fileBytes > 0) {
            // The file goes into the folder just entered, so the chain's top folder gets none.
            // Depth 3 with fileBytes 10 adds 30.
            MakeFileAt(current.Get(), "f", chain.fileBytes);
            total += chain.fileBytes;
        }
    }
    // The siblings sit beside the folders of levels 1..depth: one per level.
    if (chain.sibling) total += chain.depth * chain.fileBytes;
    // Example: depth 3, fileBytes 10 and siblings on returns 30 from the chain plus 30 from s0 to
    // s2, which is 60.
    return total;
}

}  // namespace fixture
