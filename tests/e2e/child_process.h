// A child process for the end-to-end tests: started with posix_spawn, its
// standard output and error going to files, waited for with a deadline, and
// killed when the test is done with it, whatever happened in between.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "exited with status 255", "killed by signal 9", ...
inline std::string DescribeStatus(int status) {
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "ended with raw status " + std::to_string(status);
}

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { Kill(); }

    // Starts `program` with `args`; its output goes to `outPath` and
    // `errPath`, its standard input is /dev/null. False if it cannot start.
    bool Start(const std::string& program, const std::vector<std::string>& args,
               const std::string& outPath, const std::string& errPath) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);

        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);

        pid_t pid = 0;
        const int error =
            posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) return false;
        m_Pid = pid;
        return true;
    }

    pid_t pid() const { return m_Pid; }
    bool running() const { return m_Pid > 0 && !m_Status; }

    // The wait status, once the process has ended (polled, never blocks).
    std::optional<int> Poll() {
        if (m_Pid > 0 && !m_Status) {
            int status = 0;
            if (waitpid(m_Pid, &status, WNOHANG) == m_Pid) m_Status = status;
        }
        return m_Status;
    }

    // Waits up to `timeout` for the process to end.
    std::optional<int> WaitFor(std::chrono::milliseconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (!Poll() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return m_Status;
    }

    // Ends the process if it still runs, and reaps it.
    void Kill() {
        if (running()) {
            kill(m_Pid, SIGKILL);
            int status = 0;
            if (waitpid(m_Pid, &status, 0) == m_Pid) m_Status = status;
        }
    }

private:
    pid_t m_Pid = -1;
    std::optional<int> m_Status;
};

}  // namespace e2e
