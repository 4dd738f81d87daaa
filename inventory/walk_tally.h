// Private to inventory/ (the walk's own files): not for use outside it.
//
// What both walkers count as they go, and how they tell their observer: the
// files counted and the bytes they total, a progress report every
// kWalkReportEntries entries met, a last report when the walk ends, and (for
// the in-flight walk) which folder it waits for.
#pragma once

#include <cstdint>
#include <string>

#include "disk.h"

namespace disk {

class WalkTally {
public:
    // `observer`: null for none.
    explicit WalkTally(WalkObserver* observer) : m_Observer(observer) {}

    // A file of `size` bytes counted.
    void Count(std::uint64_t size) {
        m_Total += size;
        ++m_Files;
    }

    // What another walk beneath this one counted.
    void Add(std::uint64_t files, std::uint64_t bytes) {
        m_Files += files;
        m_Total += bytes;
    }

    // Goes on from where the tally `from` of the walk handed over to this
    // one stands: its counts, and its next report as many entries on.
    void Continue(const WalkTally& from) {
        Add(from.m_Files, from.m_Total);
        m_UntilReport = from.m_UntilReport;
    }

    // One more entry met: every kWalkReportEntries of them the observer is
    // told the counts so far.
    void Met() {
        if (m_Observer != nullptr && --m_UntilReport == 0) {
            m_UntilReport = kWalkReportEntries;
            m_Observer->Progress(m_Files, m_Total);
        }
    }

    // The walk is over: the observer is told its final counts.
    void Finish() const {
        if (m_Observer != nullptr) m_Observer->Progress(m_Files, m_Total);
    }

    // The walk waits for `folder` (see WalkObserver::Waiting).
    void Waiting(const std::string& folder) const {
        if (m_Observer != nullptr) m_Observer->Waiting(folder, m_Files, m_Total);
    }

    std::uint64_t Total() const { return m_Total; }
    // Files whose sizes are in Total().
    std::uint64_t Files() const { return m_Files; }
    WalkObserver* Observer() const { return m_Observer; }

private:
    std::uint64_t m_Total = 0;
    std::uint64_t m_Files = 0;
    WalkObserver* m_Observer;
    // Entries still to meet before the observer is told again.
    unsigned m_UntilReport = kWalkReportEntries;
};

}  // namespace disk
