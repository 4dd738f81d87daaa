// The window's fixed look: the border around its controls and the colour that
// marks the Start button and the ".." row.
#pragma once

#include <cmath>

#include <wx/colour.h>

#include "sizes.h"

namespace appearance {

// Pixels of border on each side of a bordered control or sizer.
constexpr int kBorder = 5;

// Dark red: the Start button's text and the ".." row of the list.
constexpr sizes::Rgb kAccent{128, 0, 0};

inline wxColour ToColour(sizes::Rgb rgb) { return wxColour(rgb.r, rgb.g, rgb.b); }

// The size classes' colours and the accent are made for a light background;
// on a dark one (a dark theme's), the list, the legend and the Start button
// get this one of their own, and uncoloured text on it is black.
constexpr sizes::Rgb kLightBackground{255, 255, 255};

// The relative luminance of a colour as WCAG defines it (sRGB channels
// linearised and weighed), 0 for black to 1 for white.
inline double Luminance(const wxColour& colour) {
    auto linear = [](unsigned char channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.Red()) + 0.7152 * linear(colour.Green()) +
           0.0722 * linear(colour.Blue());
}

// Whether `background` is dark: darker than mid grey (128, 128, 128).
inline bool IsDark(const wxColour& background) { return Luminance(background) < 0.2158; }

}  // namespace appearance
