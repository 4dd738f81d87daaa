// Test bodies run in a forked child process of their own: for a lower
// open-files limit, another user, or a tracer (ptrace) that sees every system
// call of the child and may change the file system, or a call's result,
// while the child is stopped. The child reports back through a pipe and ends
// after 60 s at the latest.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace forked {

// The status a child body sets when the test cannot run here (skipped).
constexpr int kChildSkip = 77;

// How a child ended and what it wrote back.
struct ChildOutcome {
    bool exited = false;
    int status = -1;  // exit status when exited
    int signal = 0;   // terminating signal otherwise
    std::string output;
    bool Skipped() const { return exited && status == kChildSkip; }
    bool Succeeded() const { return exited && status == 0; }
    std::string Describe() const {
        if (exited) return "exit " + std::to_string(status) + ", output \"" + output + "\"";
        return "killed by signal " + std::to_string(signal) + ", output \"" + output + "\"";
    }
};

// The body run in a forked child: what it returns is the child's output.
// Setting `status` to kChildSkip tells the parent the test cannot run here.
using ChildBody = std::function<std::string(int& status)>;

// Runs `body` in a forked child and waits for it. Throws std::runtime_error
// when the child cannot be made.
ChildOutcome RunInChild(const ChildBody& body);

// A system call of a traced child, stopped before it runs (entry) or after
// (exit).
struct SyscallStop {
    pid_t pid = 0;
    bool entry = true;
    long number = -1;
    std::uint64_t args[6] = {};
    std::string path;  // entry of a call that names a path: that path
    long result = 0;   // exit: the value returned (-errno on failure)
    // Exit: set to make the call return this instead.
    std::optional<long> replaceResult;
};

// Runs `body` in a child traced by this process; `onStop` sees each system
// call of the child on entry and on exit, while the child is stopped, and may
// change the tree then. Sets `unavailable` when tracing is not possible here,
// and `problem` when something went wrong while the child was stopped (the
// child is killed then).
ChildOutcome RunTraced(const ChildBody& body, const std::function<void(SyscallStop&)>& onStop,
                       std::string& unavailable, std::string& problem);

// Runs a shell command line with arguments $1... and returns its standard
// output (standard error is dropped).
std::string Capture(const std::string& script, const std::vector<std::string>& args);

}  // namespace forked
