/*
 * Creates and removes the files and folders that the end-to-end runs read. It uses POSIX calls and
 * std::filesystem, keeps no state between calls, and never throws: each function reports failure
 * only through its return value.
 */
#include "fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>

namespace e2e {

std::string MakeTempFolder() {
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    // sizeof counts the closing NUL, so the last valid index is sizeof - 2 (35 for the 36
    // characters).
    std::uniform_int_distribution<int> pick(0, sizeof kAlphabet - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = "/tmp/marrowby-e2e-";
        for (int i = 0; i < 8; ++i) path += kAlphabet[pick(random)];
        if (mkdir(path.c_str(), 0700) == 0) return path;
        // Only a name clash is worth another try; any other mkdir error stops the loop and returns
        // an empty string.
        if (errno != EEXIST) break;
    }
    return {};
}

bool MakeFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return !error && std::filesystem::is_directory(path);
}

bool MakeSparseFile(const std::string& path, std::uint64_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    // A few real bytes at the start, so that the file is not all hole.
    static const char kHead[] = "marrowby";
    // The head is clamped to size, so a 3-byte file gets only the first 3 bytes and a 0-byte file
    // gets none.
    const std::uint64_t head = size < sizeof kHead - 1 ? size : sizeof kHead - 1;
    if (head > 0) ok = write(fd, kHead, head) == static_cast<ssize_t>(head);
    // Extending to size leaves everything after the head as a hole.
    ok = ok && ftruncate(fd, static_cast<off_t>(size)) == 0;
    // close runs even after a failed write, and a failure of either makes the result false.
    ok = close(fd) == 0 && ok;
    return ok;
}

void RemoveTree(const std::string& path) {
    if (path.empty()) return;
    std::error_code error;
    std::filesystem::remove_all(path, error);
}

}  // namespace e2e
