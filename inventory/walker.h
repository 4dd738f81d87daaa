// Private to inventory/ (the walk's own files): not for use outside it.
//
// The serial walk beneath one folder: one system call at a time. Each folder
// is read completely, its files sized on its handle one statx each, and the
// names of its sub-folders kept until they are visited (OpenLevels); a
// sub-folder on a kernel interface file system is not visited.
#pragma once

#include <cstdint>
#include <string>

#include "disk.h"
#include "entry_batch.h"
#include "kernel_fs.h"
#include "open_levels.h"

namespace disk {

class Walker {
public:
    // `observer` (null for none) is told the progress as the walk goes.
    explicit Walker(WalkObserver* observer) : m_Observer(observer) {}

    // The total beneath the folder open as `rootFd`, whose status is `root`.
    // Takes the handle over; it stays open until the Walker is destroyed.
    // Run once per Walker.
    std::uint64_t Run(UniqueFd rootFd, const Status& root);

private:
    bool Step();
    void ReadSubFolder(dev_t parentDev, Level& child);
    void ReadFolder(int fd, std::string& pending);
    void CountAsItIs(int fd, const char* name, std::string& pending);
    void CountTarget(int fd, const char* name);
    void Count(std::uint64_t size) {
        m_Total += size;
        ++m_Files;
    }
    void Met();

    Batch m_Batch;
    OpenLevels m_Levels;
    // The device of the folder being read (for a sub-folder, its parent's
    // until ReadSubFolder knows better), and whether a regular file read so
    // far lies on it.
    dev_t m_FolderDev = 0;
    bool m_FileOnFolderDevice = false;
    Devices m_Devices;
    std::uint64_t m_Total = 0;
    // Files whose sizes are in m_Total.
    std::uint64_t m_Files = 0;
    WalkObserver* m_Observer;
    // Entries still to meet before the observer is told again.
    unsigned m_UntilReport = kWalkReportEntries;
};

}  // namespace disk
