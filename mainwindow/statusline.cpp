// The summary line under the list: the whole text as the label's own, one
// fitted line on screen.
#include <wx/stattext.h>

#include "mainwindow.h"
#include "native.h"
#include "status_text.h"

void MainWindow::ShowStatus(const status_text::StatusLine& line) {
    m_StatusLine = line;
    // SetLabelText: the text is shown as it is, an "&" in it included
    // (SetLabel would take it for a mnemonic marker and drop it).
    m_StatusText->SetLabelText(line.Full());
    DrawStatus();
}

void MainWindow::DrawStatus() {
    // A few pixels to spare: the label is measured and drawn by the same
    // text engine, but a line that came out a pixel wider than the label
    // would wrap onto a second line, out of sight.
    constexpr int kSpare = 4;
    const int width = m_StatusText->GetClientSize().x - kSpare;
    wxStaticText* label = m_StatusText;
    native::DrawLabelText(
        label, status_text::FitStatusLine(m_StatusLine, width, [label](const wxString& text) {
            return label->GetTextExtent(text).x;
        }));
}

void MainWindow::OnStatusTextSize(wxSizeEvent& event) {
    event.Skip();
    DrawStatus();
}
