// Runs a helper program of a benchmark (du and its peers, ssh-keygen, sshd's
// tools, a compiler) and waits for it.
#pragma once

#include <string>
#include <vector>

namespace bench {

// Runs `args` (the program looked up on PATH) with no input, its output
// written to `out` (thrown away by default) and its errors thrown away: its
// exit status, or -1 when it could not start or did not exit by itself.
int Run(const std::vector<std::string>& args, const std::string& out = "/dev/null");

// Whether `args` ran and exited with status 0, its output thrown away.
inline bool RunQuietly(const std::vector<std::string>& args) { return Run(args) == 0; }

}  // namespace bench
