/*
 * Runs test bodies in forked children and collects each child's exit status and the text it writes
 * back through a pipe. RunInChild and RunTraced share the same shape: the child closes the read
 * end, arms a 60 s watchdog and runs the body through RunBodyAndExit, while the parent closes the
 * write end and hands the read end to Collect. RunTraced also drives the child with ptrace from
 * one syscall stop to the next, filling one SyscallStop for onStop and writing back a replaced
 * result. Capture runs a shell command and returns its standard output.
 */
#include "forked_child.h"

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "watchdog.h"

namespace forked {

namespace {

const char* const kChildWatchdog = "forked test child: still running after 60 s, giving up";

// Keeps writing until all of `text` is out, since a pipe write may take only part of it; on an
// error or a zero-byte write it gives up silently.
void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// Reads until end of file, which comes only once every write end is closed; this is why each
// parent closes its own copy of the write end before reading.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// A thrown exception becomes the output with status 2. _exit skips atexit handlers and stdio
// flushing, so the child does not run the parent's copied exit handling.
[[noreturn]] void RunBodyAndExit(const ChildBody& body, int out) {
    int status = 0;
    std::string text;
    try {
        text = body(status);
    } catch (const std::exception& e) {
        text = std::string("exception: ") + e.what();
        status = 2;
    }
    WriteAll(out, text);
    _exit(status);
}

// Reaps the child (unless `reaped` already holds its status) and reads what
// it wrote.
ChildOutcome Collect(pid_t pid, int in, const int* reaped = nullptr) {
    ChildOutcome outcome;
    int status = 0;
    if (reaped != nullptr) {
        status = *reaped;
    } else {
        // Retries only when interrupted by a signal.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }
    outcome.output = ReadAll(in);
    close(in);
    if (WIFEXITED(status)) {
        outcome.exited = true;
        outcome.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    return outcome;
}

// Reads the child's memory one word at a time, because PEEKDATA returns only a word. errno is
// cleared first because -1 is a valid word. The loop stops at a NUL byte, at PATH_MAX characters
// or at an unreadable address, and returns what it has so far; with 8-byte words, an 11-character
// path takes two reads.
std::string PeekString(pid_t pid, std::uint64_t address) {
    std::string text;
    while (text.size() < PATH_MAX) {
        errno = 0;
        const long word = ptrace(PTRACE_PEEKDATA, pid, reinterpret_cast<void*>(address), nullptr);
        if (errno != 0) break;
        const char* bytes = reinterpret_cast<const char*>(&word);
        for (std::size_t i = 0; i < sizeof word; ++i) {
            if (bytes[i] == '\0') return text;
            text += bytes[i];
        }
        address += sizeof word;
    }
    return text;
}

}  // namespace

// The parent closes its write end so that ReadAll in Collect sees end of file once the child
// exits.
ChildOutcome RunInChild(const ChildBody& body) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(fds[0]);
        watchdog::Arm(60, kChildWatchdog);
        RunBodyAndExit(body, fds[1]);
    }
    close(fds[1]);
    return Collect(pid, fds[0]);
}

// The child asks to be traced and then stops itself, so that the parent can set its options before
// the body's first system call. If PTRACE_TRACEME fails, the child exits with kChildSkip and the
// reason.
ChildOutcome RunTraced(const ChildBody& body, const std::function<void(SyscallStop&)>& onStop,
                       std::string& unavailable, std::string& problem) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(fds[0]);
        watchdog::Arm(60, kChildWatchdog);
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            WriteAll(fds[1], std::string("PTRACE_TRACEME: ") + std::strerror(errno));
            _exit(kChildSkip);
        }
        raise(SIGSTOP);
        RunBodyAndExit(body, fds[1]);
    }
    close(fds[1]);

    int status = 0;
    waitpid(pid, &status, 0);
    // Any end other than the expected stop means the child could not be traced; what it wrote
    // becomes `unavailable`.
    if (!WIFSTOPPED(status)) {
        ChildOutcome outcome;
        outcome.output = ReadAll(fds[0]);
        close(fds[0]);
        unavailable = outcome.output;
        return outcome;
    }
    // TRACESYSGOOD marks syscall stops as SIGTRAP|0x80, which tells them apart from a real
    // SIGTRAP. EXITKILL kills the child if this process ends.
    ptrace(PTRACE_SETOPTIONS, pid, nullptr,
           reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int signal = 0;
    bool reaped = false;
    SyscallStop call;
    call.pid = pid;
    for (;;) {
        // Each pass resumes the child up to its next syscall entry or exit and delivers the
        // pending signal. The first pass passes 0, which drops the child's own SIGSTOP.
        if (ptrace(PTRACE_SYSCALL, pid, nullptr,
                   reinterpret_cast<void*>(static_cast<long>(signal))) != 0)
            break;
        signal = 0;
        if (waitpid(pid, &status, 0) < 0) break;
        if (!WIFSTOPPED(status)) {
            reaped = true;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            problem = "traced child still running after 60 s";
            kill(pid, SIGKILL);
            // After a kill the loop goes on, so that the next wait reaps the child and the loop
            // ends through `reaped`.
            continue;
        }
        const int stop = WSTOPSIG(status);
        if (stop != (SIGTRAP | 0x80)) {
            signal = stop;  // an ordinary signal: deliver it
            continue;
        }
        __ptrace_syscall_info info{};
        // A return value of zero or less means no syscall information was written.
        if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void*>(sizeof info), &info) <=
            0) {
            unavailable = std::string("PTRACE_GET_SYSCALL_INFO: ") + std::strerror(errno);
            kill(pid, SIGKILL);
            continue;
        }
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
            call.entry = true;
            call.number = static_cast<long>(info.entry.nr);
            std::copy(std::begin(info.entry.args), std::end(info.entry.args), call.args);
            int pathArg = -1;
            // The *at calls take a directory descriptor first, so their path is argument 1; the
            // older calls have it at argument 0.
            if (call.number == SYS_openat || call.number == SYS_newfstatat ||
                call.number == SYS_statx || call.number == SYS_openat2 ||
                call.number == SYS_mkdirat || call.number == SYS_unlinkat)
                pathArg = 1;
            else if (call.number == SYS_open || call.number == SYS_stat || call.number == SYS_lstat)
                pathArg = 0;
            call.path = pathArg < 0 ? std::string() : PeekString(pid, call.args[pathArg]);
        } else if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
            call.entry = false;  // number and arguments stay those of the entry
            call.result = info.exit.rval;
        } else {
            // Stops of any other kind are resumed without calling onStop.
            continue;
        }
        // Clearing this keeps a replacement set at an earlier stop from being applied again.
        call.replaceResult.reset();
        try {
            onStop(call);
#if defined(__x86_64__)
            // On x86-64 the child reads a system call's result from rax, so the replacement is
            // written into that register in its user area.
            if (call.replaceResult &&
                ptrace(PTRACE_POKEUSER, pid,
                       reinterpret_cast<void*>(offsetof(struct user_regs_struct, rax)),
                       reinterpret_cast<void*>(*call.replaceResult)) != 0)
                throw std::runtime_error("cannot change the result of a system call");
#else
            if (call.replaceResult)
                throw std::runtime_error("changing results is only done on x86-64");
#endif
        } catch (const std::exception& e) {
            // Failures in onStop or in the register write are recorded and the child is killed,
            // and the loop then reaps it.
            problem = std::string("while the child was stopped: ") + e.what();
            kill(pid, SIGKILL);
        }
    }
    // A child that was already reaped cannot be waited for again, so its status is passed on
    // instead.
    return Collect(pid, fds[0], reaped ? &status : nullptr);
}

// Throws unless the shell exits normally with status 0.
std::string Capture(const std::string& script, const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 1);
        close(fds[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        // The "sh" after the script becomes $0, so the entries of `args` are $1 onwards.
        std::vector<const char*> argv = {"sh", "-c", script.c_str(), "sh"};
        for (const std::string& a : args) argv.push_back(a.c_str());
        argv.push_back(nullptr);
        execvp("sh", const_cast<char* const*>(argv.data()));
        // Exit status 127 is reached only if execvp fails.
        _exit(127);
    }
    close(fds[1]);
    std::string out = ReadAll(fds[0]);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("command failed: " + script);
    return out;
}

}  // namespace forked
