// List benchmark: how long MainWindow::DisplayList takes to show a folder of N
// entries, beside the bare list-control calls that it makes, so that the
// program's own share of the cost per row is visible.
//
// Needs a display:  xvfb-run -a -s '-screen 0 1280x1024x24 -noreset' ./list_bench [N...]
// (default N: 1000 10000 100000).
//
// For every N it times, on the same shown window and the same list control:
//   DisplayList    the program: store look-ups, size classes, formatting and
//                  every toolkit call;
//   toolkit calls  exactly the toolkit calls DisplayList makes (ClearAll, the
//                  two columns, one InsertItem of the name with its image,
//                  data and colour and one SetItem of the size a row,
//                  SetColumnWidth, Show, and the summary line's SetLabelText),
//                  with texts, colours and the summary computed beforehand;
//   InsertItem     the bare minimum: one InsertItem (text and image) a row;
//   own work       the program's work alone, without the list: the store
//                  look-ups, the size class, the size text and the colour.
//
// Then, side by side in the same run, scans read from disk as Start reads
// them (the list shown and drawn as the scan goes), on trees made in a
// temporary folder:
//   sub-folders    Start scans of 5,000, 20,000 and 40,000 empty sub-folders
//                  against DisplayList of the same rows from memory (the
//                  share of a scan that its repaints and per-row work take);
//   files          a Start scan of a flat folder of 200,000 files with the
//                  pacing (rows drawn as it goes, the progress line) and
//                  without (its clock stopped: drawn only at the start and the
//                  end), beside DisplayList of the same rows from memory and
//                  the scan's disk work alone (its listing and the status of
//                  every file, in its batches), and the memory a row costs at
//                  the end of the scan;
//   memory         the resident set size sampled during a scan of 40,000
//                  sub-folders (flat, whatever the number of repaints).
// "list_bench scans" runs only these; "list_bench list N..." only the table;
// "list_bench files [N [ROUNDS]]" only the flat folder (200,000 files, 5
// rounds).
//
// Each is run several times, the first two in alternating order, and the
// fastest run is reported in microseconds per row, both as wall-clock time and
// as the CPU time of the GUI thread (less disturbed by other work on the
// machine). The program's overhead is given two ways, each as a share of the
// toolkit calls' cost: DisplayList minus the toolkit calls (what the program
// really adds, with caches disturbed by the list's own work in between), and
// the own-work loop measured on its own (a floor: warm caches, no list).
#include <fcntl.h>
#include <malloc.h>
#include <ftw.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "app.h"
#include "appearance.h"
#include "disk.h"
#include "item.h"
#include "mainwindow.h"
#include "inventory_builder.h"
#include "window_access.h"
#include "sizes.h"
#include "status_text.h"

namespace {

using Clock = std::chrono::steady_clock;

void Pump(int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    do {
        wxYield();
        wxTheApp->ProcessIdle();
        wxMilliSleep(2);
    } while (Clock::now() < until);
}

// Seconds of wall-clock time and of this thread's CPU time, and the page
// faults the process took meanwhile (each one a page of memory the system
// handed out anew).
struct Time {
    double wall = 1e30, cpu = 1e30;
    long faults = -1;
    void KeepFaster(const Time& t) {
        if (t.wall < wall) faults = t.faults;
        wall = std::min(wall, t.wall);
        cpu = std::min(cpu, t.cpu);
    }
};

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

Time Timed(const std::function<void()>& work) {
    const long faults = MinorFaults();
    const double cpu = ThreadCpuSeconds();
    const auto start = Clock::now();
    work();
    return {std::chrono::duration<double>(Clock::now() - start).count(), ThreadCpuSeconds() - cpu,
            MinorFaults() - faults};
}

// A root folder (index 0) with `count` children: every fifth a folder, sizes
// spread over every size class of its kind.
void FillInventory(MainWindow* window, long count) {
    static const std::uint64_t kFileSizes[] = {
        0, 700, 5000, 50000, 3ull << 20, 30ull << 20, 300ull << 20, 3ull << 30,
    };
    static const std::uint64_t kFolderSizes[] = {0, 5ull << 20, 2ull << 30, 20ull << 30};

    Access(window).ClearContent();
    InventoryBuilder inventory(Access(window).Inventory());
    const long root = inventory.AddRoot("/bench/root");
    for (long i = 0; i < count; ++i) {
        if (i % 5 == 0)
            inventory.AddFolder(root, wxString::Format("folder-%06ld", i),
                                kFolderSizes[(i / 5) % 4]);
        else
            inventory.AddFile(root, wxString::Format("file-%06ld.dat", i),
                              kFileSizes[i % 8] + static_cast<std::uint64_t>(i));
    }
}

// Everything DisplayList would put into the list, computed beforehand.
struct Rows {
    wxString summary;
    std::vector<wxString> names, texts;
    std::vector<wxColour> colours;
    std::vector<int> images;
    std::vector<long> data;
};

Rows Precompute(MainWindow* window) {
    Rows rows;
    const ItemStore store = Access(window).Inventory();
    const Item* root = store.Find(0);
    std::uint64_t total = 0;
    for (size_t i = 0; i < root->children.GetCount(); ++i) {
        const long index = root->children[i];
        const Item* item = store.Find(index);
        const sizes::Shown shown =
            sizes::Show(item->size, item->isFolder ? sizes::Kind::Folder : sizes::Kind::File);
        rows.names.push_back(item->name);
        rows.texts.push_back(shown.text);
        rows.colours.push_back(appearance::ToColour(shown.colour));
        rows.images.push_back(item->isFolder ? 0 : 1);
        rows.data.push_back(index);
        total += item->size;
    }
    rows.summary =
        status_text::SummaryLine(root->path, static_cast<int>(root->children.GetCount()), total);
    return rows;
}

void Columns(wxListCtrl* list) {
    list->ClearAll();
    list->SetTextColour(*wxBLACK);
    wxListItem column;
    column.SetText("Name");
    column.SetImage(-1);
    list->InsertColumn(kNameColumn, column);
    column.SetText("Size");
    column.SetAlign(wxLIST_FORMAT_RIGHT);
    list->InsertColumn(kSizeColumn, column);
}

// The toolkit calls of DisplayList, nothing else.
void ToolkitCalls(wxListCtrl* list, wxStaticText* summary, const Rows& rows) {
    Columns(list);
    list->Show(false);
    for (size_t i = 0; i < rows.names.size(); ++i) {
        wxListItem cell;
        cell.SetId(static_cast<long>(i));
        cell.SetColumn(kNameColumn);
        cell.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_IMAGE | wxLIST_MASK_DATA);
        cell.SetText(rows.names[i]);
        cell.SetImage(rows.images[i]);
        cell.SetData(rows.data[i]);
        cell.SetTextColour(rows.colours[i]);
        const long at = list->InsertItem(cell);
        list->SetItem(at, kSizeColumn, rows.texts[i], -1);
    }
    list->SetColumnWidth(kNameColumn, wxLIST_AUTOSIZE);
    list->SetColumnWidth(kSizeColumn, 150);
    list->Show(true);
    summary->SetLabelText(rows.summary);
}

// One InsertItem with text and image a row.
void InsertOnly(wxListCtrl* list, const Rows& rows) {
    Columns(list);
    list->Show(false);
    for (size_t i = 0; i < rows.names.size(); ++i)
        list->InsertItem(static_cast<long>(i), rows.names[i], rows.images[i]);
    list->Show(true);
}

// DisplayList's own work for every row, without the list control.
std::uint64_t OwnWork(MainWindow* window) {
    const ItemStore store = Access(window).Inventory();
    Item* folder = store.Find(0);
    std::uint64_t total = 0, sink = 0;
    for (size_t i = 0; i < folder->children.GetCount(); ++i) {
        const long index = folder->children[i];
        Item* child = store.Find(index);
        const sizes::Shown shown =
            sizes::Show(child->size, child->isFolder ? sizes::Kind::Folder : sizes::Kind::File);
        const wxColour colour = appearance::ToColour(shown.colour);
        sink += shown.text.length() + colour.Red() + child->name.length();
        total += child->size;
    }
    sink +=
        status_text::SummaryLine(folder->path, static_cast<int>(folder->children.GetCount()), total)
            .length();
    return sink;
}

struct Figures {
    long rows = 0;
    Time program, toolkit, insert, own;  // fastest run of each
};

Figures Measure(MainWindow* window, long count, int runs) {
    FillInventory(window, count);
    const Rows rows = Precompute(window);
    wxListCtrl* list = Access(window).ListCtrl();
    Figures f;
    f.rows = count;
    volatile std::uint64_t sink = 0;
    // The previous contents are cleared, and the screen updated, untimed.
    auto fresh = [&] {
        list->ClearAll();
        Pump(30);
    };
    auto program = [&] {
        fresh();
        f.program.KeepFaster(Timed([&] { Access(window).DisplayList(0); }));
    };
    auto toolkit = [&] {
        fresh();
        f.toolkit.KeepFaster(Timed([&] { ToolkitCalls(list, Access(window).StatusText(), rows); }));
    };
    for (int run = 0; run < runs; ++run) {
        if (run % 2 == 0) {
            program();
            toolkit();
        } else {
            toolkit();
            program();
        }
        fresh();
        f.insert.KeepFaster(Timed([&] { InsertOnly(list, rows); }));
        f.own.KeepFaster(Timed([&] { sink = sink + OwnWork(window); }));
    }
    // Check that the program and the bare calls built the same list.
    Access(window).DisplayList(0);
    if (list->GetItemCount() != count ||
        list->GetItemText(count - 1, kSizeColumn) != rows.texts.back())
        std::fprintf(stderr, "warning: DisplayList did not show the %ld rows expected\n", count);
    list->ClearAll();
    Access(window).ClearContent();
    Pump(30);
    return f;
}

double PerRow(double seconds, long rows) { return seconds * 1e6 / static_cast<double>(rows); }

// A temporary folder, removed with everything in it when it goes.
class Scratch {
public:
    Scratch() {
        char name[] = "/tmp/marrowby-bench-XXXXXX";
        if (mkdtemp(name)) m_Path = name;
    }
    ~Scratch() {
        if (m_Path.empty()) return;
        nftw(
            m_Path.c_str(),
            [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); }, 64,
            FTW_DEPTH | FTW_PHYS);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::string& Path() const { return m_Path; }

    // `folder` (made) holding `count` empty sub-folders or empty files.
    std::string Make(const std::string& folder, long count, bool folders) const {
        const std::string at = m_Path + "/" + folder;
        mkdir(at.c_str(), 0755);
        for (long i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, folders ? "/d%06ld" : "/f%06ld.dat", i);
            const std::string path = at + name;
            if (folders) {
                mkdir(path.c_str(), 0755);
            } else {
                const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                if (fd >= 0) close(fd);
            }
        }
        return at;
    }

private:
    std::string m_Path;
};

// A Start scan of `folder`, timed (the previous listing cleared untimed).
Time StartScan(MainWindow* window, const std::string& folder) {
    Access(window).ClearContent();
    Access(window).ListCtrl()->ClearAll();
    Pump(30);
    const Time t = Timed([&] {
        Access(window).ClearContent();
        Access(window).GetContent(wxString::FromUTF8(folder), 0, 0);
    });
    Pump(30);
    return t;
}

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// The heap in use (freed and reused memory does not blur it), KiB.
long HeapKiB() { return static_cast<long>(mallinfo2().uordblks / 1024); }

// The disk work of a Start scan of `folder` alone: its listing and the status
// of every file, asked in the batches the scan asks them in.
void DiskWorkAlone(const std::string& folder) {
    const disk::Folder listed = disk::Folder::Open(folder);
    std::vector<disk::Entry> entries;
    disk::ListFolder(listed, entries);
    constexpr std::size_t kBatch = 4096;
    std::size_t sized = 0;
    for (std::size_t first = 0; first < entries.size(); first += kBatch) {
        std::vector<std::string> names;
        for (std::size_t i = first; i < std::min(entries.size(), first + kBatch); ++i)
            names.push_back(entries[i].name);
        std::vector<bool> folders;
        for (const auto& size : disk::FileSizesAt(listed, names, &folders))
            if (size) ++sized;
    }
    if (sized != entries.size())
        std::fprintf(stderr, "warning: %zu of %zu entries sized\n", sized, entries.size());
}

// A Start scan of one flat folder of `count` empty files, with the pacing and
// with its clock stopped, beside DisplayList of the same rows from memory and
// the scan's disk work alone, in interleaved rounds (the order turning each
// round); then the memory a row costs at the end of a scan: the heap in use
// and the resident set against the empty window's.
void FlatFolder(MainWindow* window, const Scratch& scratch, long count, int rounds,
                Clock::time_point stopped) {
    std::fprintf(stderr, "making %ld files...\n", count);
    const std::string files = scratch.Make("files" + std::to_string(count), count, false);
    auto clock = [&](bool withPacing) {
        if (withPacing)
            Access(window).SetPacingClock(pacing::Clock::now);
        else
            Access(window).SetPacingClock([stopped] { return stopped; });
    };
    Time paced, unpaced, shown, diskWork;
    auto scan = [&](bool withPacing) {
        clock(withPacing);
        (withPacing ? paced : unpaced).KeepFaster(StartScan(window, files));
        if (Access(window).ListCtrl()->GetItemCount() != count)
            std::fprintf(stderr, "warning: the scan listed %d rows, not %ld\n",
                         Access(window).ListCtrl()->GetItemCount(), count);
    };
    auto fill = [&] {
        // The rows the last scan read, listed again from memory.
        Access(window).ListCtrl()->ClearAll();
        Pump(30);
        shown.KeepFaster(Timed([&] { Access(window).DisplayList(0); }));
        Pump(30);
    };
    for (int round = 0; round < rounds; ++round) {
        std::fprintf(stderr, "round %d of %d on %ld files...\n", round + 1, rounds, count);
        diskWork.KeepFaster(Timed([&] { DiskWorkAlone(files); }));
        switch (round % 3) {
            case 0:
                scan(true), fill(), scan(false);
                break;
            case 1:
                scan(false), scan(true), fill();
                break;
            default:
                scan(true), scan(false), fill();
                break;
        }
    }
    clock(true);

    // Memory: the window emptied, then one scan.
    Access(window).ClearContent();
    Access(window).ListCtrl()->ClearAll();
    Pump(100);
    malloc_trim(0);
    const long heapBefore = HeapKiB(), rssBefore = ResidentKiB();
    // With the memory the heap had given back to the system, as at the first
    // scan of a program just started: every page of its rows is a new one.
    const Time trimmed = Timed([&] { Access(window).GetContent(wxString::FromUTF8(files), 0, 0); });
    const long heapAfter = HeapKiB(), rssAfter = ResidentKiB();
    // Of that, the list's rows: what emptying the list gives back.
    Access(window).ListCtrl()->ClearAll();
    const long heapRowsGone = HeapKiB();

    std::printf(
        "\nStart scan of a flat folder of %ld files beside DisplayList of the same rows\n"
        "from memory, fastest of %d interleaved rounds, seconds\n\n",
        count, rounds);
    std::printf("%28s %10s %10s %14s %14s %12s\n", "", "wall", "CPU", "/ DisplayList", "(CPU)",
                "page faults");
    auto line = [&](const char* what, const Time& t) {
        std::printf("%28s %10.3f %10.3f %13.2fx %13.2fx %12ld\n", what, t.wall, t.cpu,
                    t.wall / shown.wall, t.cpu / shown.cpu, t.faults);
    };
    line("scan, with pacing", paced);
    line("scan, clock stopped", unpaced);
    line("DisplayList from memory", shown);
    line("the scan's disk work alone", diskWork);
    line("scan, heap trimmed first", trimmed);
    std::printf("%28s %9.2f%% %9.2f%%\n", "cost of the pacing",
                100.0 * (paced.wall - unpaced.wall) / unpaced.wall,
                100.0 * (paced.cpu - unpaced.cpu) / unpaced.cpu);
    std::printf("%28s %10.3f %10.3f %13.2fx %13.2fx\n", "scan - DisplayList - disk",
                unpaced.wall - shown.wall - diskWork.wall, unpaced.cpu - shown.cpu - diskWork.cpu,
                (unpaced.wall - shown.wall - diskWork.wall) / shown.wall,
                (unpaced.cpu - shown.cpu - diskWork.cpu) / shown.cpu);
    std::printf(
        "\nMemory a row at the end of the scan: heap in use %.0f bytes, resident set %.0f "
        "bytes\n(%ld KiB and %ld KiB over the emptied window's %ld KiB and %ld KiB); of the "
        "heap,\nthe list's row %.0f bytes, the inventory's item and the rest %.0f bytes\n",
        1024.0 * static_cast<double>(heapAfter - heapBefore) / static_cast<double>(count),
        1024.0 * static_cast<double>(rssAfter - rssBefore) / static_cast<double>(count),
        heapAfter - heapBefore, rssAfter - rssBefore, heapBefore, rssBefore,
        1024.0 * static_cast<double>(heapAfter - heapRowsGone) / static_cast<double>(count),
        1024.0 * static_cast<double>(heapRowsGone - heapBefore) / static_cast<double>(count));
}

void Scans(MainWindow* window) {
    Scratch scratch;
    if (scratch.Path().empty()) {
        std::fprintf(stderr, "no temporary folder for the scans\n");
        return;
    }
    const Clock::time_point stopped = Clock::now();

    // Memory first, before other scans have grown the heap: the heap in use
    // (which freed and reused memory does not blur) at the end of a scan of
    // 40,000 sub-folders, with the pacing and with its clock stopped (one
    // repaint at the start and one at the end), and the resident set.
    std::fprintf(stderr, "making 40,000 sub-folders and scanning them for memory...\n");
    const std::string forty = scratch.Make("subs40000", 40000, true);
    std::printf("\nMemory at the end of a Start scan of 40,000 sub-folders, KiB\n\n");
    std::printf("%24s %12s %14s\n", "", "heap in use", "resident set");
    for (const bool withPacing : {false, true, false, true}) {
        Access(window).ClearContent();
        Access(window).ListCtrl()->ClearAll();
        Pump(100);
        if (withPacing)
            Access(window).SetPacingClock(pacing::Clock::now);
        else
            Access(window).SetPacingClock([stopped] { return stopped; });
        long heap = 0, rss = 0;
        Access(window).SetWalkProgressHook([&](const wxString&) {
            if (Access(window).ListCtrl()->GetItemCount() == 39999) {
                heap = static_cast<long>(mallinfo2().uordblks / 1024);
                rss = ResidentKiB();
            }
        });
        Access(window).GetContent(wxString::FromUTF8(forty), 0, 0);
        Access(window).SetWalkProgressHook(nullptr);
        std::printf("%24s %12ld %14ld\n", withPacing ? "with pacing" : "clock stopped", heap, rss);
    }
    Access(window).SetPacingClock(pacing::Clock::now);

    std::printf(
        "\nStart scans of N empty sub-folders against DisplayList of the same rows,\n"
        "fastest of 3, wall-clock seconds\n\n");
    std::printf("%8s %10s %12s %8s\n", "N", "scan", "DisplayList", "ratio");
    for (const long n : {5000L, 20000L, 40000L}) {
        std::fprintf(stderr, "making and scanning %ld sub-folders...\n", n);
        const std::string name = "subs" + std::to_string(n);
        const std::string folder =
            n == 40000 ? scratch.Path() + "/" + name : scratch.Make(name, n, true);
        Time scan, shown;
        for (int run = 0; run < 3; ++run) {
            scan.KeepFaster(StartScan(window, folder));
            if (Access(window).ListCtrl()->GetItemCount() != n)
                std::fprintf(stderr, "warning: the scan listed %d rows, not %ld\n",
                             Access(window).ListCtrl()->GetItemCount(), n);
            Access(window).ListCtrl()->ClearAll();
            Pump(30);
            shown.KeepFaster(Timed([&] { Access(window).DisplayList(0); }));
            Pump(30);
        }
        std::printf("%8ld %10.3f %12.3f %7.2fx\n", n, scan.wall, shown.wall,
                    scan.wall / shown.wall);
    }

    FlatFolder(window, scratch, 200000, 5, stopped);

    Access(window).ClearContent();
    Access(window).ListCtrl()->ClearAll();
    Pump(30);
}

}  // namespace

int main(int argc, char** argv) {
    bool table = true, scans = true, flatOnly = false;
    int firstCount = 1;
    if (argc > 1 && std::strcmp(argv[1], "files") == 0) {
        table = scans = false;
        flatOnly = true;
        firstCount = 2;
    } else if (argc > 1 && std::strcmp(argv[1], "scans") == 0) {
        table = false;
        firstCount = 2;
    } else if (argc > 1 && std::strcmp(argv[1], "list") == 0) {
        scans = false;
        firstCount = 2;
    }
    std::vector<long> counts;
    for (int i = firstCount; i < argc; ++i) counts.push_back(std::strtol(argv[i], nullptr, 10));
    if (counts.empty()) counts = {1000, 10000, 100000};

    wxApp::SetInstance(new wxApp);
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv)) {
        std::fprintf(stderr, "list_bench needs an X display; run it under xvfb-run.\n");
        return 1;
    }
    std::setlocale(LC_NUMERIC, "C");
    // A message of the toolkit is printed, not shown in a modal box that
    // would hold the benchmark until someone closes it.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxImage::AddHandler(new wxXPMHandler);

    MainWindow* window = CreateMainWindow();
    window->Show();
    Pump(200);

    if (scans) Scans(window);
    if (flatOnly) {
        const Scratch scratch;
        const long count = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 200000;
        const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
        if (!scratch.Path().empty()) FlatFolder(window, scratch, count, rounds, Clock::now());
    }
    if (!table) {
        window->Destroy();
        Pump(20);
        wxEntryCleanup();
        return 0;
    }

    std::vector<Figures> all;
    for (long count : counts) {
        if (count <= 0) continue;
        const int runs = count >= 100000 ? 3 : count > 1000 ? 7 : 25;
        std::fprintf(stderr, "measuring %ld rows (%d runs)...\n", count, runs);
        all.push_back(Measure(window, count, runs));
    }
    if (all.empty()) return 1;

    for (const bool cpu : {false, true}) {
        auto at = [cpu](const Time& t) { return cpu ? t.cpu : t.wall; };
        std::printf("\nDisplayList on a shown window, %s, fastest run, microseconds per row\n\n",
                    cpu ? "CPU time of the GUI thread" : "wall-clock time");
        std::printf("%8s %12s %14s %12s %10s %14s %13s\n", "rows", "DisplayList", "toolkit calls",
                    "InsertItem", "own work", "overhead diff", "overhead own");
        for (const Figures& f : all) {
            std::printf("%8ld %12.2f %14.2f %12.2f %10.3f %13.1f%% %12.1f%%\n", f.rows,
                        PerRow(at(f.program), f.rows), PerRow(at(f.toolkit), f.rows),
                        PerRow(at(f.insert), f.rows), PerRow(at(f.own), f.rows),
                        100.0 * (at(f.program) - at(f.toolkit)) / at(f.toolkit),
                        100.0 * at(f.own) / at(f.toolkit));
        }
        const Figures& first = all.front();
        std::printf("\n%8s %12s %14s %12s %10s   (cost per row / cost per row at %ld rows)\n",
                    "rows", "DisplayList", "toolkit calls", "InsertItem", "own work", first.rows);
        for (const Figures& f : all) {
            std::printf("%8ld %12.2f %14.2f %12.2f %10.2f\n", f.rows,
                        PerRow(at(f.program), f.rows) / PerRow(at(first.program), first.rows),
                        PerRow(at(f.toolkit), f.rows) / PerRow(at(first.toolkit), first.rows),
                        PerRow(at(f.insert), f.rows) / PerRow(at(first.insert), first.rows),
                        PerRow(at(f.own), f.rows) / PerRow(at(first.own), first.rows));
        }
    }
    std::printf(
        "\noverhead diff = (DisplayList - toolkit calls) / toolkit calls\n"
        "overhead own  = own work / toolkit calls\n"
        "A ratio near 1.00 (or below) in the second table of each pair means the cost\n"
        "grows linearly with the number of rows.\n");

    window->Destroy();
    Pump(20);
    wxEntryCleanup();
    return 0;
}
