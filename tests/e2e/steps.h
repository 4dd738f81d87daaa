// The walks' step lists, built from named groups of steps, each the steps a
// user takes for one thing (enter a folder, go down and back, look at a
// file's details, ...).
#pragma once

#include <X11/Xlib.h>

#include <string>

#include "step_driver.h"
#include "walk_plan.h"

namespace e2e {

// Every step of `plan`'s walk, from the window's opening to the click on
// Quit, added to `driver`. `display` is the driver's own connection, for the
// steps that look at the screen or send plain XTEST input.
void AddSteps(Driver& driver, const Plan& plan, Display* display);

// The Browse walks' steps after the window opened, ending with Quit.
void AddBrowseSteps(Driver& driver, const Plan& plan, Display* display);

// A click into the picker's text field, then Ctrl+A and the path `root`,
// typed key by key or pasted; the picker must take it without listing.
void AddEnterFolder(Driver& driver, const std::string& root, bool typing);

// A click on Quit, which ends the window's modal run.
Step QuitStep();

}  // namespace e2e
