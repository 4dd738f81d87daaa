// Private to inventory/ (the walk's own files): not for use outside it.
//
// The serial walk beneath one folder: one system call at a time. Each folder
// is read completely, its files sized on its handle one statx each, and the
// names of its sub-folders kept until they are visited (OpenLevels); a
// sub-folder on a kernel interface file system is not visited, nor one that
// is a folder above it met again (a loop).
//
// An entry's kind is the one its status gives: the listing's d_type only
// spares a status where it cannot mislead (a folder is opened as one, and
// counts as what it is when it is not one; a file or link is looked at with
// statx anyway).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cache_watch.h"
#include "disk.h"
#include "entry_batch.h"
#include "kernel_fs.h"
#include "open_levels.h"
#include "walk_tally.h"

namespace disk {

// Where a serial walk can leave the rest of its walk: another walk that
// goes on from the levels it stands at (taking them over) with the counts
// it has so far, and gives the whole total; nothing, with the levels left
// as they were, when it cannot.
class HandOver {
public:
    virtual ~HandOver() = default;
    virtual std::optional<std::uint64_t> Take(OpenLevels& levels, const WalkTally& tally) = 0;
};

class Walker {
public:
    // `observer` (null for none) is told the progress as the walk goes;
    // folders are read `batchBytes` at a time.
    explicit Walker(WalkObserver* observer, std::size_t batchBytes = kBatchBytes)
        : m_Batch(batchBytes), m_Tally(observer) {}

    // The total beneath the folder open as `rootFd`, whose status is `root`.
    // Takes the handle over; it stays open until the Walker is destroyed.
    // Run once per Walker. `outer`: the folders above it, for the loop check.
    std::uint64_t Run(UniqueFd rootFd, const Status& root, std::vector<FolderKey> outer = {});

    // Files whose sizes are in the total.
    std::uint64_t Files() const { return m_Tally.Files(); }

    // Before Run: the walk watches how long its statx and openat calls take
    // (CacheWatch), and once they show the cache missing it leaves the rest
    // to `to`, which then gives Run's total. `atOnce`: at once as the walk
    // has gone into its first sub-folder, whatever the calls took (for tests
    // of the hand-over on any file system).
    void HandOverWhenMissing(HandOver* to, bool atOnce = false) {
        m_HandOver = to;
        m_HandOverAtOnce = atOnce;
    }
    // Whether Run's walk was handed over.
    bool HandedOver() const { return m_HandedOver; }

private:
    bool Step();
    bool HandOverDue() const { return m_HandOverAtOnce ? m_Levels.Depth() > 0 : m_Watch.Missing(); }
    bool StatusHere(int fd, const char* name, int flags, Status& st);
    void ReadSubFolder(dev_t parentDev, Level& child);
    void ReadFolder(int fd, std::string& pending);
    void CountAsItIs(int fd, const char* name, std::string& pending);
    void CountTarget(int fd, const char* name, std::string& pending);

    Batch m_Batch;
    OpenLevels m_Levels;
    // The device of the folder being read.
    dev_t m_FolderDev = 0;
    Devices m_Devices;
    WalkTally m_Tally;
    HandOver* m_HandOver = nullptr;
    bool m_HandOverAtOnce = false;
    bool m_HandedOver = false;
    CacheWatch m_Watch;
};

}  // namespace disk
