#include "walk_path.h"

#include <linux/magic.h>

namespace disk {
namespace walk {

namespace {

// File systems whose every lookup, status and listing may be a round trip:
// FUSE (sshfs, rclone, GlusterFS's client, the user-space drivers of NTFS and
// exFAT disks, which share FUSE's type) and network and cluster file systems.
constexpr unsigned long kLustreMagic = 0x0bd00bd0;
constexpr unsigned long kOrangeFsMagic = 0x13661366;
constexpr unsigned long kRoundTripFileSystems[] = {
    FUSE_SUPER_MAGIC, NFS_SUPER_MAGIC,  SMB_SUPER_MAGIC,  CIFS_SUPER_MAGIC,
    SMB2_SUPER_MAGIC, V9FS_MAGIC,       CEPH_SUPER_MAGIC, AFS_SUPER_MAGIC,
    AFS_FS_MAGIC,     CODA_SUPER_MAGIC, kLustreMagic,     kOrangeFsMagic,
};

Path g_forced = Path::Chosen;
// 128 in flight measured best on the benchmark's FUSE trees (bench/README.md).
unsigned g_bound = 128;
Taken g_taken = Taken::None;

}  // namespace

void Force(Path path) { g_forced = path; }
Path Forced() { return g_forced; }

bool PaysInFlight(unsigned long type) {
    for (const unsigned long slow : kRoundTripFileSystems) {
        if (type == slow) return true;
    }
    return false;
}

bool TriesInFlight(unsigned long type, bool known) {
    switch (g_forced) {
        case Path::Serial:
        case Path::HandOver:
            return false;
        case Path::InFlight:
            return true;
        case Path::Chosen:
            break;
    }
    return known && PaysInFlight(type);
}

bool HandsOver(bool& atOnce) {
    atOnce = g_forced == Path::HandOver;
    return g_forced == Path::Chosen || atOnce;
}

unsigned InFlightBound() { return g_bound; }
void SetInFlightBound(unsigned bound) { g_bound = bound < 1 ? 1 : bound; }

Taken LastTaken() { return g_taken; }
void NoteTaken(Taken taken) { g_taken = taken; }

}  // namespace walk
}  // namespace disk
