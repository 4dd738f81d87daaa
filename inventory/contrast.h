// How legible a coloured text is on what it is drawn on, measured as the web's
// accessibility guidelines (WCAG 2) measure it, and the shade of a colour that
// is legible on a given background while it keeps its hue.
#pragma once

#include "sizes.h"

namespace contrast {

// The least contrast a coloured text is given wherever the program chooses
// its shade (the guidelines' level AA for body text).
constexpr double kLeast = 4.5;

// The relative luminance of a colour: its sRGB channels linearised and
// weighed, 0 for black to 1 for white.
double Luminance(sizes::Rgb colour);

// The contrast of two colours, from 1 (the same luminance) to 21 (black and
// white): (L1 + 0.05) / (L2 + 0.05), the lighter one's luminance above.
double Ratio(sizes::Rgb a, sizes::Rgb b);

// Whether text drawn on `background` has to be lighter than it: the
// background is darker than mid grey (128, 128, 128).
bool IsDark(sizes::Rgb background);

// `colour` in the shade that makes it legible on `background`, reaching
// `least`, with the colour's hue and saturation (HSL) kept and only its
// lightness changed:
// - on a light background a colour that reaches `least` is returned as it
//   is; one that does not is darkened just enough;
// - on a dark background every colour is made lighter. The lightnesses of a
//   palette meant for a light background are mirrored into the range that is
//   legible on this one and lighter than the palette (from the least legible
//   lightness, at least the palette's lightest, up to a pale tint),
//   so that the colours stay as distinct from each other as they were, and
//   the one that stood out most (the darkest) still stands out most.
// Where no lightness reaches `least` (a mid-grey background), the most
// legible one is returned.
sizes::Rgb Legible(sizes::Rgb colour, sizes::Rgb background, double least = kLeast);

}  // namespace contrast
