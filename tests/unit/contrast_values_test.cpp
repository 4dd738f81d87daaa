// The colour arithmetic the window's look rests on, against values published
// elsewhere rather than against itself: WCAG's relative luminance of black,
// white, the primaries (the formula's own weights) and the greys either side
// of mid grey, which of them count as dark backgrounds, and the contrast on
// white of every colour the program gives a text, as WCAG
// contrast checkers print it (two decimals). The window's shades and the
// screen tests of appearance_test.cpp measure contrast with this luminance,
// so they are only as right as it is.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "contrast.h"
#include "sizes.h"

namespace {

// Luminance, and dark as darker than mid grey (128, 128, 128): one step
// below it is dark, and so is pure red, whose luminance is its weight.
TEST(ContrastValues, LuminanceAndDarknessOfKnownColours) {
    struct Case {
        const char* what;
        sizes::Rgb colour;
        double luminance;
        bool dark;
    };
    const Case cases[] = {
        {"black", {0, 0, 0}, 0.0, true},
        {"white", {255, 255, 255}, 1.0, false},
        {"red", {255, 0, 0}, 0.2126, true},
        {"green", {0, 255, 0}, 0.7152, false},
        {"blue", {0, 0, 255}, 0.0722, true},
        {"mid grey #808080", {128, 128, 128}, 0.2159, false},
        {"grey #7F7F7F", {127, 127, 127}, 0.2122, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(contrast::Luminance(c.colour), c.luminance, 0.00005);
        EXPECT_EQ(contrast::IsDark(c.colour), c.dark);
    }
}

TEST(ContrastValues, ContrastOnWhiteOfEveryColouredText) {
    struct Case {
        const char* what;
        sizes::Rgb colour;
        double contrast;  // against white, :1
    };
    const Case cases[] = {
        {"black", {0, 0, 0}, 21.00},
        {"folder > 10 GB", {255, 0, 0}, 4.00},
        {"folder 1 GB - 10 GB", {160, 0, 0}, 8.42},
        {"folder < 1 GB", {65, 131, 106}, 4.49},
        {"file > 1 GB", {0, 0, 255}, 8.59},
        {"file 100 MB - 1 GB", {0, 0, 192}, 11.92},
        {"file 10 MB - 100 MB", {0, 0, 96}, 17.97},
        {"file 1 MB - 10 MB", {0, 0, 32}, 20.57},
        {"file 10 KB - 1 MB", {63, 63, 63}, 10.53},
        {"file < 10 KB", {138, 138, 138}, 3.45},
        {"the accent (Start, \"..\")", {128, 0, 0}, 10.95},
        {"mid grey #808080", {128, 128, 128}, 3.95},
    };
    const double white = contrast::Luminance({255, 255, 255});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double text = contrast::Luminance(c.colour);
        const double contrast = (std::max(white, text) + 0.05) / (std::min(white, text) + 0.05);
        EXPECT_NEAR(contrast, c.contrast, 0.005);
    }
}

}  // namespace
