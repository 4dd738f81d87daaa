#include "contrast.h"

#include <algorithm>
#include <cmath>

namespace contrast {

namespace {

// Hue (0 to 6, in sixths of the circle), saturation and lightness (0 to 1).
struct Hsl {
    double h, s, l;
};

Hsl ToHsl(sizes::Rgb c) {
    const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
    const double high = std::max({r, g, b}), low = std::min({r, g, b});
    const double l = (high + low) / 2;
    const double chroma = high - low;
    if (chroma == 0) return {0, 0, l};
    const double s = chroma / (1 - std::fabs(2 * l - 1));
    double h;
    if (high == r)
        h = std::fmod((g - b) / chroma + 6, 6);
    else if (high == g)
        h = (b - r) / chroma + 2;
    else
        h = (r - g) / chroma + 4;
    return {h, s, l};
}

sizes::Rgb FromHsl(const Hsl& c) {
    const double chroma = (1 - std::fabs(2 * c.l - 1)) * c.s;
    const double x = chroma * (1 - std::fabs(std::fmod(c.h, 2) - 1));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(c.h) % 6) {
        case 0:
            r = chroma, g = x;
            break;
        case 1:
            r = x, g = chroma;
            break;
        case 2:
            g = chroma, b = x;
            break;
        case 3:
            g = x, b = chroma;
            break;
        case 4:
            r = x, b = chroma;
            break;
        default:
            r = chroma, b = x;
            break;
    }
    const double m = c.l - chroma / 2;
    auto channel = [m](double v) {
        return static_cast<unsigned char>(std::lround(std::clamp(v + m, 0.0, 1.0) * 255));
    };
    return {channel(r), channel(g), channel(b)};
}

// Lightness above which a tint is too pale to show its hue beside the
// theme's own (near-white) text.
constexpr double kPalest = 0.92;
// The design's palette is darker than this lightness throughout; a lighter
// colour counts as this light when mirrored.
constexpr double kDesignLightest = 0.6;

}  // namespace

double Luminance(sizes::Rgb colour) {
    auto linear = [](unsigned char channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}

double Ratio(sizes::Rgb a, sizes::Rgb b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDark(sizes::Rgb background) { return Luminance(background) < Luminance({128, 128, 128}); }

sizes::Rgb Legible(sizes::Rgb colour, sizes::Rgb background, double least) {
    const bool dark = IsDark(background);
    if (!dark && Ratio(colour, background) >= least) return colour;
    const Hsl hsl = ToHsl(colour);
    auto at = [&hsl](double l) { return FromHsl({hsl.h, hsl.s, l}); };
    auto legible = [&](double l) { return Ratio(at(l), background) >= least; };

    // The lightness nearest the background's that still reaches `least`:
    // luminance grows with lightness for a fixed hue and saturation, so the
    // lightnesses that reach it are one interval, its end found by halving.
    // On a light background it lies below the colour's own lightness (which
    // fails), on a dark one anywhere below white.
    double reaching = dark ? 1.0 : 0.0;
    if (!legible(reaching)) return at(reaching);
    double failing = dark ? 0.0 : hsl.l;
    for (int i = 0; i < 40; ++i) {
        const double mid = (reaching + failing) / 2;
        (legible(mid) ? reaching : failing) = mid;
    }
    if (!dark) return at(reaching);

    // Mirrored into [lowest, kPalest], `lowest` the least legible lightness
    // or the design's lightest, whichever is lighter (so that every colour
    // gets lighter): the darkest design colour becomes the palest tint, one
    // as light as kDesignLightest the lowest.
    const double lowest = std::max(reaching, kDesignLightest);
    const double top = std::max(lowest, kPalest);
    const double depth = 1 - std::min(hsl.l, kDesignLightest) / kDesignLightest;
    return at(lowest + (top - lowest) * depth);
}

}  // namespace contrast
