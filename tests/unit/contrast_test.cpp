// The contrast measure and the shades chosen for a theme's background: the
// size classes' colours (the legend's palette) on light, dark and
// high-contrast backgrounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "contrast.h"
#include "sizes.h"

namespace {

std::string Name(sizes::Rgb c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

bool Same(sizes::Rgb a, sizes::Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// HSL hue in degrees (-1 for a grey), saturation and lightness, 0 to 1.
struct Hsl {
    double h, s, l;
};
Hsl Of(sizes::Rgb c) {
    const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
    const double high = std::max({r, g, b}), low = std::min({r, g, b}), l = (high + low) / 2;
    if (high == low) return {-1, 0, l};
    const double d = high - low, s = d / (1 - std::fabs(2 * l - 1));
    double h = high == r   ? std::fmod((g - b) / d + 6, 6)
               : high == g ? (b - r) / d + 2
                           : (r - g) / d + 4;
    return {h * 60, s, l};
}

// The palette the program colours with: the legend's colours and the accent
// of the Start label and the ".." row.
std::vector<sizes::Rgb> Palette() {
    std::vector<sizes::Rgb> colours;
    for (const sizes::LegendEntry& entry : sizes::Legend()) colours.push_back(entry.colour);
    colours.push_back({128, 0, 0});
    return colours;
}

struct Background {
    const char* what;
    sizes::Rgb colour;
    bool dark;
};
// The backgrounds the window's coloured texts are drawn on under the themes
// it is tried on (the list's base and the window's background), and the ends.
const Background kBackgrounds[] = {
    {"white (Adwaita's list, HighContrast)", {255, 255, 255}, false},
    {"Adwaita's window", {246, 245, 244}, false},
    {"light grey", {200, 200, 200}, false},
    {"Adwaita:dark's list", {45, 45, 45}, true},
    {"Adwaita:dark's window", {53, 53, 53}, true},
    {"dark blue-grey", {36, 41, 56}, true},
    {"black (HighContrastInverse)", {0, 0, 0}, true},
};

TEST(Contrast, RatiosOfKnownPairs) {
    struct Pair {
        sizes::Rgb a, b;
        double ratio;
    };
    const Pair pairs[] = {
        {{0, 0, 0}, {255, 255, 255}, 21.0},       {{255, 255, 255}, {255, 255, 255}, 1.0},
        {{138, 138, 138}, {255, 255, 255}, 3.45}, {{255, 0, 0}, {255, 255, 255}, 4.00},
        {{65, 131, 106}, {255, 255, 255}, 4.49},  {{0, 0, 255}, {255, 255, 255}, 8.59},
        {{128, 0, 0}, {0, 0, 0}, 1.92},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(Name(p.a) + " on " + Name(p.b));
        EXPECT_NEAR(contrast::Ratio(p.a, p.b), p.ratio, 0.005);
        EXPECT_DOUBLE_EQ(contrast::Ratio(p.a, p.b), contrast::Ratio(p.b, p.a));
    }
    EXPECT_TRUE(contrast::IsDark({127, 127, 127}));
    EXPECT_FALSE(contrast::IsDark({128, 128, 128}));
}

// Every colour of the palette, on every background: legible, its hue and
// saturation kept, only made darker on a light background and lighter on a
// dark one.
TEST(Contrast, EveryColourLegibleWithItsHueOnEveryBackground) {
    for (const Background& bg : kBackgrounds) {
        ASSERT_EQ(contrast::IsDark(bg.colour), bg.dark) << bg.what;
        for (sizes::Rgb colour : Palette()) {
            const sizes::Rgb shown = contrast::Legible(colour, bg.colour);
            SCOPED_TRACE(Name(colour) + " on " + bg.what + " -> " + Name(shown));
            const double ratio = contrast::Ratio(shown, bg.colour);
            EXPECT_GE(ratio, contrast::kLeast);
            const Hsl before = Of(colour), after = Of(shown);
            if (before.h < 0) {
                EXPECT_EQ(shown.r, shown.g);
                EXPECT_EQ(shown.g, shown.b);
            } else {
                // Within what rounding to whole channels moves them.
                EXPECT_NEAR(after.h, before.h, 3.0);
                EXPECT_NEAR(after.s, before.s, 0.06);
            }
            if (bg.dark) {
                EXPECT_GT(after.l, before.l);
            } else if (contrast::Ratio(colour, bg.colour) >= contrast::kLeast) {
                EXPECT_TRUE(Same(shown, colour)) << "a legible colour was changed";
            } else {
                // Darkened just enough: barely past the least contrast.
                EXPECT_LT(after.l, before.l);
                EXPECT_LT(ratio, contrast::kLeast + 0.2);
            }
        }
    }
}

// On a dark background the palette's colours stay apart, and in the order of
// how much they stood out on white: the one that stood out most still does.
TEST(Contrast, DarkBackgroundKeepsThePaletteDistinctAndInOrder) {
    const std::vector<sizes::Rgb> palette = Palette();
    for (const Background& bg : kBackgrounds) {
        if (!bg.dark) continue;
        for (size_t i = 0; i < palette.size(); ++i)
            for (size_t j = i + 1; j < palette.size(); ++j) {
                const sizes::Rgb a = palette[i], b = palette[j];
                SCOPED_TRACE(Name(a) + " and " + Name(b) + " on " + bg.what);
                const sizes::Rgb shownA = contrast::Legible(a, bg.colour);
                const sizes::Rgb shownB = contrast::Legible(b, bg.colour);
                EXPECT_FALSE(Same(shownA, shownB));
                // Of one hue (the four blues, the two reds, the two greys):
                // the darker on white is the lighter here.
                const Hsl ha = Of(a), hb = Of(b);
                if (ha.h == hb.h && ha.l != hb.l) {
                    const bool aDarker = ha.l < hb.l;
                    EXPECT_EQ(Of(shownA).l > Of(shownB).l, aDarker);
                    EXPECT_GT(std::fabs(contrast::Ratio(shownA, bg.colour) -
                                        contrast::Ratio(shownB, bg.colour)),
                              0.5)
                        << "too alike to tell apart";
                }
            }
    }
}

// A demand no shade of the hue can meet gets the most legible one.
TEST(Contrast, UnreachableContrastGivesTheMostLegibleShade) {
    const sizes::Rgb midGrey{118, 118, 118}, lighterGrey{140, 140, 140};
    EXPECT_TRUE(Same(contrast::Legible({0, 0, 255}, midGrey, 7.0), {255, 255, 255}));
    EXPECT_TRUE(Same(contrast::Legible({0, 0, 255}, lighterGrey, 7.0), {0, 0, 0}));
}

}  // namespace
