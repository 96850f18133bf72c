#include "session_info_wnd.h"

#include <wx/caret.h>
#include <wx/datetime.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdarg>
#include <string>
#include <utility>

#include "bitmap_buttons.h"
#include "program_folder.h"

wxDEFINE_EVENT(wxEVT_SESSION_INFO_LINE, wxCommandEvent);

namespace {

wxSessionInfoWnd* g_pSessionInfoWnd = nullptr;

// The format is checked at the callers, whose own format attribute names it.
wxString FormatUtf8V(const char* format, va_list args) HX_PRINTF_FORMAT(1, 0);
wxString FormatUtf8V(const char* format, va_list args) {
    if (!format) return wxString();
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return wxString();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    return wxString::FromUTF8(text.data(), text.size());
}

}  // namespace

wxSessionInfoWnd* GetSessionInfoWnd() { return g_pSessionInfoWnd; }

bool& wxSessionInfoWnd::EchoToLogFile() {
    static bool s_bEcho = true;
    return s_bEcho;
}

wxSessionInfoWnd::wxSessionInfoWnd(wxWindow* parent, wxEvtHandler* listener) {
    m_AttendanceMenu.Append(ID_SESSION_EXPORT, _("Export Attendance Table..."));
    const bool created = Create(parent, listener);
    wxASSERT_MSG(created, "Create(parent, Listener)");
    (void)created;
}

wxSessionInfoWnd::~wxSessionInfoWnd() {
    if (m_pAttendance)
        m_pAttendance->Unbind(wxEVT_CONTEXT_MENU, &wxSessionInfoWnd::OnAttendanceMenu, this);
    if (g_pSessionInfoWnd == this) g_pSessionInfoWnd = nullptr;
    m_pListener = nullptr;
}

bool wxSessionInfoWnd::Create(wxWindow* parent, wxEvtHandler* listener) {
    if (!wxFlyWindow::Create(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxFRAME_TOOL_WINDOW | wxSTAY_ON_TOP, "wxSessionInfoWnd")) {
        wxFAIL_MSG(
            "wxFlyWindow::Create(NULL, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, "
            "wxFRAME_TOOL_WINDOW | wxSTAY_ON_TOP, \"wxSessionInfoWnd\")");
        return false;
    }
    g_pSessionInfoWnd = this;
    m_pOwner = parent;
    m_pListener = listener;
    BuildControls();
    Bind(wxEVT_BUTTON, &wxSessionInfoWnd::OnClose, this, ID_SESSION_CLOSE);
    m_pAttendance->Bind(wxEVT_CONTEXT_MENU, &wxSessionInfoWnd::OnAttendanceMenu, this);
    Bind(wxEVT_MENU, &wxSessionInfoWnd::OnExport, this, ID_SESSION_EXPORT);
    return true;
}

void wxSessionInfoWnd::BuildControls() {
    m_pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxBORDER_NONE | wxTAB_TRAVERSAL);
    m_pSizer = new wxBoxSizer(wxVERTICAL);
    m_pTitleSizer = new wxBoxSizer(wxHORIZONTAL);
    m_pTitle = new wxStaticText(m_pPanel, wxID_ANY, _("Session"), wxDefaultPosition, wxDefaultSize,
                                wxST_NO_AUTORESIZE | wxALIGN_CENTRE_HORIZONTAL);
    m_pTitleSizer->Add(m_pTitle, 1, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxLEFT, 2);

    wxBitmap strip;
    const wxString file = GetConferenceImageFolder() + "button/close.png";
    if (wxFileName::FileExists(file)) strip.LoadFile(file, wxBITMAP_TYPE_PNG);
    const wxSize buttonSize =
        strip.IsOk() ? wxSize(strip.GetWidth() / 4, strip.GetHeight()) : wxSize(16, 16);
    m_pClose =
        new wxBitmapButtonEx(m_pPanel, ID_SESSION_CLOSE, strip, wxDefaultPosition, buttonSize,
                             kImageButtonStyle, wxDefaultValidator, "wxBitmapButtonEx");
    m_pClose->SetToolTip(_("Close Window"));
    m_pTitleSizer->Add(m_pClose, 0, wxTOP | wxBOTTOM | wxRIGHT, 2);
    m_pSizer->Add(m_pTitleSizer, 0, wxEXPAND);

    m_pNotebook = new wxNotebook(m_pPanel, wxID_ANY);
    m_pNotebook->SetMinSize(wxSize(350, 225));
    m_pEvents = new wxRichTextCtrl(m_pNotebook, ID_SESSION_EVENTS, wxEmptyString, wxDefaultPosition,
                                   wxDefaultSize, wxBORDER_NONE | wxTE_MULTILINE | wxTE_READONLY);
    // A read-only log: no text caret, also after the control takes the focus.
    auto hideCaret = [this] {
        if (m_pEvents && m_pEvents->GetCaret() && m_pEvents->GetCaret()->IsVisible())
            m_pEvents->GetCaret()->Hide();
    };
    hideCaret();
    m_pEvents->Bind(wxEVT_SET_FOCUS, [this, hideCaret](wxFocusEvent& event) {
        event.Skip();
        CallAfter(hideCaret);
    });
    m_pEvents->Bind(wxEVT_PAINT, [hideCaret](wxPaintEvent& event) {
        event.Skip();
        hideCaret();
    });
    m_pNotebook->AddPage(m_pEvents, _("Events"), true);

    m_pAttendance =
        new wxListCtrl(m_pNotebook, ID_SESSION_ATTENDANCE, wxDefaultPosition, wxDefaultSize,
                       wxBORDER_NONE | wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_VRULES);
    m_pAttendance->InsertColumn(0, wxEmptyString, wxLIST_FORMAT_LEFT, 0);
    m_pAttendance->InsertColumn(1, _("User"), wxLIST_FORMAT_CENTRE, wxLIST_AUTOSIZE_USEHEADER);
    m_pAttendance->InsertColumn(2, _("Event"), wxLIST_FORMAT_CENTRE, wxLIST_AUTOSIZE_USEHEADER);
    m_pAttendance->InsertColumn(3, _("Time"), wxLIST_FORMAT_CENTRE, wxLIST_AUTOSIZE_USEHEADER);
    m_pNotebook->AddPage(m_pAttendance, _("Attendance"));

    m_pRoom = new wxListCtrl(m_pNotebook, ID_SESSION_ROOM, wxDefaultPosition, wxDefaultSize,
                             wxBORDER_NONE | wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_NO_HEADER);
    m_pRoom->InsertColumn(0, wxEmptyString, wxLIST_FORMAT_LEFT, 0);
    m_pRoom->InsertColumn(1, _("Field"), wxLIST_FORMAT_RIGHT, kRoomFieldWidth);
    m_pRoom->InsertColumn(2, _("Value"), wxLIST_FORMAT_LEFT, kRoomValueWidth);
    m_pNotebook->AddPage(m_pRoom, _("Room"));

    m_pSizer->Add(m_pNotebook, 1, wxEXPAND);
    m_pPanel->SetSizer(m_pSizer);
    m_pSizer->Fit(m_pPanel);
    m_pSizer->Fit(this);
}

void wxSessionInfoWnd::OnClose(wxCommandEvent& event) {
    if (event.GetId() == ID_SESSION_CLOSE) Dismiss();
    event.Skip();
}

void wxSessionInfoWnd::OnAttendanceMenu(wxContextMenuEvent&) { PopupMenu(&m_AttendanceMenu); }

void wxSessionInfoWnd::ShowEventsPage() {
    if (m_pNotebook) m_pNotebook->SetSelection(0);
}
void wxSessionInfoWnd::ShowAttendancePage() {
    if (m_pNotebook) m_pNotebook->SetSelection(1);
}
void wxSessionInfoWnd::ShowRoomPage() {
    if (m_pNotebook) m_pNotebook->SetSelection(2);
}

wxColour wxSessionInfoWnd::ColourOf(int type) {
    switch (type) {
        case 1:
            return wxColour(0, 128, 0);
        case 2:
            return wxColour(128, 128, 0);
        case 3:
        case 4:
            return wxColour(255, 0, 0);
        default:
            return wxNullColour;
    }
}

wxString wxSessionInfoWnd::PrefixOf(int type) {
    switch (type) {
        case 2:
            return _("Warning: ");
        case 3:
        case 4:
            return _("Error: ");
        default:
            return wxString();
    }
}

void wxSessionInfoWnd::AddLine(const wxString& text, int type) {
    const wxString line = PrefixOf(type) + text;
    if (type == 4 && EchoToLogFile()) HxLogWriteText(kHxLogFailure, "flywindow", 451, line);
    AppendLine(line, ColourOf(type));
    if (m_pListener) {
        wxCommandEvent event(wxEVT_SESSION_INFO_LINE, 0);
        event.SetEventObject(this);
        event.SetString(text);
        event.SetInt(type);
        m_pListener->ProcessEvent(event);
    }
}

void wxSessionInfoWnd::AppendLine(const wxString& text, const wxColour& colour) {
    if (text.empty() || !m_pEvents) return;
    const wxString stamp = "[" + wxDateTime::Now().Format("%X") + "] ";
    const long start = m_pEvents->GetLastPosition();
    m_pEvents->SetInsertionPointEnd();
    m_pEvents->WriteText(stamp + text + "\n");
    const long stampEnd = start + static_cast<long>(stamp.length());
    wxRichTextAttr blue;
    blue.SetTextColour(*wxBLUE);
    m_pEvents->SetStyle(start, stampEnd, blue);
    if (colour.IsOk()) {
        wxRichTextAttr rest;
        rest.SetTextColour(colour);
        m_pEvents->SetStyle(stampEnd, m_pEvents->GetLastPosition(), rest);
    }
    m_pEvents->ScrollIntoView(m_pEvents->GetLastPosition(), WXK_DOWN);
}

void wxSessionInfoWnd::AddAttendance(const wxString& user, const wxString& event) {
    const long row = m_pAttendance->InsertItem(m_pAttendance->GetItemCount(), wxEmptyString);
    m_pAttendance->SetItem(row, 1, user);
    m_pAttendance->SetItem(row, 2, event);
    m_pAttendance->SetItem(row, 3, wxDateTime::Now().Format("%X"));
    // The columns follow their contents, never narrower than their headings.
    for (int column = 1; column <= 3; ++column) {
        m_pAttendance->SetColumnWidth(column, wxLIST_AUTOSIZE);
        const int content = m_pAttendance->GetColumnWidth(column);
        m_pAttendance->SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
        if (m_pAttendance->GetColumnWidth(column) < content)
            m_pAttendance->SetColumnWidth(column, content);
    }
}

void wxSessionInfoWnd::AddRoomRow(const wxString& field, const wxString& value) {
    const long row = m_pRoom->InsertItem(m_pRoom->GetItemCount(), wxEmptyString);
    m_pRoom->SetItem(row, 1, field);
    m_pRoom->SetItem(row, 2, value);
    FitRoomPage();
}

void wxSessionInfoWnd::SetRoomValue(const wxString& field, const wxString& value) {
    for (int row = 0; row < m_pRoom->GetItemCount(); ++row) {
        if (m_pRoom->GetItemText(row, 1).CmpNoCase(field) == 0) {
            m_pRoom->SetItem(row, 2, value);
            FitRoomPage();
            return;
        }
    }
}

void wxSessionInfoWnd::FitRoomPage() {
    // Each column as wide as its widest text, never narrower than it began.
    int columns = 0;
    for (const auto& [column, least] :
         {std::pair<int, int>{1, kRoomFieldWidth}, {2, kRoomValueWidth}}) {
        m_pRoom->SetColumnWidth(column, wxLIST_AUTOSIZE);
        const int width = std::max(least, m_pRoom->GetColumnWidth(column));
        m_pRoom->SetColumnWidth(column, width);
        columns += width;
    }
    // The page shows every row whole: the window grows to the columns and
    // rows, and a shown window keeps its bottom right corner where it was.
    const int rows = m_pRoom->GetItemCount();
    wxRect line;
    const int lineHeight = rows > 0 && m_pRoom->GetItemRect(0, line) ? line.height : 0;
    const wxSize client = m_pRoom->GetClientSize();
    const wxSize grow(std::max(0, columns + kRoomMargin - client.x),
                      std::max(0, rows * lineHeight + kRoomMargin - client.y));
    if (grow.x == 0 && grow.y == 0) return;
    const wxRect before = GetRect();
    m_pNotebook->SetMinSize(m_pNotebook->GetSize() + grow);
    m_pSizer->Fit(m_pPanel);
    m_pSizer->Fit(this);
    if (!IsShown()) return;
    const wxSize now = GetSize();
    Move(before.GetRight() + 1 - now.x, before.GetBottom() + 1 - now.y);
}

wxString wxSessionInfoWnd::CsvField(const wxString& field) {
    if (field.find_first_of(",\"\r\n") == wxString::npos) return field;
    wxString quoted = field;
    quoted.Replace("\"", "\"\"");
    return "\"" + quoted + "\"";
}

wxString wxSessionInfoWnd::CsvUserField(const wxString& user) {
    if (!user.empty() && wxString("=+-@\t\r").find(user[0]) != wxString::npos)
        return CsvField("'" + user);
    return CsvField(user);
}

bool wxSessionInfoWnd::ExportSignInTable(const wxString& path) {
    wxCHECK_MSG(!path.empty(), false, "!file.IsEmpty()");
    const wxFileName name(path);
    const wxString folder = name.GetPath();
    if (!folder.empty() && !wxFileName::DirExists(folder)) {
        const bool bRet = wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL);
        wxCHECK_MSG(bRet, false, "bRet");
    }
    wxFFile file;
    {
        wxLogNull quiet;  // the failure is told in the log window below
        file.Open(path, "wb");
    }
    if (!file.IsOpened()) {
        SessionInfoError(
            "%s",
            static_cast<const char*>(
                wxString::Format(_("Cannot write the attendance table to %s"), path).utf8_str()));
        return false;
    }
    bool written = file.Write(wxString("User,Event,Time\r\n"), wxConvUTF8);
    for (int row = 0; row < m_pAttendance->GetItemCount(); ++row) {
        const wxString line = CsvUserField(m_pAttendance->GetItemText(row, 1)) + "," +
                              CsvField(m_pAttendance->GetItemText(row, 2)) + "," +
                              CsvField(m_pAttendance->GetItemText(row, 3)) + "\r\n";
        written = file.Write(line, wxConvUTF8) && written;
    }
    written = file.Flush() && written;
    written = file.Close() && written;
    return written;
}

void wxSessionInfoWnd::OnExport(wxCommandEvent&) {
    const wxString path = wxFileSelector(
        _("Export as..."), wxEmptyString, wxEmptyString, wxEmptyString, "csv file(*.csv)|*.csv||",
        wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_CHANGE_DIR | wxFD_PREVIEW, this);
    if (!path.empty()) ExportSignInTable(path);
}

bool SessionInfoAddLine(const wxString& text, int type) {
    wxSessionInfoWnd* window = GetSessionInfoWnd();
    if (!window) return false;
    window->AddLine(text, type);
    return true;
}

int SessionInfoWarn(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const wxString text = FormatUtf8V(format, args);
    va_end(args);
    SessionInfoAddLine(text, 2);
    return static_cast<int>(text.length());
}

int SessionInfoError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const wxString text = FormatUtf8V(format, args);
    va_end(args);
    SessionInfoAddLine(text, 3);
    return static_cast<int>(text.length());
}
