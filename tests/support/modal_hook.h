// Modal boxes in tests.
//
// Include this header (instead of wx/testing.h) in a test that runs code which
// may show a message box. wxTEST_DIALOG then uses TestModalHook, which answers
// a box that no expectation claims instead of letting it show (a real box
// would block the test), and reports every mismatch as a test failure.
//
//   RecordedBox box;
//   wxTEST_DIALOG(window->DoSomething(), ExpectBox(box));
//   EXPECT_EQ(box.message, "...");
#pragma once

#include <gtest/gtest.h>

#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/string.h>

class TestModalHook;
#define wxTEST_DIALOG_HOOK_CLASS TestModalHook
#include <wx/testing.h>

class TestModalHook : public wxTestingModalHook {
public:
    TestModalHook(const char* file, int line, const char* func)
        : wxTestingModalHook(file, line, func), m_File(file), m_Line(line) {}

protected:
    int Enter(wxDialog* dialog) override {
        const int answer = wxTestingModalHook::Enter(dialog);
        // Unexpected: already reported; close it rather than show it.
        return answer == wxID_NONE ? wxID_CANCEL : answer;
    }

    void ReportFailure(const wxString& message) override {
        ADD_FAILURE_AT(m_File ? m_File : __FILE__, m_Line) << message.utf8_str().data();
    }

private:
    const char* m_File;
    int m_Line;
};

// What a message box showed.
struct RecordedBox {
    bool shown = false;
    wxString message;
    wxString caption;
    long style = 0;
};

// Expects one message box, records what it showed, and answers it with OK.
class ExpectBox : public wxExpectModalBase<wxMessageDialog, ExpectBox> {
public:
    explicit ExpectBox(RecordedBox& record) : m_Record(&record) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override {
        m_Record->shown = true;
        m_Record->message = dialog->GetMessage();
        m_Record->caption = dialog->GetTitle();
        m_Record->style = dialog->GetMessageDialogStyle();
        return wxID_OK;
    }

private:
    RecordedBox* m_Record;
};

// Runs `stmt` with every message box answered and reported as a failure, so
// that a box nobody expected cannot block the test.
#define NO_BOX(stmt)                                           \
    do {                                                       \
        TestModalHook noBoxHook(__FILE__, __LINE__, __func__); \
        stmt;                                                  \
    } while (0)
