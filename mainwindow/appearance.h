// The window's fixed look: the border around its controls and the colour that
// marks the Start button and the ".." row.
#pragma once

#include <wx/colour.h>

#include "sizes.h"

namespace appearance {

// Pixels of border on each side of a bordered control or sizer.
constexpr int kBorder = 5;

// Dark red: the Start button's text and the ".." row of the list.
constexpr sizes::Rgb kAccent{128, 0, 0};

inline wxColour ToColour(sizes::Rgb rgb) { return wxColour(rgb.r, rgb.g, rgb.b); }

}  // namespace appearance
