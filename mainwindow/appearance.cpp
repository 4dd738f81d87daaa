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
    if (KeepsDesignColours(background)) return ToColour(colour);
    // A listing asks for the same few shades row after row; each is worked
    // out once.
    struct Known {
        sizes::Rgb colour, background, shown;
    };
    static std::vector<Known> known;
    const sizes::Rgb on = ToRgb(background);
    auto same = [](sizes::Rgb a, sizes::Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    for (const Known& k : known)
        if (same(k.colour, colour) && same(k.background, on)) return ToColour(k.shown);
    known.push_back({colour, on, contrast::Legible(colour, on)});
    return ToColour(known.back().shown);
}

}  // namespace appearance
