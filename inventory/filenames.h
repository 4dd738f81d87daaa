// The text of file names, and the way back to their bytes.
//
// Linux file names are bytes and need not be valid UTF-8. Every name and path
// the program reads keeps its bytes for everything that reaches the file
// system (Item::nameBytes, Item::pathBytes); its text is made from them for
// display by FromBytes alone. FromBytes reads the bytes as UTF-8 strictly
// (the well-formed sequences of the Unicode standard: no overlong forms, no
// encoded surrogates, nothing past U+10FFFF, none of the old five- and
// six-byte forms) and shows every byte that is not part of such a sequence
// as the private-use character U+100000 + byte, which GTK draws as a box
// holding its code, so that each such byte stays visible, and two names that
// differ in one show differently. A valid sequence of one of those private-use
// characters (U+100080 ... U+1000FF) is taken byte by byte too, so no valid
// name can read like an invalid one. The text is therefore always valid
// UTF-8 and never empty for a non-empty name, and ToBytes gives every text
// FromBytes made back exactly: a path shown in the picker after a drill-down
// scans the very folder it came from.
#pragma once

#include <string>

#include <wx/string.h>

namespace filenames {

// Makes the toolkit's file-name conversion (wxConvFileName), which the
// toolkit's own file classes use (the Browse dialog's folder tree lists
// folders with them), the same conversion as FromBytes and ToBytes. Call once
// at start-up, before any file name is converted.
void UseRoundTripFileNames();

// A name or path read from the file system, as it is shown (see above).
wxString FromBytes(const std::string& bytes);

// The bytes a text names: each of U+100080 ... U+1000FF as the one byte it
// stands for, every other character in UTF-8. Empty when the text holds what
// is no character (a lone surrogate, a value past U+10FFFF), which no text
// FromBytes made holds.
std::string ToBytes(const wxString& text);

}  // namespace filenames
