#pragma once
// The conference's log window: timestamped, coloured event lines written from
// everywhere in the client, the attendance list with its CSV export, and the
// room's facts.

#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "flywindow.h"
#include "session_log.h"
#include "log_engine.h"

class wxBitmapButtonEx;

// Each line also goes to the listener: string = the text without prefix,
// integer = the line's type.
wxDECLARE_EVENT(wxEVT_SESSION_INFO_LINE, wxCommandEvent);

enum {
    ID_SESSION_CLOSE = 17100,
    ID_SESSION_EVENTS = 17110,
    ID_SESSION_ATTENDANCE = 17111,
    ID_SESSION_ROOM = 17112,
    ID_SESSION_EXPORT = 17210,
};

// Line types: 1 note (dark green), 2 warning (olive), 3 error (red), 4 error
// also written to the log file; any other in the default colour.
class wxSessionInfoWnd : public wxFlyWindow {
public:
    wxSessionInfoWnd(wxWindow* parent, wxEvtHandler* listener);
    ~wxSessionInfoWnd() override;

    bool Create(wxWindow* parent, wxEvtHandler* listener);

    void ShowEventsPage();
    void ShowAttendancePage();
    void ShowRoomPage();

    void AddLine(const wxString& text, int type);
    void AppendLine(const wxString& text, const wxColour& colour);
    void AddAttendance(const wxString& user, const wxString& event);
    void AddRoomRow(const wxString& field, const wxString& value);
    void SetRoomValue(const wxString& field, const wxString& value);
    // Writes the attendance list as CSV (RFC 4180, UTF-8). False when the
    // folder or the file cannot be made.
    bool ExportSignInTable(const wxString& path);

    [[nodiscard]] wxRichTextCtrl* GetEventsLog() const { return m_pEvents; }
    [[nodiscard]] wxListCtrl* GetAttendanceList() const { return m_pAttendance; }
    [[nodiscard]] wxListCtrl* GetRoomList() const { return m_pRoom; }
    [[nodiscard]] wxNotebook* GetNotebook() const { return m_pNotebook; }
    [[nodiscard]] wxWindow* GetOwner() const { return m_pOwner; }

    // The colour and prefix of a line type.
    static wxColour ColourOf(int type);
    static wxString PrefixOf(int type);
    // One CSV field: quoted when it holds a comma, quote, CR or LF.
    static wxString CsvField(const wxString& field);
    // A user name for a spreadsheet: a leading "=", "+", "-", "@", TAB or CR
    // gets a "'" before it, so the cell is never run as a formula.
    static wxString CsvUserField(const wxString& user);

    // Whether type 4 lines are also written to the log file (on at start).
    static bool& EchoToLogFile();

private:
    // The Room page's columns at the start, and what the page keeps free
    // around its rows.
    static constexpr int kRoomFieldWidth = 120;
    static constexpr int kRoomValueWidth = 150;
    static constexpr int kRoomMargin = 4;

    void BuildControls();
    // The Room page's columns and the window widened and heightened to show
    // every row's text whole.
    void FitRoomPage();
    void OnClose(wxCommandEvent& event);
    void OnAttendanceMenu(wxContextMenuEvent& event);
    void OnExport(wxCommandEvent& event);

    wxPanel* m_pPanel = nullptr;
    wxBoxSizer* m_pSizer = nullptr;
    wxBoxSizer* m_pTitleSizer = nullptr;
    wxStaticText* m_pTitle = nullptr;
    wxBitmapButtonEx* m_pClose = nullptr;
    wxNotebook* m_pNotebook = nullptr;
    wxRichTextCtrl* m_pEvents = nullptr;
    wxListCtrl* m_pAttendance = nullptr;
    wxListCtrl* m_pRoom = nullptr;
    wxMenu m_AttendanceMenu;
    wxWindow* m_pOwner = nullptr;
    wxEvtHandler* m_pListener = nullptr;
};

// The process's session log window, or null while there is none.
wxSessionInfoWnd* GetSessionInfoWnd();
