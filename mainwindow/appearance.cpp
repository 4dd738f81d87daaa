#include "appearance.h"

#include <vector>

#include "contrast.h"
#include "native.h"

namespace appearance {

bool KeepsDesignColours(const wxColour& background) {
    static const bool highContrast = native::HighContrastTheme();
    return !highContrast && !contrast::IsDark(ToRgb(background));
}

wxColour Shown(sizes::Rgb colour, const wxColour& background) {
    // A listing asks for the same few colours row after row: each is made
    // once and every row shares it. A colour made anew is an allocation of
    // its own that the row it goes to keeps for as long as it is listed; a
    // copy of a made one is a reference to it.
    struct Known {
        sizes::Rgb colour, background;
        wxColour shown;
    };
    static std::vector<Known> known;
    const sizes::Rgb on = ToRgb(background);
    auto same = [](sizes::Rgb a, sizes::Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    for (const Known& k : known)
        if (same(k.colour, colour) && same(k.background, on)) return k.shown;
    // The shade itself is worked out once too.
    const sizes::Rgb shown =
        KeepsDesignColours(background) ? colour : contrast::Legible(colour, on);
    known.push_back({colour, on, ToColour(shown)});
    return known.back().shown;
}

}  // namespace appearance
