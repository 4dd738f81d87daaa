// Fixture trees for tests that read the file system: a fresh temporary
// folder, entries of every kind made in it by relative path, and removal of
// the whole tree when the fixture goes out of scope.
//
// Relative paths are raw bytes joined to the root with "/"; missing parent
// folders are made on the way. Every call that cannot do what it says throws
// std::runtime_error naming the path and the system error, so a broken
// fixture fails the test instead of silently testing something else.
//
// Folders are made 0755 and files 0644 whatever the umask, so a child process
// running as another user can read the tree.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace fixture {

// Removes `path` and everything beneath it without recursion and without
// building long paths (each folder is emptied through its own handle), so
// trees deeper than any stack and longer than PATH_MAX go too; folders whose
// permissions were taken away are given them back first. Symbolic links are
// removed, never followed. A missing path is not an error. On failure returns
// false with a description in `error` (when given).
bool RemoveTree(const std::string& path, std::string* error = nullptr);

// Makes a file `name` of `size` bytes in the folder open as `folderFd`: small
// files are written, larger ones are sparse (ftruncate), so gigabytes cost
// nothing.
void MakeFileAt(int folderFd, const std::string& name, std::uint64_t size);

// A chain of nested folders, each one level deeper than the last.
struct Chain {
    // Number of nested folders.
    std::size_t depth = 1;
    // The name of each nested folder (at most 255 bytes).
    std::string component = "d";
    // Each nested folder holds a file "f" of this many bytes (none when 0).
    std::uint64_t fileBytes = 0;
    // Beside each nested folder its parent also holds a folder "s<level>"
    // (s0 in the chain's top folder, s1 one level down, ...) with a file "f"
    // of fileBytes, so the walk has a second sub-folder to come back for at
    // every level. The names differ and the two sub-folders are made in
    // alternating order from level to level, so whether a file system lists
    // entries by name hash or by creation, about half the levels list the
    // deeper folder first.
    bool sibling = false;
};

// A memory-backed folder (a writable tmpfs: /dev/shm) to make TempTrees in,
// or "" when there is none. For trees of tens of thousands of folders: on a
// disk file system mounted with online discard, removing them costs about a
// millisecond a folder.
std::string MemoryTempParent();

// How the fresh folder of a TempTree is named.
enum class TempName {
    // "marrowby-fixture-" and six random letters or digits (mkdtemp).
    Any,
    // "marrowby-fixture-" and eight random lower-case letters or digits, so
    // that a path made only of such names can be typed on any keyboard
    // layout without shift.
    Typable,
};

class TempTree {
public:
    // Makes a fresh folder under `parent`; under $TMPDIR (or /tmp) when
    // `parent` is empty.
    explicit TempTree(const std::string& parent = std::string(), TempName name = TempName::Any);
    // Removes the tree; problems are reported on stderr, never thrown.
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The root folder, absolute, no trailing "/".
    const std::string& Root() const { return m_Root; }
    // Root() + "/" + rel; Root() for an empty rel.
    std::string Path(const std::string& rel) const;

    void MakeFolder(const std::string& rel);
    void MakeFile(const std::string& rel, std::uint64_t size);
    // A symbolic link holding `target` as written.
    void MakeSymlink(const std::string& rel, const std::string& target);
    // A second name for the existing entry `existingRel`.
    void MakeHardLink(const std::string& rel, const std::string& existingRel);
    void MakeFifo(const std::string& rel);
    // A Unix-domain socket bound at `rel` (the socket itself is closed again;
    // the file-system entry stays).
    void MakeSocket(const std::string& rel);

    void Chmod(const std::string& rel, mode_t mode);
    void Rename(const std::string& fromRel, const std::string& toRel);
    // Removes an entry of any kind, a folder with everything beneath it.
    void Remove(const std::string& rel);

    // Makes the folder `rel` (when missing) and a chain of folders beneath it,
    // built with mkdirat relative to folder handles, so it may be deeper than
    // the stack and longer than PATH_MAX. Returns the total size of the files
    // made.
    std::uint64_t MakeChain(const std::string& rel, const Chain& chain);

private:
    void MakeParents(const std::string& rel);

    std::string m_Root;
};

}  // namespace fixture
