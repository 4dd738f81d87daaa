// When a folder scan draws what it has so far. The scan runs on the one
// thread without handling events, so nothing is drawn unless it forces a
// repaint, and a forced repaint costs milliseconds. This rule says which
// repaints are due; it knows nothing of the display. The scan tells it what
// happens (a row added, a walk started, a walk's progress report, a file
// listed, a repaint done) and draws what each answer asks for. Time comes
// from the clock given at construction, so tests can drive it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace pacing {

using Clock = std::chrono::steady_clock;
using Now = std::function<Clock::time_point()>;

// Least time between two repaints of the list (at most 30 a second) ...
constexpr std::chrono::milliseconds kListInterval(1000 / 30);
// ... and, after drawing that took the time t, the list waits at least
// kRepaintWait * t before its next repaint, so that drawing takes at most
// 1 / (kRepaintWait + 1) of the sub-folder pass (10 %) however long a repaint
// of a long list takes ...
constexpr int kRepaintWait = 9;
// ... and kFileRepaintWait * t in the file pass (1 / 50, 2 %: its rows come
// in a stream, each costing no more than the list's own work).
constexpr int kFileRepaintWait = 49;
// The summary line shows a walk's progress (or the file pass's) once it has
// run this long (quicker ones leave the line alone, so a fast scan does not
// flicker) ...
constexpr std::chrono::milliseconds kProgressDelay(200);
// ... and then redraws it at most this often.
constexpr std::chrono::milliseconds kProgressInterval(100);

// What to draw now.
struct Draw {
    // Repaint the list.
    bool list = false;
    // Write the running walk's (or file pass's) progress into the summary
    // line and repaint it.
    bool progress = false;
};

// The pacing of one scan.
//
// List: the cleared list is drawn when the scan starts. A row added is drawn
// at once when the list may be repainted, else at the first event (a later
// row, a progress report of the next walk) when it may; when the sub-folder
// pass ends, rows not yet drawn are drawn at once. The list may be repainted
// once its last repaint began kListInterval ago and the last drawing (the
// scan says when it is done) ended the wait of the pass ago, that drawing's
// length times kRepaintWait or kFileRepaintWait. A due repaint is never
// dropped, and none is made with nothing new to show.
//
// Summary line: a walk's progress report is drawn once the walk has run
// kProgressDelay, or at once when the line already shows progress in this
// scan (the next walk then shows its own name without waiting), and at most
// every kProgressInterval. While rows wait for the list's turn, a due
// report waits with them and is drawn with them: the line alone would
// otherwise keep the list waiting.
//
// Files: the file pass's rows are drawn as the list may be repainted; with
// such a repaint comes its progress (how many of the folder's files are
// listed) as the summary line's rule allows, counted from the pass's start.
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
    // The sub-folder pass is over: rows still waiting are to be drawn.
    Draw SubFoldersDone();
    // The file pass begins.
    void FilesStarted();
    // A file's row has been added to the list.
    Draw FileAdded();
    // The drawing that an answer asked for is done: its length sets the
    // wait before the next list repaint.
    void Drawn();

private:
    // `draw` with a list repaint added when rows wait and the list may be
    // repainted.
    Draw List(Draw draw, Clock::time_point now);
    // A list repaint starts now.
    Draw ListNow(Draw draw, Clock::time_point now);
    // `draw`, noting when drawing starts if it asks for any.
    Draw Drawing(Draw draw, Clock::time_point now);
    // Whether a progress report at `now` of a walk or pass begun at `since`
    // is to be drawn (and, if so, notes it drawn).
    bool ProgressDue(Clock::time_point since, Clock::time_point now);

    Now m_Now;
    // When the last list repaint began, when the last drawing began, and
    // when the list may be repainted again (the pass's wait after the last
    // drawing ended).
    Clock::time_point m_LastList;
    Clock::time_point m_DrawStart;
    Clock::time_point m_ListFree;
    // The file pass is running.
    bool m_InFiles = false;
    // Rows added since the last list repaint.
    bool m_RowsWaiting = false;
    Clock::time_point m_WalkStart;
    Clock::time_point m_FilesStart;
    Clock::time_point m_LastProgress;
    // The summary line shows progress of this scan.
    bool m_ShowingProgress = false;
};

}  // namespace pacing
