// Running a piece of a test in a forked child: with another user, in a mount
// namespace of its own, or with anything else that must not touch the test
// program itself. The child reports back through a pipe.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

namespace child {

// Exit status by which the child says the test cannot run here; its output
// says why.
constexpr int kSkip = 77;

struct Outcome {
    bool exited = false;
    int status = -1;  // exit status when exited
    int signal = 0;   // terminating signal otherwise
    std::string output;

    bool Skipped() const { return exited && status == kSkip; }
    bool Succeeded() const { return exited && status == 0; }
    std::string Describe() const {
        if (exited) return "exit " + std::to_string(status) + ", output \"" + output + "\"";
        return "killed by signal " + std::to_string(signal) + ", output \"" + output + "\"";
    }
};

// Runs `body` in a forked child, which is killed after 60 s. What the body
// returns is the child's output; setting its `status` to kSkip says the test
// cannot run here. An exception in the body ends the child with status 2.
inline Outcome Run(const std::function<std::string(int& status)>& body) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(fds[0]);
        alarm(60);
        int status = 0;
        std::string text;
        try {
            text = body(status);
        } catch (const std::exception& e) {
            text = std::string("exception: ") + e.what();
            status = 2;
        }
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = write(fds[1], text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        _exit(status);
    }
    close(fds[1]);
    Outcome outcome;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        outcome.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (WIFEXITED(status)) {
        outcome.exited = true;
        outcome.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    return outcome;
}

}  // namespace child
