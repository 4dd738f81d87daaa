#include "filenames.h"

#include <cstddef>
#include <cstdint>

#include <wx/strconv.h>

namespace filenames {

namespace {

static_assert(sizeof(wchar_t) == 4, "the toolkit's strings hold one code point per wchar_t");

// The private-use characters that stand for single bytes.
constexpr std::uint32_t kByteBase = 0x100000;
constexpr std::uint32_t kFirstByteChar = kByteBase + 0x80;
constexpr std::uint32_t kLastByteChar = kByteBase + 0xFF;

bool Continues(unsigned char b, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return b >= low && b <= high;
}

// The length of the well-formed UTF-8 sequence at `s` (`left` bytes
// available), 0 when none starts there; its code point in `code`.
std::size_t Sequence(const unsigned char* s, std::size_t left, std::uint32_t& code) {
    const unsigned char lead = s[0];
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong form
        if (lead == 0xED) high = 0x9F;  // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // no overlong form
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;  // a continuation byte, C0, C1 or F5 ... FF
    }
    if (left < length || !Continues(s[1], low, high)) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!Continues(s[i])) return 0;
    code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (s[i] & 0x3F);
    // One of the characters that stand for a byte is itself taken byte by
    // byte, so that reading is never ambiguous.
    if (code >= kFirstByteChar && code <= kLastByteChar) return 0;
    return length;
}

// Calls `put` with each code point FromBytes makes of `length` bytes.
template <typename Put>
void Decode(const char* bytes, std::size_t length, Put put) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t at = 0;
    while (at < length) {
        std::uint32_t code = 0;
        const std::size_t taken = Sequence(s + at, length - at, code);
        if (taken == 0) {
            put(kByteBase + s[at]);
            ++at;
        } else {
            put(code);
            at += taken;
        }
    }
}

// Calls `put` with each byte ToBytes makes of `length` characters; false,
// having stopped, at what is no character.
template <typename Put>
bool Encode(const wchar_t* text, std::size_t length, Put put) {
    for (std::size_t i = 0; i < length; ++i) {
        const auto code = static_cast<std::uint32_t>(text[i]);
        if (code >= kFirstByteChar && code <= kLastByteChar) {
            put(static_cast<char>(code - kByteBase));
        } else if (code < 0x80) {
            put(static_cast<char>(code));
        } else if (code < 0x800) {
            put(static_cast<char>(0xC0 | (code >> 6)));
            put(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            if (code >= 0xD800 && code <= 0xDFFF) return false;
            put(static_cast<char>(0xE0 | (code >> 12)));
            put(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            put(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code <= 0x10FFFF) {
            put(static_cast<char>(0xF0 | (code >> 18)));
            put(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            put(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            put(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            return false;
        }
    }
    return true;
}

// FromBytes and ToBytes as the toolkit's conversion interface: with a source
// length of wxNO_LEN the source ends at its terminating null, which is
// converted too; without a destination only the length is told.
class RoundTripConversion : public wxMBConv {
public:
    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src,
                   size_t srcLen = wxNO_LEN) const override {
        const bool terminated = srcLen == wxNO_LEN;
        const size_t length = terminated ? std::char_traits<char>::length(src) : srcLen;
        size_t written = 0;
        bool fits = true;
        const auto put = [&](std::uint32_t code) {
            if (dst && written >= dstLen) fits = false;
            if (dst && fits) dst[written] = static_cast<wchar_t>(code);
            ++written;
        };
        Decode(src, length, put);
        if (terminated) put(0);
        return fits ? written : wxCONV_FAILED;
    }

    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src,
                     size_t srcLen = wxNO_LEN) const override {
        const bool terminated = srcLen == wxNO_LEN;
        const size_t length = terminated ? std::char_traits<wchar_t>::length(src) : srcLen;
        size_t written = 0;
        bool fits = true;
        const auto put = [&](char byte) {
            if (dst && written >= dstLen) fits = false;
            if (dst && fits) dst[written] = byte;
            ++written;
        };
        if (!Encode(src, length, put)) return wxCONV_FAILED;
        if (terminated) put('\0');
        return fits ? written : wxCONV_FAILED;
    }

    wxMBConv* Clone() const override { return new RoundTripConversion; }
};

}  // namespace

void UseRoundTripFileNames() {
    static RoundTripConversion roundTrip;
    wxConvFileName = &roundTrip;
}

wxString FromBytes(const std::string& bytes) {
    std::wstring text;
    text.reserve(bytes.size());
    Decode(bytes.data(), bytes.size(),
           [&text](std::uint32_t code) { text.push_back(static_cast<wchar_t>(code)); });
    return wxString(text);
}

std::string ToBytes(const wxString& text) {
    const std::wstring& wide = text.ToStdWstring();
    std::string bytes;
    bytes.reserve(wide.size());
    if (!Encode(wide.data(), wide.size(), [&bytes](char byte) { bytes.push_back(byte); }))
        return std::string();
    return bytes;
}

}  // namespace filenames
