// The controls of the main window picked out by their place among their
// siblings, for the window's tests; and sizes and points printed readably in
// their failure messages.
#pragma once

#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/gdicmn.h>
#include <wx/hyperlink.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "window_fixture.h"

// Readable sizes and points in failure messages.
inline void PrintTo(const wxSize& s, std::ostream* os) { *os << s.x << "x" << s.y; }
inline void PrintTo(const wxPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

// The object as a T when it is one, else null. (wxDynamicCast would first
// static_cast the pointer, which the undefined-behaviour sanitizer rightly
// flags when the object is of another class.)
template <class T>
T* As(wxObject* object) {
    return object && object->IsKindOf(wxCLASSINFO(T)) ? static_cast<T*>(object) : nullptr;
}

inline std::vector<wxWindow*> Children(wxWindow* parent) {
    std::vector<wxWindow*> children;
    for (wxWindow* child : parent->GetChildren()) children.push_back(child);
    return children;
}

// The windows of the dialog, named, in the order in which they were created.
struct Controls {
    wxStaticText* pickerLabel = nullptr;
    wxDirPickerCtrl* picker = nullptr;
    wxCheckBox* hidden = nullptr;
    wxButton* start = nullptr;
    wxButton* quit = nullptr;
    wxListCtrl* list = nullptr;
    wxPanel* panel = nullptr;
    wxStaticText* summary = nullptr;
    wxStaticLine* rule = nullptr;
    wxHyperlinkCtrl* maker = nullptr;
    wxStaticText* versionLabel = nullptr;
    wxStaticText* versionNumber = nullptr;
    // Inside the legend panel.
    wxStaticText* note = nullptr;
    wxStaticLine* legendRuleTop = nullptr;
    wxStaticText* legendTitle = nullptr;
    std::vector<wxStaticText*> legend;
    wxStaticLine* legendRuleBottom = nullptr;
    wxStaticText* hint = nullptr;
};

// Picks the controls out of the window by position among their siblings.
// Returns false (after reporting) when the window hierarchy has another shape.
inline bool FindControls(MainWindow* window, Controls& c) {
    const std::vector<wxWindow*> top = Children(window);
    EXPECT_EQ(top.size(), 12u) << "direct children of the dialog";
    if (top.size() != 12) return false;
    c.pickerLabel = As<wxStaticText>(top[0]);
    c.picker = As<wxDirPickerCtrl>(top[1]);
    c.hidden = As<wxCheckBox>(top[2]);
    c.start = As<wxButton>(top[3]);
    c.quit = As<wxButton>(top[4]);
    c.list = As<wxListCtrl>(top[5]);
    c.panel = As<wxPanel>(top[6]);
    c.summary = As<wxStaticText>(top[7]);
    c.rule = As<wxStaticLine>(top[8]);
    c.maker = As<wxHyperlinkCtrl>(top[9]);
    c.versionLabel = As<wxStaticText>(top[10]);
    c.versionNumber = As<wxStaticText>(top[11]);
    if (!c.panel) {
        ADD_FAILURE() << "the seventh child of the dialog is not the legend panel";
        return false;
    }
    const std::vector<wxWindow*> inPanel = Children(c.panel);
    EXPECT_EQ(inPanel.size(), 14u) << "children of the legend panel";
    if (inPanel.size() != 14) return false;
    c.note = As<wxStaticText>(inPanel[0]);
    c.legendRuleTop = As<wxStaticLine>(inPanel[1]);
    c.legendTitle = As<wxStaticText>(inPanel[2]);
    for (size_t i = 3; i < 12; ++i) c.legend.push_back(As<wxStaticText>(inPanel[i]));
    c.legendRuleBottom = As<wxStaticLine>(inPanel[12]);
    c.hint = As<wxStaticText>(inPanel[13]);

    bool all = c.pickerLabel && c.picker && c.hidden && c.start && c.quit && c.list && c.summary &&
               c.rule && c.maker && c.versionLabel && c.versionNumber && c.note &&
               c.legendRuleTop && c.legendTitle && c.legendRuleBottom && c.hint;
    for (wxStaticText* t : c.legend) all = all && t;
    EXPECT_TRUE(all) << "a window of the dialog is not of the class expected at its place";
    return all;
}
