// A slowfs mount (bench/slowfs.cpp) for a benchmark or a test: started on a
// backing folder at a fresh private mount point, stopped and unmounted when
// the Mount goes, and asked how many requests it answered.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace slowfs {

// Requests slowfs answered, by kind.
struct Counts {
    std::uint64_t lookup = 0, getattr = 0, opendir = 0, readdir = 0, readlink = 0, statfs = 0,
                  other = 0;
    std::uint64_t Total() const {
        return lookup + getattr + opendir + readdir + readlink + statfs + other;
    }
    // "4205 requests (lookup 3301, getattr 2, opendir 301, readdir 602, ...)"
    std::string Show() const;
};

// What slowfs shows of the backing folder: the folder as it is; every
// entry's name with 300 '~' appended, longer than NAME_MAX (slowfs
// --long-names); or the folder as a hostile file system shows it, its
// entries' names saying how (slowfs --hostile).
enum class Mode { Plain, LongNames, Hostile };

class Mount {
public:
    // Mounts `backing` with a wait of `latencyMicros` before every answer at
    // a fresh folder under $TMPDIR (or /tmp). Not mounted, with the reason in
    // Why(), where FUSE cannot be mounted (no /dev/fuse, no right to mount,
    // no slowfs program).
    Mount(const std::string& backing, unsigned latencyMicros, Mode mode = Mode::Plain);
    // Stops slowfs and unmounts (lazily as a last resort), then removes the
    // mount point.
    ~Mount();
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;

    bool IsMounted() const { return m_Mounted; }
    const std::string& Why() const { return m_Why; }
    // The mount point: the backing folder as the slow file system shows it.
    const std::string& Path() const { return m_Path; }

    // The requests answered since the last call (or since mounting).
    Counts TakeCounts();

    // The processor time slowfs has used since it started (user and system,
    // all its threads), in seconds; 0 when it cannot be read.
    double ProcessorSeconds() const;

private:
    std::string m_Path;
    std::string m_Why;
    bool m_Mounted = false;
    pid_t m_Pid = -1;
    int m_Out = -1;  // slowfs's standard output
};

}  // namespace slowfs
