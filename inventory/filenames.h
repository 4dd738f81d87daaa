// Conversion between the toolkit's strings and the raw bytes of file names.
//
// Linux file names are bytes and need not be valid UTF-8. Once
// UseRoundTripFileNames() has run, every byte that is not part of valid UTF-8
// maps to a private-use character (U+100000 + byte) and back, so a name read
// from the disk, shown in the window and handed back to the disk still names
// the same entry.
#pragma once

#include <string>

#include <wx/string.h>

namespace filenames {

// Makes the toolkit's file-name conversion (wxConvFileName) UTF-8 with the
// private-use mapping of undecodable bytes. Call once at start-up, before any
// file name is converted.
void UseRoundTripFileNames();

// The bytes of a path, as the file system takes them.
std::string ToBytes(const wxString& path);

// A name or path read from the file system, as the toolkit shows it.
wxString FromBytes(const std::string& bytes);

}  // namespace filenames
