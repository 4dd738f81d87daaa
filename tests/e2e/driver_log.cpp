/*
 * Stamps each log line with the seconds since the driver started and flushes it at once. All
 * failures, whether from a step or a toolkit assertion, end in FailAndExit, which removes the
 * fixture tree before `_exit(1)`. LogRecorder sits between the toolkit and its previous log
 * target: it keeps warnings and errors for the walk to check and still passes every record on.
 * Quote and ListLines format text and lists for failure messages.
 */
#include "driver_log.h"

#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>

#include <wx/filepicker.h>
#include <wx/textctrl.h>

#include "mainwindow.h"
#include "text.h"
#include "window_access.h"

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Set during static initialization, before main runs, so every timestamp counts from then.
const Clock::time_point g_started = Clock::now();

}  // namespace

std::unique_ptr<fixture::TempTree> g_fixture;

void Log(const char* format, ...) {
    const double seconds = std::chrono::duration<double>(Clock::now() - g_started).count();
    std::printf("[e2e %6.2fs] ", seconds);
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    // Flushed on every line because `_exit` and the watchdog end the process without flushing
    // stdio buffers.
    std::fflush(stdout);
}

void FailAndExit(const std::string& where, const std::string& why) {
    Log("FAILED at %s: %s", where.c_str(), why.c_str());
    // _exit runs no destructor: the tree goes here.
    if (g_fixture) fixture::RemoveTree(g_fixture->Root());
    std::fflush(stdout);
    _exit(1);
}

void OnToolkitAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                     const wxString& message) {
    FailAndExit("a toolkit assertion", (file + ":" + wxString::Format("%d", line) + " in " + func +
                                        ": " + cond + " " + message)
                                           .utf8_string());
}

void LogRecorder::DoLogRecord(wxLogLevel level, const wxString& message,
                              const wxLogRecordInfo& info) {
    // Lower levels are more severe, so this keeps fatal errors, errors and warnings.
    if (level <= wxLOG_Warning) {
        std::string text = (level == wxLOG_Warning ? "warning: " : "error: ") + Utf8(message);
        // What the picker's text field held then says which input caused it.
        if (auto* window = wxDynamicCast(wxWindow::FindWindowById(ID_MAINWINDOW), MainWindow))
            text += " [the picker's text field held \"" +
                    Utf8(Access(window).DirPicker()->GetTextCtrl()->GetValue()) + "\"]";
        messages.push_back(text);
    }
    // Every record, kept or not, still reaches the target this interposer replaced, if there is
    // one.
    if (wxLog* shown = GetOldLog()) shown->LogRecord(level, message, info);
}

std::string Quote(const wxString& text) {
    std::string quoted = "\"";
    for (char c : Utf8(text)) {
        if (c == '\r')
            quoted += "\\r";
        else if (c == '\n')
            quoted += "\\n";
        else
            quoted += c;
    }
    return quoted + "\"";
}

std::string ListLines(const std::vector<std::string>& lines, const std::string& prefix) {
    constexpr size_t kShown = 6;
    std::string all;
    // With 9 lines, the first 6 are shown, then "... and 3 more".
    for (size_t i = 0; i < lines.size() && i < kShown; ++i) all += "\n    - " + prefix + lines[i];
    if (lines.size() > kShown)
        all += "\n    ... and " + std::to_string(lines.size() - kShown) + " more";
    return all;
}

}  // namespace e2e
