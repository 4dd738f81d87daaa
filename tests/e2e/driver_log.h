// The driver's log and its one way out on failure.
//
// Every line goes to stdout with the time since the start. A failure says
// where and why, removes the fixture tree and ends the process at once with
// status 1 (no destructor runs, no toolkit shutdown that could hang).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/log.h>
#include <wx/string.h>

#include "fixture_tree.h"

namespace e2e {

// The walk's fixture tree: removed on every way out, FailAndExit included.
extern std::unique_ptr<fixture::TempTree> g_fixture;

// A line of the log, printf-style, after the time since the start.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Logs "FAILED at `where`: `why`", removes the fixture tree and exits with 1.
[[noreturn]] void FailAndExit(const std::string& where, const std::string& why);

// The toolkit's assertion handler: every assertion fails the walk.
void OnToolkitAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                     const wxString& message);

// Errors and warnings that the toolkit logs. They still go on to the usual
// log target, which shows them to the user in a box.
class LogRecorder : public wxLogInterposer {
public:
    std::vector<std::string> messages;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message,
                     const wxLogRecordInfo& info) override;
};

// `text` in double quotes, with carriage returns and line feeds written as
// \r and \n.
std::string Quote(const wxString& text);

// The first few of `lines`, one per line, and how many more there were.
std::string ListLines(const std::vector<std::string>& lines, const std::string& prefix = "");

}  // namespace e2e
