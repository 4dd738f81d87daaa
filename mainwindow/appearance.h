// The window's fixed look: the border around its controls, the colour that
// marks the Start button and the ".." row, and the shade each coloured text is
// drawn in on the theme the window runs under.
#pragma once

#include <wx/colour.h>

#include "sizes.h"

namespace appearance {

// Pixels of border on each side of a bordered control or sizer.
constexpr int kBorder = 5;

// Dark red: the Start button's text and the ".." row of the list.
constexpr sizes::Rgb kAccent{128, 0, 0};

inline wxColour ToColour(sizes::Rgb rgb) { return wxColour(rgb.r, rgb.g, rgb.b); }
inline sizes::Rgb ToRgb(const wxColour& colour) {
    return {colour.Red(), colour.Green(), colour.Blue()};
}

// Whether the design's colours are drawn as they are: on a light theme that
// is not a high-contrast one. Elsewhere (a dark theme, HighContrast and
// HighContrastInverse) the window takes the theme's own backgrounds and
// every coloured text is drawn in a shade of its colour that reaches
// contrast::kLeast on them.
bool KeepsDesignColours(const wxColour& background);

// The colour to draw `colour` in on `background`: the colour itself where
// the design's colours are kept, else its legible shade (contrast::Legible).
wxColour Shown(sizes::Rgb colour, const wxColour& background);

}  // namespace appearance
