// When a folder scan draws what it has so far. The scan runs on the one
// thread without handling events, so nothing is drawn unless it forces a
// repaint, and a forced repaint costs milliseconds. This rule says which
// repaints are due; it knows nothing of the display. The scan tells it what
// happens (a row added, a walk started, a walk's progress report) and draws
// what each answer asks for. Time comes from the clock given at construction,
// so tests can drive it.
#pragma once

#include <chrono>
#include <functional>

namespace pacing {

using Clock = std::chrono::steady_clock;
using Now = std::function<Clock::time_point()>;

// Least time between two repaints of the list while sub-folders are sized
// (at most 30 a second).
constexpr std::chrono::milliseconds kListInterval(1000 / 30);
// A walk shows its progress in the summary line once it has run this long
// (quicker walks leave the line alone, so a fast scan does not flicker) ...
constexpr std::chrono::milliseconds kProgressDelay(200);
// ... and then redraws it at most this often.
constexpr std::chrono::milliseconds kProgressInterval(100);

// What to draw now.
struct Draw {
    // Repaint the list.
    bool list = false;
    // Write the running walk's progress into the summary line and repaint it.
    bool progress = false;
};

// The pacing of one scan.
//
// List: the cleared list is drawn when the scan starts. A row added is drawn
// at once when the last list repaint is kListInterval old, else at the first
// event (a later row, a progress report of the next walk) when it is; when
// the sub-folder pass ends, rows not yet drawn are drawn at once. A due
// repaint is never dropped, and none is made with nothing new to show.
//
// Summary line: a progress report is drawn once its walk has run
// kProgressDelay, or at once when the line already shows progress in this
// scan (the next walk then shows its own name without waiting), and at most
// every kProgressInterval.
class ScanPacer {
public:
    explicit ScanPacer(Now now = Clock::now);

    // The scan has emptied the list (and put in its ".." row): always asks
    // for a list repaint.
    Draw ScanStarted();
    // A sized row has been added to the list.
    Draw RowAdded();
    // A sub-folder's walk begins.
    void WalkStarted();
    // The running walk reports its progress.
    Draw WalkProgress();
    // The sub-folder pass is over (files follow and are drawn at the end).
    Draw SubFoldersDone();

private:
    // `draw` with a list repaint added when rows wait and the last repaint
    // is old enough.
    Draw List(Draw draw, Clock::time_point now);

    Now m_Now;
    Clock::time_point m_LastList;
    // Rows added since the last list repaint.
    bool m_RowsWaiting = false;
    Clock::time_point m_WalkStart;
    Clock::time_point m_LastProgress;
    // The summary line shows progress of this scan.
    bool m_ShowingProgress = false;
};

}  // namespace pacing
