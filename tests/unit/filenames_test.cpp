// The text of file names: every byte sequence shown as valid text that keeps
// each byte visible, and given back exactly. No display is involved.
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/strconv.h>
#include <wx/string.h>

#include "filenames.h"

namespace {

std::vector<std::uint32_t> CodePoints(const wxString& text) {
    std::vector<std::uint32_t> codes;
    for (const wchar_t c : text.ToStdWstring()) codes.push_back(static_cast<std::uint32_t>(c));
    return codes;
}

// A character of valid text: a Unicode scalar value.
bool IsScalar(std::uint32_t code) { return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF); }

// U+100000 + byte: how a byte outside every well-formed sequence shows.
constexpr std::uint32_t B(unsigned byte) { return 0x100000 + byte; }

TEST(FileNameText, EachByteOutsideAWellFormedSequenceShowsOnItsOwn) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::uint32_t> shown;
    };
    const Case cases[] = {
        {"plain", "abc", {'a', 'b', 'c'}},
        {"accented", "r\xc3\xa9", {'r', 0xE9}},
        {"right-to-left", "\xd7\xa9", {0x5E9}},
        {"three bytes", "\xe2\x82\xac", {0x20AC}},
        {"four bytes", "\xf0\x9f\x98\x80", {0x1F600}},
        {"the last character", "\xf4\x8f\xbf\xbf", {0x10FFFF}},
        {"FE lead and six continuations",
         "C\xfe\xab\xab\xab\xab\xab\xab",
         {'C', B(0xFE), B(0xAB), B(0xAB), B(0xAB), B(0xAB), B(0xAB), B(0xAB)}},
        {"FD lead and five continuations",
         "C\xfd\xab\xab\xab\xab\xab",
         {'C', B(0xFD), B(0xAB), B(0xAB), B(0xAB), B(0xAB), B(0xAB)}},
        {"FF", "\xff", {B(0xFF)}},
        {"encoded surrogate (CESU)", "S\xed\xa0\x80", {'S', B(0xED), B(0xA0), B(0x80)}},
        {"encoded low surrogate", "\xed\xbf\xbf", {B(0xED), B(0xBF), B(0xBF)}},
        {"just below the surrogates", "\xed\x9f\xbf", {0xD7FF}},
        {"past U+10FFFF", "P\xf4\x90\x80\x80", {'P', B(0xF4), B(0x90), B(0x80), B(0x80)}},
        {"F5 lead", "\xf5\x80\x80\x80", {B(0xF5), B(0x80), B(0x80), B(0x80)}},
        {"overlong slash", "\xc0\xaf", {B(0xC0), B(0xAF)}},
        {"overlong C1", "\xc1\xbf", {B(0xC1), B(0xBF)}},
        {"overlong in three bytes", "\xe0\x80\xaf", {B(0xE0), B(0x80), B(0xAF)}},
        {"overlong in four bytes", "\xf0\x80\x80\xaf", {B(0xF0), B(0x80), B(0x80), B(0xAF)}},
        {"lone continuation", "a\x80z", {'a', B(0x80), 'z'}},
        {"truncated at the end", "T\xe2\x82", {'T', B(0xE2), B(0x82)}},
        {"truncated before ASCII", "\xe2\x82/x", {B(0xE2), B(0x82), '/', 'x'}},
        {"lead then a new lead", "\xc3\xc3\xa9", {B(0xC3), 0xE9}},
        {"a character that stands for a byte",
         "\xf4\x80\x83\xbe",
         {B(0xF4), B(0x80), B(0x83), B(0xBE)}},
        {"private use just beside", "\xf4\x80\x81\xbf", {0x10007F}},
        {"private use just after", "\xf4\x80\x84\x80", {0x100100}},
    };
    std::set<std::vector<std::uint32_t>> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString text = filenames::FromBytes(c.bytes);
        EXPECT_EQ(CodePoints(text), c.shown);
        EXPECT_EQ(filenames::ToBytes(text), c.bytes);
        EXPECT_TRUE(seen.insert(CodePoints(text)).second) << "two names read alike";
    }
}

// Every name of up to two bytes, and many longer ones made of the bytes that
// start and continue sequences: the text is valid, never empty, and its bytes
// are the name's; no two names read alike.
TEST(FileNameText, EveryNameIsValidTextAndComesBackWhole) {
    std::vector<std::string> names;
    for (unsigned a = 1; a < 256; ++a) {
        names.push_back(std::string(1, static_cast<char>(a)));
        for (unsigned b = 1; b < 256; ++b)
            names.push_back(std::string{static_cast<char>(a), static_cast<char>(b)});
    }
    const std::string pool =
        "\x80\x8f\x90\x9f\xa0\xbf\xc0\xc1\xc2\xdf\xe0\xe1\xec\xed\xee\xef"
        "\xf0\xf1\xf3\xf4\xf5\xf8\xfc\xfe\xff"
        "a/";
    std::mt19937 random(23);
    for (int i = 0; i < 200000; ++i) {
        std::string name(3 + random() % 6, ' ');
        for (char& byte : name) byte = pool[random() % pool.size()];
        names.push_back(name);
    }
    std::set<std::wstring> seen;
    for (const std::string& name : names) {
        const wxString text = filenames::FromBytes(name);
        ASSERT_FALSE(text.empty()) << testing::PrintToString(name);
        for (const std::uint32_t code : CodePoints(text))
            ASSERT_TRUE(IsScalar(code)) << testing::PrintToString(name);
        ASSERT_EQ(filenames::ToBytes(text), name);
        const wxScopedCharBuffer utf8 = text.utf8_str();
        ASSERT_GT(utf8.length(), 0u) << testing::PrintToString(name);
        seen.insert(text.ToStdWstring());
    }
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), seen.size());
}

// What text the user can give (typed, pasted) is all characters: its bytes
// are its UTF-8, and it reads back as it was; text that holds what is no
// character names nothing.
TEST(FileNameText, TextTheUserGivesIsItsUtf8) {
    const wxString typed = wxString::FromUTF8("/home/u/r\xc3\xa9sum\xc3\xa9 \xf4\x80\x81\x81");
    EXPECT_EQ(filenames::ToBytes(typed), "/home/u/r\xc3\xa9sum\xc3\xa9 \xf4\x80\x81\x81");
    EXPECT_EQ(filenames::FromBytes(filenames::ToBytes(typed)), typed);
    EXPECT_EQ(filenames::ToBytes(wxString(wchar_t(0xD800))), "");
    EXPECT_EQ(filenames::ToBytes(wxString(L"a") + wxString(wchar_t(0x110000))), "");
}

// The toolkit's own file-name conversion does the same, for terminated and
// counted strings alike (the toolkit's file classes convert both ways).
TEST(FileNameText, TheToolkitsFileNameConversionIsTheSame) {
    filenames::UseRoundTripFileNames();
    for (const std::string& bytes :
         {std::string("plain"), std::string("C_\xfe\xab\xab\xab\xab\xab\xab"),
          std::string("S\xed\xa0\x80"), std::string("\xf4\x80\x83\xbe"),
          std::string("r\xc3\xa9")}) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        const wxString counted(bytes.data(), *wxConvFileName, bytes.size());
        const wxString terminated(bytes.c_str(), *wxConvFileName);
        EXPECT_EQ(counted, filenames::FromBytes(bytes));
        EXPECT_EQ(terminated, filenames::FromBytes(bytes));
        const wxCharBuffer back = counted.mb_str(*wxConvFileName);
        EXPECT_EQ(std::string(back.data(), back.length()), bytes);
        EXPECT_EQ(std::string(counted.fn_str()), bytes);
    }
    EXPECT_EQ(wxString(wchar_t(0xDC00)).mb_str(*wxConvFileName).length(), 0u);
}

}  // namespace
