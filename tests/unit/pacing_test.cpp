// The pacing of a scan's repaints, driven by a clock the test sets: a table
// of scans, each a sequence of events at given times with what each one asks
// to have drawn.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pacing.h"

namespace {

using pacing::Clock;
using pacing::Draw;

// Feeds a ScanPacer a scripted series of events at set millisecond times and checks, after every
// step, whether the list, the progress line, both or neither are to be drawn. The pacer reads time
// only through the lambda given to it, which returns `now`. Each step therefore first moves `now`
// and then calls the method for its event. Walk, Files and Drawn steps call methods whose results
// are not taken, so the table expects nothing drawn for them. Each case runs on a fresh pacer, and
// the steps of a case run in order because later answers depend on earlier calls.
enum class Event { Start, Row, Walk, Report, PassEnd, Files, File, Drawn };

// Steps without a Drawn step take no time to draw.
struct Step {
    // An absolute offset from the scan's origin, not the gap since the previous step; equal values
    // mean events at the same instant.
    int ms;  // since the scan started
    Event event;
    // What is to be drawn: "", "list", "progress" or "list progress".
    const char* draw;
};

struct PacingCase {
    const char* name;
    std::vector<Step> steps;
};

// Joins the two flags as the table writes them: "list progress" when both are set, "" when neither
// is.
std::string Show(Draw draw) {
    std::string text = draw.list ? "list" : "";
    if (draw.progress) text += text.empty() ? "progress" : " progress";
    return text;
}

// Gives failure messages the event's words instead of its number.
const char* Name(Event event) {
    switch (event) {
        case Event::Start:
            return "scan started";
        case Event::Row:
            return "row added";
        case Event::Walk:
            return "walk started";
        case Event::Report:
            return "walk progress";
        case Event::PassEnd:
            return "sub-folders done";
        case Event::Files:
            return "file pass started";
        case Event::File:
            return "file added";
        case Event::Drawn:
            return "drawing done";
    }
    // Reached only for a value outside the enum.
    return "?";
}

// A worked example from the slow-repaint case: the first drawing ends at 10 ms after taking 10 ms,
// so the next one waits 9 × 10 = 90 ms. The rows at 40 and 99 wait, and the report at 100 draws
// them. In the file pass, a 2 ms drawing ending at 35 ms means 49 × 2 = 98 ms, so 133 draws and
// 132 does not. Across these tables, list repaints come at least 33 ms apart, as at 33 and 66 ms.
const PacingCase kCases[] = {
    {"the emptied list is drawn at once", {{0, Event::Start, "list"}}},
    // The case the scan used to get wrong: the first row comes soon after
    // the start and the next walk is long. Its reports draw the row as soon
    // as 1/30 s has passed since the last repaint.
    {"a row too soon after a repaint is drawn by the next walk's report",
     {{0, Event::Start, "list"},
      {5, Event::Row, ""},
      {5, Event::Walk, ""},
      {20, Event::Report, ""},
      {33, Event::Report, "list"},
      {40, Event::Report, ""},
      {2000, Event::Report, "progress"}}},
    {"rows far apart are each drawn at once",
     {{0, Event::Start, "list"},
      {50, Event::Row, "list"},
      {50, Event::Walk, ""},
      {100, Event::Row, "list"},
      {100, Event::Walk, ""},
      {134, Event::Row, "list"}}},
    {"many quick rows: at most one repaint per 1/30 s, and none dropped",
     {{0, Event::Start, "list"},
      {10, Event::Row, ""},
      {20, Event::Row, ""},
      {32, Event::Row, ""},
      {33, Event::Row, "list"},
      {40, Event::Row, ""},
      {65, Event::Row, ""},
      {66, Event::Row, "list"},
      {70, Event::Row, ""},
      {71, Event::PassEnd, "list"}}},
    {"nothing new, no repaint",
     {{0, Event::Start, "list"},
      {0, Event::Walk, ""},
      {50, Event::Report, ""},
      {60, Event::Row, "list"},
      {60, Event::Walk, ""},
      {150, Event::Report, ""},
      {160, Event::PassEnd, ""}}},
    {"the pass end draws the rows still waiting, and only then",
     {{0, Event::Start, "list"},
      {40, Event::Row, "list"},
      {45, Event::Row, ""},
      {46, Event::PassEnd, "list"},
      {47, Event::PassEnd, ""}}},
    {"a walk shows its progress after 0.2 s, then at most every 0.1 s",
     {{0, Event::Start, "list"},
      {0, Event::Walk, ""},
      {100, Event::Report, ""},
      {199, Event::Report, ""},
      {200, Event::Report, "progress"},
      {250, Event::Report, ""},
      {299, Event::Report, ""},
      {300, Event::Report, "progress"},
      {301, Event::Report, ""},
      {450, Event::Report, "progress"},
      {549, Event::Report, ""}}},
    {"the delay counts from the walk's own start",
     {{0, Event::Start, "list"},
      {0, Event::Walk, ""},
      {150, Event::Report, ""},
      {150, Event::Row, "list"},
      {150, Event::Walk, ""},
      {300, Event::Report, ""},
      {349, Event::Report, ""},
      {350, Event::Report, "progress"}}},
    {"once progress shows, the next walk shows its own without the delay",
     {{0, Event::Start, "list"},
      {0, Event::Walk, ""},
      {250, Event::Report, "progress"},
      {260, Event::Row, "list"},
      {260, Event::Walk, ""},
      {300, Event::Report, ""},
      {350, Event::Report, "progress"}}},
    {"a row and progress due at the same report are both drawn",
     {{0, Event::Start, "list"},
      {0, Event::Walk, ""},
      {250, Event::Report, "progress"},
      {255, Event::Row, "list"},
      {255, Event::Walk, ""},
      {270, Event::Row, ""},
      {270, Event::Walk, ""},
      {350, Event::Report, "list progress"}}},
    {"a new scan starts without progress showing",
     {{0, Event::Start, "list"},
      {0, Event::Walk, ""},
      {300, Event::Report, "progress"},
      {310, Event::Start, "list"},
      {310, Event::Walk, ""},
      {420, Event::Report, ""},
      {510, Event::Report, "progress"}}},
    // The share of the scan spent drawing.
    {"a slow repaint makes the next one wait nine times its length",
     {{0, Event::Start, "list"},
      {10, Event::Drawn, ""},
      {40, Event::Row, ""},
      {99, Event::Row, ""},
      {100, Event::Report, "list"},
      {101, Event::Drawn, ""},
      {134, Event::Row, "list"}}},
    {"a slow progress line delays the list as well",
     {{0, Event::Start, "list"},
      {0, Event::Walk, ""},
      {200, Event::Report, "progress"},
      {205, Event::Drawn, ""},
      {210, Event::Row, ""},
      {250, Event::Report, "list"}}},
    {"while rows wait, the progress waits with them: a slow line cannot hold them back",
     {{0, Event::Start, "list"},
      {0, Event::Walk, ""},
      {200, Event::Report, "progress"},
      {300, Event::Drawn, ""},
      {310, Event::Row, ""},
      {400, Event::Report, ""},
      {1199, Event::Report, ""},
      {1200, Event::Report, "list progress"}}},
    {"the pass end draws waiting rows whatever the wait",
     {{0, Event::Start, "list"},
      {20, Event::Drawn, ""},
      {50, Event::Row, ""},
      {60, Event::PassEnd, "list"}}},
    // The file pass.
    {"files: at most every 1/30 s, and 49 times the drawing's length apart",
     {{0, Event::Start, "list"},
      {0, Event::Files, ""},
      {10, Event::File, ""},
      {33, Event::File, "list"},
      {35, Event::Drawn, ""},
      {100, Event::File, ""},
      {132, Event::File, ""},
      {133, Event::File, "list"},
      {166, Event::File, "list"}}},
    {"files: the progress comes with a repaint once the pass has run 0.2 s",
     {{0, Event::Start, "list"},
      {0, Event::Files, ""},
      {199, Event::File, "list"},
      {210, Event::File, ""},
      {232, Event::File, "list progress"},
      {265, Event::File, "list"},
      {332, Event::File, "list progress"}}},
    {"files after a walk's progress show theirs at the first repaint",
     {{0, Event::Start, "list"},
      {0, Event::Walk, ""},
      {250, Event::Report, "progress"},
      {260, Event::Row, "list"},
      {261, Event::PassEnd, ""},
      {261, Event::Files, ""},
      {300, Event::File, "list"},
      {350, Event::File, "list progress"}}},
    {"a new scan's file pass waits its own delay",
     {{0, Event::Start, "list"},
      {0, Event::Files, ""},
      {300, Event::File, "list progress"},
      {310, Event::Start, "list"},
      {310, Event::Files, ""},
      {400, Event::File, "list"},
      {510, Event::File, "list progress"}}},
};

TEST(ScanPacer, Table) {
    for (const PacingCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Taken from the real clock only as a base; the pacer sees just the offsets added to it.
        const Clock::time_point origin = Clock::now();
        Clock::time_point now = origin;
        // `now` is captured by reference, so every later assignment is what the pacer reads on its
        // next call.
        pacing::ScanPacer pacer([&now] { return now; });
        for (const Step& step : c.steps) {
            now = origin + std::chrono::milliseconds(step.ms);
            // Left at its default for the Walk, Files and Drawn steps, whose expected text is "".
            Draw draw;
            switch (step.event) {
                case Event::Start:
                    draw = pacer.ScanStarted();
                    break;
                case Event::Row:
                    draw = pacer.RowAdded();
                    break;
                case Event::Walk:
                    pacer.WalkStarted();
                    break;
                case Event::Report:
                    draw = pacer.WalkProgress();
                    break;
                case Event::PassEnd:
                    draw = pacer.SubFoldersDone();
                    break;
                case Event::Files:
                    pacer.FilesStarted();
                    break;
                case Event::File:
                    draw = pacer.FileAdded();
                    break;
                case Event::Drawn:
                    pacer.Drawn();
                    break;
            }
            // The message names the event and its time, so a failing step can be found in a long
            // case.
            EXPECT_EQ(Show(draw), step.draw) << Name(step.event) << " at " << step.ms << " ms";
        }
    }
}

// The real clock by default: a walk reports nothing to draw before its delay.
TEST(ScanPacer, SteadyClockByDefault) {
    // No clock is given, so this pacer uses its default clock.
    pacing::ScanPacer pacer;
    EXPECT_TRUE(pacer.ScanStarted().list);
    pacer.WalkStarted();
    // Called straight after WalkStarted, far inside the walk's delay, so nothing is to be drawn
    // yet.
    EXPECT_EQ(Show(pacer.WalkProgress()), "");
}

}  // namespace
