// What a scan shows while it runs, checked on the real display: the rows
// already sized and the walk's progress in the summary line are on screen
// (read back from the X server) while the next sub-folder's walk still goes
// on, and the summary line after scans that end and scans that fail. Scans
// are started through the window's event table, as the Start button and the
// list send them; walks are slowed through the window's walk-progress hook.
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtk/gtk.h>

#include <wx/filepicker.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "filenames.h"
#include "fixture_tree.h"
#include "modal_hook.h"
#include "native_input.h"
#include "screen_pixels.h"
#include "window_fixture.h"
#include "units.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const wxColour kFolderColour(65, 131, 106);
const wxColour kSmallFileColour(138, 138, 138);
const wxColour kParentRowColour(128, 0, 0);

// `count` files of `bytes` each in `folder`: a walk of it reports its
// progress count / 64 times, and once more at its end.
void MakeFiles(fixture::TempTree& tree, const std::string& folder, int count,
               std::uint64_t bytes = 1) {
    for (int i = 0; i < count; ++i) tree.MakeFile(folder + "/f" + std::to_string(i), bytes);
}

// How long a walk slowed by a test goes on waiting for the screen to show
// what the program drew: a compositor on a busy machine may show a frame
// seconds after it was drawn. Waits end as soon as the screen shows it.
constexpr milliseconds kScreenDeadline(20000);
// While it waits, each progress report takes this long, longer than the
// summary line's redraw interval: every report redraws the line, and the
// program lets the window's frame reach the screen again.
constexpr milliseconds kWaitingReport(110);
// The files of a folder whose walk can wait that long (a report every 64
// files). They are empty, so the progress stays at "0.00 MB so far".
constexpr int kWaitingFiles = 64 * static_cast<int>(kScreenDeadline / kWaitingReport + 10);

// A progress text as the summary line shows it while `name` is walked:
// "Reading <name>: <n> files, <size> so far", n grouped by the locale's
// thousands separator ("1,728"; "1.728" in German). Gives n, or -1 when the
// text is not one.
long ProgressCount(const wxString& text, const wxString& name, const wxString& size) {
    const wxString head = "Reading " + name + ": ";
    const wxString tail = " files, " + size + " so far";
    if (!text.StartsWith(head) || !text.EndsWith(tail)) return -1;
    const wxString number = text.Mid(head.length(), text.length() - head.length() - tail.length());
    wxString digits;
    for (const wxUniChar c : number) {
        if (c >= '0' && c <= '9')
            digits += c;
        else if (c != ',' && c != '.' && c != ' ' && c != 0xA0 && c != 0x202F && c != '\'')
            return -1;
    }
    long n = -1;
    return !digits.empty() && digits.ToLong(&n) ? n : -1;
}

class ProgressTest : public WindowTest {
protected:
    // The list's rows on screen: from the top of row 0 to the bottom of the
    // list, its whole width.
    wxImage RowsOnScreen() {
        wxRect first;
        if (List()->GetItemCount() == 0 || !List()->GetItemRect(0, first)) {
            ADD_FAILURE() << "no row 0 to find the rows' area by";
            return wxImage();
        }
        const wxSize client = List()->GetClientSize();
        return ScreenPixels(List(), wxRect(0, first.y, client.x, client.y - first.y));
    }

    wxImage RowOnScreen(long row) {
        wxRect rect;
        if (!List()->GetItemRect(row, rect)) {
            ADD_FAILURE() << "no row " << row;
            return wxImage();
        }
        return ScreenPixels(List(), rect);
    }

    // The summary line on screen: from its left edge to the window's right
    // edge, so that the tail of a longer text drawn before would show too.
    wxImage SummaryOnScreen() {
        const wxRect line = Access(window).StatusText()->GetRect();
        return ScreenPixels(
            window, wxRect(line.x, line.y, window->GetClientSize().x - line.x, line.height));
    }

    // Whether the ink of the summary line on screen spans `text` (as ExpectSummaryInk checks).
    bool SummaryInkSpans(const wxImage& pixels, const wxString& text) {
        if (!pixels.IsOk()) return false;
        const std::pair<int, int> ink = InkColumns(pixels);
        const int extent = Access(window).StatusText()->GetTextExtent(text).x;
        return ink.first >= 0 && ink.first <= 2 && std::abs(ink.second + 1 - extent) <= 4;
    }

    // Waits until the summary line on screen shows `text`.
    void WaitForSummaryInk(const wxString& text) {
        WaitFor("the summary line drawn on screen",
                [&] { return SummaryInkSpans(SummaryOnScreen(), text); });
    }

    // Checks that the ink of the summary line on screen spans `text`: it
    // starts at the line's left edge and ends where the text ends in the
    // line's font (give or take the last glyph's side bearing).
    void ExpectSummaryInk(const wxImage& pixels, const wxString& text) {
        ASSERT_TRUE(pixels.IsOk());
        const std::pair<int, int> ink = InkColumns(pixels);
        EXPECT_GE(ink.first, 0) << "nothing drawn";
        EXPECT_LE(ink.first, 2);
        EXPECT_NEAR(ink.second + 1, Access(window).StatusText()->GetTextExtent(text).x, 4)
            << "the summary line on screen is not \"" << Utf8(text) << "\"";
    }
};

// The first sub-folder is walked quickly and its row added right after the
// scan began, sooner than a repaint is allowed; the second walk is long.
// While it runs, the screen shows that first row and none of the previous
// listing, and the summary line shows the second walk's progress, not the
// summary of the folder listed before. No event is handled meanwhile.
TEST_F(ProgressTest, RowsAndProgressOnScreenWhileTheNextWalkRuns) {
    fixture::TempTree tree;
    for (int i = 0; i < 6; ++i) tree.MakeFile("previous/file" + std::to_string(i), 10);
    // Alike, so either may be listed first; the second is slowed. Long names
    // make the progress text longer than the summary before it.
    const std::string names[] = {"one-of-two-sub-folders-with-quite-long-names",
                                 "two-of-two-sub-folders-with-quite-long-names"};
    for (const std::string& name : names) MakeFiles(tree, "new/" + name, kWaitingFiles, 0);

    PressStart(WxPath(tree, "previous"));
    WaitFor("the previous listing on screen",
            [&] { return CountColour(RowsOnScreen(), kSmallFileColour) > 0; });
    ASSERT_EQ(List()->GetItemCount(), 6);
    const wxString previousSummary = Summary();
    // The previous listing as the screen shows it (which also proves the
    // pixels are read back as drawn).
    ASSERT_GT(CountColour(RowsOnScreen(), kSmallFileColour), 0);
    ExpectSummaryInk(SummaryOnScreen(), previousSummary);

    // From 0.25 s into the second walk, the screen is read at every report
    // until it shows the first row and the progress (or kScreenDeadline has
    // passed); the rest of the walk runs at full speed.
    int reports = 0;
    Clock::time_point secondSince;
    bool eventRan = false;
    bool eventRanDuringWalk = false;
    bool read = false, shown = false;
    wxString walking, firstRow, label;
    wxImage rowsPixels, firstRowPixels, summaryPixels;
    Access(window).SetWalkProgressHook([&](const wxString& name) {
        if (List()->GetItemCount() != 1) return;  // the first walk runs at full speed
        if (reports++ == 0) {
            secondSince = Clock::now();
            window->CallAfter([&eventRan] { eventRan = true; });
        }
        eventRanDuringWalk = eventRanDuringWalk || eventRan;
        if (shown) return;
        const Clock::duration since = Clock::now() - secondSince;
        if (since < milliseconds(250)) {
            wxMilliSleep(50);
            return;
        }
        read = true;
        walking = name;
        firstRow = List()->GetItemText(0);
        label = Summary();
        rowsPixels = RowsOnScreen();
        firstRowPixels = RowOnScreen(0);
        summaryPixels = SummaryOnScreen();
        shown = (CountColour(firstRowPixels, kFolderColour) > 0 &&
                 SummaryInkSpans(summaryPixels, label)) ||
                since >= kScreenDeadline;
        if (!shown) wxMilliSleep(kWaitingReport.count());
    });
    PressStart(WxPath(tree, "new"));
    Access(window).SetWalkProgressHook(nullptr);
    ASSERT_TRUE(read) << "the second walk did not run 0.25 s (" << reports << " reports)";

    EXPECT_NE(walking, firstRow);
    EXPECT_GT(CountColour(firstRowPixels, kFolderColour), 0)
        << "the first row (" << Utf8(firstRow) << ") is not on screen";
    EXPECT_EQ(CountColour(rowsPixels, kSmallFileColour), 0)
        << "rows of the previous listing are still on screen";

    const long count = ProgressCount(label, walking, "0.00 MB");
    EXPECT_GE(count, 64) << Utf8(label);
    EXPECT_LE(count, kWaitingFiles) << Utf8(label);
    ExpectSummaryInk(summaryPixels, label);

    EXPECT_FALSE(eventRanDuringWalk) << "an event was handled during the scan";
    EXPECT_FALSE(eventRan);
    WaitFor("the call queued during the walk to run", [&] { return eventRan; });
    EXPECT_TRUE(eventRan);

    // The scan's end puts the summary in place of the progress.
    EXPECT_EQ(Summary(), WxPath(tree, "new") + ": 2 items,    0 B total");
    WaitForSummaryInk(Summary());
    ExpectSummaryInk(SummaryOnScreen(), Summary());
}

// Input that comes while a scan runs waits until the scan ends: a key press,
// a click on the list and the close request, put into the toolkit's native
// queue as the display server's input arrives there, and an event queued in
// the program, all come during a walk whose progress is drawn (so the main
// loop runs meanwhile); none is handled before the scan ends, each is after.
TEST_F(ProgressTest, InputDuringAScanWaitsForItsEnd) {
    fixture::TempTree tree;
    MakeFiles(tree, "new/slow", 640);
    List()->SetFocus();
    RunPendingEvents();

    bool scanning = false;
    int keys = 0, clicks = 0, closes = 0, handledDuringScan = 0;
    auto count = [&](int& counter) {
        ++counter;
        if (scanning) ++handledDuringScan;
    };
    window->Bind(wxEVT_CHAR_HOOK, [&](wxKeyEvent& event) {
        count(keys);
        event.Skip();
    });
    wxWindow* rows = ListBody(List());
    ASSERT_NE(rows, nullptr);
    rows->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& event) {
        count(clicks);
        event.Skip();
    });
    // The window stays: the test's own handler takes the request and vetoes it.
    window->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
        count(closes);
        event.Veto();
    });

    bool queuedRan = false, queuedRanDuringScan = false;
    int reports = 0;
    wxString progressShown;
    Access(window).SetWalkProgressHook([&](const wxString& name) {
        if (reports++ == 0) {
            PutKeyPress(window);
            PutClick(rows, 20, 10);
            PutCloseRequest(window);
            window->CallAfter([&queuedRan] { queuedRan = true; });
        }
        queuedRanDuringScan = queuedRanDuringScan || queuedRan;
        if (ProgressCount(Summary(), name, "0.00 MB") >= 0) progressShown = Summary();
        wxMilliSleep(40);
    });
    scanning = true;
    PressStart(WxPath(tree, "new"));
    scanning = false;
    Access(window).SetWalkProgressHook(nullptr);
    ASSERT_GE(reports, 10);
    EXPECT_FALSE(progressShown.empty()) << "the walk's progress was never drawn";

    EXPECT_EQ(handledDuringScan, 0) << "input was handled during the scan";
    EXPECT_FALSE(queuedRanDuringScan) << "a queued event ran during the scan";
    WaitFor("the key press, the click, the close request and the queued event",
            [&] { return keys > 0 && clicks > 0 && closes > 0 && queuedRan; });
    EXPECT_EQ(handledDuringScan, 0);
}

// The heading is drawn in step with the columns after every scan: the
// "Size" heading's right edge on the screen where the sizes' right edges
// are, after a Start scan and after a drill-down read from disk whose names
// are far wider than its parent's.
TEST_F(ProgressTest, HeadingInStepWithTheColumnsAfterEveryScan) {
    fixture::TempTree tree;
    tree.MakeFile("sub/a-file-with-a-name-much-wider-than-any-in-its-parent", 5);
    tree.MakeFile("sub/another-file-with-a-name-wider-than-any-in-its-parent", 7);
    tree.MakeFolder("sub/a-folder-named-at-some-length-too");
    wxWindow* body = ListBody(List());
    wxWindow* heading = nullptr;
    for (wxWindow* child : List()->GetChildren())
        if (child != body) heading = child;
    ASSERT_NE(heading, nullptr);

    // The rightmost column holding ink (text darker than the background) in
    // the Size column's part of `window`.
    auto inkRight = [&](wxWindow* part, int top, int height) {
        const int left = List()->GetColumnWidth(0);
        const wxImage pixels = ScreenPixels(part, wxRect(left, top, 150, height));
        const std::pair<int, int> ink = InkColumns(pixels, 200);
        return ink.second < 0 ? -1 : left + ink.second;
    };
    for (const char* step : {"Start", "drill-down"}) {
        SCOPED_TRACE(step);
        if (std::string(step) == "Start")
            PressStart(WxPath(tree));
        else
            ActivateNamed("sub");
        wxRect last;
        ASSERT_TRUE(List()->GetItemRect(List()->GetItemCount() - 1, last));
        // Until the screen shows both in step (a compositor may show the
        // repaint late), then checked.
        int rowsRight = -1, headingRight = -1;
        WaitFor("the sizes and the Size heading in step on the screen", [&] {
            rowsRight = inkRight(body, 0, last.GetBottom());
            headingRight = inkRight(heading, 0, heading->GetClientSize().y);
            return rowsRight >= 0 && headingRight >= 0 && std::abs(headingRight - rowsRight) <= 12;
        });
        ASSERT_GE(rowsRight, 0) << "no size on the screen";
        ASSERT_GE(headingRight, 0) << "no heading on the screen";
        EXPECT_NEAR(headingRight, rowsRight, 12) << "the heading is out of step with the sizes";
    }
}

// A row that waits for its repaint while the summary line is due is not
// lost, nor held back by the line. Three sub-folders: the first walk shows
// progress; the hook times the end of that walk and the quick second one so
// that the second row comes too soon after the first row's repaint, and the
// third walk's first report finds the summary line due again while the
// second row waits. The row must be on screen during the third walk, and
// that walk's progress in the line, however long drawing takes (were the
// line redrawn alone, each redraw would put the row off again).
TEST_F(ProgressTest, RowWaitingWhileTheSummaryLineIsDueIsDrawnDuringTheWalk) {
    fixture::TempTree tree;
    for (const char* name : {"a", "b", "c"}) tree.MakeFolder(std::string("new/") + name);
    // Which is walked when is the file system's order.
    std::vector<std::string> order;
    {
        DIR* d = opendir(tree.Path("new").c_str());
        ASSERT_NE(d, nullptr);
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.') order.push_back(e->d_name);
        closedir(d);
    }
    ASSERT_EQ(order.size(), 3u);
    MakeFiles(tree, "new/" + order[0], 640);  // 10 reports, then the last
    tree.MakeFile("new/" + order[1] + "/f", 1);
    MakeFiles(tree, "new/" + order[2], kWaitingFiles, 0);

    // The first walk's last report comes this long after the summary line
    // was last drawn: the second walk's report is too early for a redraw
    // (0.1 s apart), the second row, this + 24 ms, too early for a list
    // repaint (1/30 s after the first row's), the third walk's first report
    // just late enough for the summary line.
    const milliseconds kLastToRedraw(84);
    for (int attempt = 0; attempt < 3; ++attempt) {
        int firstReports = 0;
        wxString lastLabel;
        Clock::time_point drawn, thirdSince;
        bool thirdStarted = false, waitingWhenDue = false, checked = false,
             secondRowOnScreen = false, thirdProgressShown = false;
        Access(window).SetWalkProgressHook([&](const wxString& name) {
            const int rows = List()->GetItemCount();
            const wxString label = Summary();
            const bool redrawn = label != lastLabel;
            lastLabel = label;
            if (redrawn) drawn = Clock::now();
            if (rows == 0) {
                if (++firstReports < 5)
                    wxMilliSleep(50);  // past the 0.2 s: progress shows
                else if (firstReports < 11)
                    wxMilliSleep(5);
                else
                    std::this_thread::sleep_until(drawn + kLastToRedraw);
            } else if (rows == 1) {
                std::this_thread::sleep_until(drawn + kLastToRedraw + milliseconds(24));
            } else if (rows == 2) {
                if (!thirdStarted) {
                    thirdStarted = true;
                    thirdSince = Clock::now();
                    waitingWhenDue = CountColour(RowOnScreen(1), kFolderColour) == 0;
                }
                thirdProgressShown =
                    thirdProgressShown || ProgressCount(label, name, "0.00 MB") >= 0;
                if (secondRowOnScreen && thirdProgressShown) return;  // the rest at full speed
                // From 80 ms on (its repaint is due by then), until the row
                // shows or kScreenDeadline has passed: a compositor may show
                // a frame well after it was drawn.
                const Clock::duration since = Clock::now() - thirdSince;
                if (since < milliseconds(80)) {
                    wxMilliSleep(20);
                } else if (since < kScreenDeadline) {
                    checked = true;
                    secondRowOnScreen =
                        secondRowOnScreen || CountColour(RowOnScreen(1), kFolderColour) > 0;
                    if (!secondRowOnScreen || !thirdProgressShown)
                        wxMilliSleep(kWaitingReport.count());
                }
            }
        });
        PressStart(WxPath(tree, "new"));
        Access(window).SetWalkProgressHook(nullptr);
        ASSERT_EQ(firstReports, 11);
        ASSERT_TRUE(checked);
        if (!waitingWhenDue) continue;  // the machine was too slow for the timing
        EXPECT_TRUE(secondRowOnScreen) << "the second row was not drawn during the third walk";
        EXPECT_TRUE(thirdProgressShown) << "the third walk's progress was not drawn";
        return;
    }
    GTEST_SKIP() << "three attempts, and the second row was never waiting when the third walk "
                    "began";
}

// The summary line through Start, a drill-down, ".." and two scans that
// cannot open their folder. Every walk is slowed: the Start scan and the
// drill-down both show their walks' progress (the drill-down's ".." row on
// screen, the listing before it gone); each scan that ends shows its
// summary; a scan that fails leaves the line as it was.
TEST_F(ProgressTest, SummaryLineAfterScansThatEndAndScansThatFail) {
    fixture::TempTree tree;
    MakeFiles(tree, "slow", 640);
    MakeFiles(tree, "slow/inner", kWaitingFiles, 0);
    tree.MakeFolder("gone");
    tree.MakeFile("x", 2000);
    const wxString root = WxPath(tree);
    const wxString rootSummary = root + ": 3 items, 3 KB total";

    // What the hook saw during each walk, by sub-folder name.
    struct Walk {
        Clock::time_point since;
        int reports = 0;
        // The count of the last progress text of this walk in the line.
        long lastCount = -1;
        // Read from the screen once the walk had run 0.25 s, during a
        // drill-down (only the ".." row listed), until it showed the ".."
        // row and the progress (or kScreenDeadline had passed).
        bool screenRead = false;
        bool shown = false;
        bool parentRowOnScreen = false;
        bool earlierRowsOnScreen = false;
        wxString label;
        wxImage summaryPixels;
    };
    std::map<wxString, Walk> walks;
    Access(window).SetWalkProgressHook([&](const wxString& name) {
        const bool first = walks.find(name) == walks.end();
        Walk& walk = walks[name];
        if (first) walk.since = Clock::now();
        const long count = ProgressCount(Summary(), name, "0.00 MB");
        if (count >= 0) walk.lastCount = count;
        // Slowed past the progress delay (20 reports), and on until the line
        // shows this walk's progress: while a row waits for the list's turn
        // (on a busy machine or a slow compositor, long after the delay), the
        // line waits with it. Then at full speed unless the screen is waited
        // for.
        if (walk.shown) return;
        const Clock::duration since = Clock::now() - walk.since;
        if (walk.reports++ < 20)
            wxMilliSleep(30);
        else if (walk.lastCount < 0 && since < kScreenDeadline)
            wxMilliSleep(kWaitingReport.count());
        if (since >= milliseconds(250) && List()->GetItemCount() == 1 &&
            List()->GetItemText(0) == "..") {
            const wxImage rows = RowsOnScreen();
            walk.screenRead = true;
            walk.parentRowOnScreen = CountColour(RowOnScreen(0), kParentRowColour) > 0;
            walk.earlierRowsOnScreen =
                CountColour(rows, kFolderColour) > 0 || CountColour(rows, kSmallFileColour) > 0;
            walk.label = Summary();
            walk.summaryPixels = SummaryOnScreen();
            walk.shown =
                (walk.parentRowOnScreen && SummaryInkSpans(walk.summaryPixels, walk.label)) ||
                since >= kScreenDeadline;
            if (!walk.shown) wxMilliSleep(kWaitingReport.count());
        }
    });

    PressStart(root);
    ASSERT_EQ(walks.count("slow"), 1u);
    EXPECT_GE(walks["slow"].lastCount, 64) << "no progress shown during the Start scan";
    EXPECT_EQ(Summary(), rootSummary);
    WaitForSummaryInk(rootSummary);
    ExpectSummaryInk(SummaryOnScreen(), rootSummary);

    ActivateNamed("slow");
    ASSERT_EQ(walks.count("inner"), 1u);
    const Walk& inner = walks["inner"];
    EXPECT_GE(inner.lastCount, 64) << "no progress shown during the drill-down";
    ASSERT_TRUE(inner.screenRead);
    EXPECT_TRUE(inner.parentRowOnScreen) << "the \"..\" row was not on screen during the walk";
    EXPECT_FALSE(inner.earlierRowsOnScreen) << "rows of the listing before stayed on screen";
    // Shorter than the summary before it: nothing of that is left on screen.
    EXPECT_GE(ProgressCount(inner.label, "inner", "0.00 MB"), 64) << Utf8(inner.label);
    ASSERT_LT(inner.label.length(), rootSummary.length());
    ExpectSummaryInk(inner.summaryPixels, inner.label);
    const wxString slowSummary = WxPath(tree, "slow") + ": 641 items,  640 B total";
    EXPECT_EQ(Summary(), slowSummary);

    ActivateNamed("..");  // from memory
    EXPECT_EQ(Summary(), rootSummary);

    // A sub-folder that vanished after it was listed, then a starting
    // point that does not exist: the error box, and the line unchanged.
    tree.Remove("gone");
    const size_t walked = walks.size();
    {
        RecordedBox box;
        const long row = List()->FindItem(-1, "gone");
        ASSERT_GE(row, 0);
        wxTEST_DIALOG(ActivateEvent(row), ExpectBox(box));
        EXPECT_EQ(box.message, "Unable to opet directory " + WxPath(tree, "gone"));
        EXPECT_EQ(Summary(), rootSummary);
    }
    {
        const wxString missing = WxPath(tree, "missing");
        Access(window).DirPicker()->SetPath(missing);
        RecordedBox box;
        wxTEST_DIALOG(StartEvent(), ExpectBox(box));
        EXPECT_EQ(box.message, "Unable to opet directory " + missing);
        EXPECT_EQ(List()->GetItemCount(), 0);
        EXPECT_EQ(Summary(), rootSummary);
    }
    EXPECT_EQ(walks.size(), walked) << "a scan that failed walked something";
    Access(window).SetWalkProgressHook(nullptr);
    WaitForSummaryInk(rootSummary);
    ExpectSummaryInk(SummaryOnScreen(), rootSummary);
}

// What the summary label draws (GTK's own text for it), beside its own text.
wxString DrawnText(wxStaticText* label) {
    GtkWidget* widget = static_cast<GtkWidget*>(label->GetHandle());
    return wxString::FromUTF8(gtk_label_get_text(GTK_LABEL(widget)));
}

// The number of text lines the summary label lays its drawn text out in.
int DrawnLines(wxStaticText* label) {
    GtkWidget* widget = static_cast<GtkWidget*>(label->GetHandle());
    return pango_layout_get_line_count(gtk_label_get_layout(GTK_LABEL(widget)));
}

// The summary line shows its numbers, whatever the path: a Start folder
// 4,000 bytes deep whose names hold a newline and a tab is drawn on one line
// that fits the label, its middle shortened, the newline and tab shown as
// symbols, the count and total whole at its end, and their ink on the screen
// where the text puts them. A name holding right-to-left overrides and
// isolates (U+202E, U+202D, U+2066) reorders nothing: its row shows the
// characters as symbols, the summary line too; what the label and the store
// hold is the real name.
TEST_F(ProgressTest, SummaryLineShowsItsNumbersWhateverThePath) {
    fixture::TempTree tree;
    std::string rel = std::string(200, 'n') + "\nline";
    rel += "/" + std::string(200, 't') + "\ttab";
    for (char letter = 'a'; tree.Root().size() + rel.size() + 1 + 200 < 4000; ++letter)
        rel += "/" + std::string(200, letter);
    rel += "/" + std::string(4000 - tree.Root().size() - rel.size() - 2, 'z');
    ASSERT_EQ(tree.Path(rel).size(), 4000u);
    tree.MakeFile(rel + "/big", 12 * MiB);
    const std::string rlo =
        "D_rlo \xe2\x80\xae"
        "evil.txt";
    const std::string lro =
        "x\xe2\x80\xad"
        "y\xe2\x81\xa6"
        "z";
    tree.MakeFile(rel + "/" + rlo, 1);
    tree.MakeFolder(rel + "/" + lro);

    // Scanned as Start scans it (a path field takes no newline).
    const wxString path = filenames::FromBytes(tree.Path(rel));
    Access(window).ClearContent();
    NO_BOX(Access(window).GetContent(path, 0, 0));
    const wxString tail = ": 3 items, 12.00 MB total";
    EXPECT_EQ(Summary(), path + tail) << "the label's own text is the whole line";

    wxStaticText* label = Access(window).StatusText();
    const wxString drawn = DrawnText(label);
    EXPECT_TRUE(drawn.EndsWith(wxString(wxUniChar(0x2069)) + tail)) << Utf8(drawn);
    EXPECT_NE(drawn.Find(wxUniChar(0x2026)), wxNOT_FOUND) << "the path is shortened";
    EXPECT_EQ(drawn.Find('\n'), wxNOT_FOUND);
    EXPECT_EQ(DrawnLines(label), 1);
    EXPECT_LE(label->GetTextExtent(drawn).x, label->GetClientSize().x);

    // On screen: ink from the line's left edge to the end of the tail, and
    // none beyond the label; the tail's own stretch holds ink.
    WaitForSummaryInk(drawn);
    const wxImage pixels = SummaryOnScreen();
    ExpectSummaryInk(pixels, drawn);
    const int tailFrom = label->GetTextExtent(drawn).x - label->GetTextExtent(tail).x;
    ASSERT_GT(tailFrom, 0);
    const wxImage tailPixels =
        pixels.GetSubImage(wxRect(tailFrom, 0, label->GetTextExtent(tail).x, pixels.GetHeight()));
    EXPECT_GE(InkColumns(tailPixels).first, 0) << "the count and total are not drawn";

    // The rows: overrides and isolates shown, nothing reordered; the store
    // keeps the real names.
    std::vector<std::string> rows;
    for (long i = 0; i < List()->GetItemCount(); ++i) rows.push_back(Utf8(List()->GetItemText(i)));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "x<U+202D>y<U+2066>z");
    std::sort(rows.begin() + 1, rows.end());
    EXPECT_EQ(rows[1], "D_rlo <U+202E>evil.txt");
    EXPECT_EQ(rows[2], "big");
    bool stored = false;
    for (long i = 1; i < Access(window).ItemCount(); ++i)
        stored = stored || Utf8(At(i)->name) == rlo;
    EXPECT_TRUE(stored) << "the item's name is not the real one";

    // Entering the folder: its summary line shows the override as a symbol.
    ActivateNamed("x<U+202D>y<U+2066>z");
    EXPECT_EQ(Summary(), path + "/" + filenames::FromBytes(lro) + ": 0 items,    0 B total");
    const wxString inner = DrawnText(label);
    EXPECT_TRUE(
        inner.EndsWith("<U+2066>z" + wxString(wxUniChar(0x2069)) + ": 0 items,    0 B total"))
        << Utf8(inner);
    EXPECT_EQ(DrawnLines(label), 1);
}

}  // namespace
