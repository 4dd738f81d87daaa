// Fixture folders for the end-to-end runs: made in a fresh temp folder, files
// made sparse so that gigabytes cost no disk space, removed afterwards.
#pragma once

#include <cstdint>
#include <string>

namespace e2e {

// A fresh, empty folder "/tmp/marrowby-e2e-<random>". Its name uses only
// lower-case letters, digits, "-" and "/", so it can be typed on any keyboard
// layout without shift. Empty on failure.
std::string MakeTempFolder();

// Creates `path` (and missing parents) as a folder.
bool MakeFolder(const std::string& path);

// Creates the file `path` with `size` bytes: the first few bytes written, the
// rest a hole.
bool MakeSparseFile(const std::string& path, std::uint64_t size);

// Removes `path` and everything beneath it; quiet if it is gone already.
void RemoveTree(const std::string& path);

}  // namespace e2e
