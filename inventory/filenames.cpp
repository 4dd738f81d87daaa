#include "filenames.h"

#include <wx/strconv.h>

namespace filenames {

void UseRoundTripFileNames() {
    static wxMBConvUTF8 roundTrip(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    wxConvFileName = &roundTrip;
}

std::string ToBytes(const wxString& path) {
    const wxCharBuffer bytes = path.mb_str(*wxConvFileName);
    return std::string(bytes.data(), bytes.length());
}

wxString FromBytes(const std::string& bytes) {
    return wxString(bytes.data(), *wxConvFileName, bytes.size());
}

}  // namespace filenames
