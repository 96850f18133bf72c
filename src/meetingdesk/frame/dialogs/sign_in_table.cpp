/*
 * Fetches a meeting's sign-in report over HTTP, shows it as a sortable list with running times and
 * exports it as a spreadsheet. StartFetch prepares the address and starts a worker; Entry makes
 * the request and queues an ID_FETCHED event; FetchFinished, back on the GUI thread, merges the
 * reply into the rows and refills the list. The address, reply and result flag are shared with the
 * worker without a lock, so the order of starting, posting and waiting protects them. Between
 * fetches a timer adds a second to those present, and MarkPresent records who is in the meeting.
 */
#include "frame/dialogs/sign_in_table.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/link.h>
#include <wx/sizer.h>
#include <wx/xml/xml.h>
#include <wx/mstream.h>
#include <wx/sstream.h>

#include <sys/stat.h>

#include <algorithm>
#include <cinttypes>
#include <cstdlib>

#include "logic/core/conf_config.h"
#include "frame/dialogs/xls_writer.h"
#include "popups/fly_message_box.h"
#include "net/http/http_curl.h"
#include "logic/user_collection.h"
#include "popups/log_engine.h"
#include "popups/program_folder.h"
#include "v7_common/profile_dir.h"

namespace {

constexpr const char* kSource = "sign_in_table.cpp";
// A report larger than this is not read.
constexpr uint64_t kMaxReplyBytes = uint64_t{16} << 20;

// The leading unsigned decimal number of an attribute; 0 when none. Digits
// past what 64 bits hold stop the number there.
uint64_t LeadingNumber(const wxString& text) {
    // "12ab" gives 12, while "-5" and an empty text give 0, because a sign is not a digit.
    uint64_t value = 0;
    for (wxUniChar c : text) {
        if (c < '0' || c > '9') break;
        const uint64_t digit = static_cast<uint64_t>(c.GetValue() - '0');
        // Tested before multiplying, so the sum cannot wrap. With value 1844674407370955161 a
        // digit 5 still fits and gives the largest 64-bit number; a digit 6 ends the loop and
        // leaves value as it was.
        if (value > (UINT64_MAX - digit) / 10) break;
        value = value * 10 + digit;
    }
    return value;
}

// The panel's texts are the code's Chinese ones, looked up in the program's
// catalogue like every other window's.
wxString Translated(const char* utf8) { return wxGetTranslation(wxString::FromUTF8(utf8)); }

// UTF-8 whatever the locale; the explicit length keeps zeros inside the text.
std::string Narrow(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

}  // namespace

// ---- Settings ------------------------------------------------------------------------------

SignInSettings ReadSignInSettings() {
    wxString path = meetingdesk::ConfigHolder::Instance()->GetVersion().GetFilePath();
    // The program folder's file is used when the configuration names no path.
    if (path.empty()) path = GetProgramFolder() + wxT("/config/version.ini");
    SignInSettings settings;
    // Without the file the settings stay at their defaults; StartFetch treats an empty server name
    // as a failed fetch.
    if (!wxFileName::FileExists(path)) return settings;
    // Opened as the global file with no local one beside it, so no per-user file can override its
    // entries.
    wxFileConfig file(wxEmptyString, wxEmptyString, wxEmptyString, path, wxCONFIG_USE_GLOBAL_FILE);
    settings.server = file.Read(wxT("/report/Server"), wxEmptyString);
    settings.testServer = file.Read(wxT("/report/TestServer"), wxEmptyString);
    // A missing entry reads as 0, and only exactly 1 chooses the test server.
    settings.useTestServer = file.Read(wxT("/report/UseTestServer"), 0L) == 1;
    return settings;
}

// ---- The rows ------------------------------------------------------------------------------

bool SignInRows::Parse(const std::string& utf8Reply, std::string& error) {
    // Merges a report into the rows: known names are updated, new ones appended, and names the
    // report leaves out stay. A text that cannot be parsed returns false before any row is
    // touched.
    wxXmlDocument document;
    wxMemoryInputStream input(utf8Reply.data(), utf8Reply.size());
    {
        // Keeps the XML parser's own messages from reaching the user; the caller reports the
        // error. It ends with this block.
        wxLogNull quiet;
        if (utf8Reply.empty() || !document.Load(input, wxT("UTF-8")) ||
            document.GetRoot() == nullptr) {
            error = "not an XML document";
            return false;
        }
    }
    for (wxXmlNode* detail = document.GetRoot()->GetChildren(); detail;
         detail = detail->GetNext()) {
        // Skips what lies between the elements, such as whitespace text nodes, and elements of
        // another name.
        if (detail->GetType() != wxXML_ELEMENT_NODE || detail->GetName() != wxT("detail")) continue;
        for (wxXmlNode* entry = detail->GetChildren(); entry; entry = entry->GetNext()) {
            if (entry->GetType() != wxXML_ELEMENT_NODE) continue;
            const wxString name = entry->GetAttribute(wxT("name"), wxEmptyString);
            const uint64_t num = LeadingNumber(entry->GetAttribute(wxT("num"), wxEmptyString));
            const uint64_t time = LeadingNumber(entry->GetAttribute(wxT("time"), wxEmptyString));
            const uint64_t seconds =
                LeadingNumber(entry->GetAttribute(wxT("seconds"), wxEmptyString));
            // The name is the key, so if a report lists someone twice the later entry's values
            // win.
            SignInRow* row = Find(name);
            if (row == nullptr) {
                // Skips only this new name: entries further on may still update rows that exist.
                if (m_rows.size() >= kMaxRows) continue;
                // Each row is allocated on its own so that its address stays fixed; the pointers
                // in m_byName must survive the growth and sorting of m_rows.
                auto added = std::make_unique<SignInRow>();
                added->Name = name;
                // Good only until the rows are sorted; FillList numbers them again.
                added->Index = static_cast<int>(m_rows.size());
                row = added.get();
                m_byName[name] = row;
                m_rows.push_back(std::move(added));
            }
            // A value negative as a signed number counts as none.
            row->TimeInMeeting =
                static_cast<int64_t>(seconds) < 0 ? 0 : static_cast<int64_t>(seconds);
            // Limited before the cast, which would otherwise turn a huge count into an arbitrary
            // int.
            row->Count = static_cast<int>(std::min<uint64_t>(num, INT32_MAX));
            // The report gives milliseconds and the row keeps whole seconds: 5999 becomes 5.
            row->JoinTime = static_cast<int64_t>(std::min<uint64_t>(time / 1000, INT64_MAX));
        }
    }
    return true;
}

// Order 1 is ascending, 2 descending and 0 leaves the rows as they are, as does a column outside 0
// to 3. Only the pointers move, so the name lookup stays valid, but each row's Index is out of
// date until FillList runs.
void SignInRows::Sort(int column, int order) {
    if (order == 0 || column < 0 || column > 3) return;
    auto key = [column](const SignInRow& a, const SignInRow& b) {
        switch (column) {
            case 0:
                return a.Name.compare(b.Name) < 0;
            case 1:
                return a.Count < b.Count;
            case 2:
                return a.JoinTime < b.JoinTime;
            default:
                return a.TimeInMeeting < b.TimeInMeeting;
        }
    };
    // Descending swaps the arguments instead of negating the result: a negated "less" would call
    // equal rows less than each other, which a sort must not be given. Being stable, it keeps
    // equal rows in their previous order both ways.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const auto& a, const auto& b) {
        return order == 2 ? key(*b, *a) : key(*a, *b);
    });
}

void SignInRows::ClickColumn(int column) {
    // Clicking the same column repeatedly gives 1, 2, 1 and so on; another column starts again at
    // 1.
    m_nSortOrder = column == m_nSortColumn && m_nSortOrder == 1 ? 2 : 1;
    m_nSortColumn = column;
    Sort(m_nSortColumn, m_nSortOrder);
}

// The pointer belongs to m_rows and must not be deleted by the caller; null means the name has no
// row.
SignInRow* SignInRows::Find(const wxString& name) {
    auto found = m_byName.find(name);
    return found == m_byName.end() ? nullptr : found->second;
}

// Counts one second per call, so it relies on being called once a second.
void SignInRows::Tick() {
    for (auto& row : m_rows)
        if (row->InMeeting) ++row->TimeInMeeting;
}

// 3725 seconds give 01:02:05. Hours are not wrapped into days, so 360000 seconds give 100:00:00,
// and a negative span shows as zero.
wxString SignInRows::FormatSpan(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    return wxString::Format(wxT("%02") wxT(PRId64) wxT(":%02d:%02d"), seconds / 3600,
                            static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
}

// The four texts stand in the order of Titles and of the column numbers in Sort. Both the list and
// the export use them, so they show the same values.
std::vector<wxString> SignInRows::Format(const SignInRow& row) {
    // The toolkit keeps a time in milliseconds: a report's absurd time would
    // overflow it. Times past the last second of the year 9999 show as that.
    constexpr int64_t kLatestShownTime = 253402300799;
    wxString joined = Translated("未入会");
    // The count decides, not the time: a row with no entries shows the "not joined" text whatever
    // its JoinTime holds.
    if (row.Count != 0) {
        const int64_t shown = std::clamp<int64_t>(row.JoinTime, 0, kLatestShownTime);
        joined = wxDateTime(static_cast<time_t>(shown))
                     .Format(wxT("%Y_%m_%d %H:%M:%S"), wxDateTime::Local);
    }
    return {row.Name, wxString::Format(wxT("%d"), row.Count), joined,
            FormatSpan(row.TimeInMeeting)};
}

std::vector<wxString> SignInRows::Titles() {
    return {Translated("用户名"), Translated("进会次数"), Translated("进会时间"),
            Translated("在会时间")};
}

bool SignInRows::ExportXls(const std::string& path, std::string& error) const {
    // Texts are converted here, explicitly: the export never touches the
    // process's locale, which the number formats of the settings files rely on.
    XlsWorkbook workbook(3);
    const std::vector<wxString> titles = Titles();
    for (size_t column = 0; column < titles.size(); ++column)
        workbook.SetText(0, 0, static_cast<int>(column), XlsText(Narrow(titles[column])));
    int line = 1;
    for (const auto& row : m_rows) {
        // Rows beyond the sheet's limit are left out and the file is still saved. The title line
        // counts towards that limit.
        if (line >= XlsWorkbook::kMaxRows) break;
        const std::vector<wxString> texts = Format(*row);
        for (size_t column = 0; column < texts.size(); ++column)
            workbook.SetText(0, line, static_cast<int>(column), XlsText(Narrow(texts[column])));
        ++line;
    }
    return workbook.Save(path, error);
}

// The whole pattern goes through the catalogue, so a translation has to keep the date codes.
wxString SignInExportName(const wxDateTime& now) {
    return now.Format(Translated("%Y_%m_%d_会议签到表.xls"));
}

// ---- The panel -----------------------------------------------------------------------------

std::atomic<bool> HxSignInTable::ms_bTestDriver{false};

wxIMPLEMENT_DYNAMIC_CLASS(HxSignInTable, wxPanel);
wxFORCE_LINK_THIS_MODULE(sign_in_table);

// The worker uses this object's members, so it must have ended before they are destroyed.
HxSignInTable::~HxSignInTable() {
    m_timer.Stop();
    StopWorker();
}

void HxSignInTable::StopWorker() {
    // Set before waiting: the request's abort check reads it, and without it the wait could last
    // until the request ended or timed out. A worker that finds it set after its request posts no
    // event.
    m_bStop = true;
    wxThread* thread = GetThread();
    if (thread != nullptr && thread->IsRunning())
        thread->Wait();
    else if (thread != nullptr && thread->IsAlive())
        thread->Wait();
}

bool HxSignInTable::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style, const wxString& name) {
    if (!wxPanel::Create(parent, id, pos, size, style, name)) {
        wxFAIL_MSG("wxPanel::Create(parent, id, pos, size, style, name)");
        return false;
    }
    // Must come before the Bind below, since setting the owner also gives the timer the id that
    // GetId returns.
    m_timer.SetOwner(this);
    auto* box = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_pUpdate = new wxButton(this, ID_UPDATE, Translated("更新"));
    m_pExport = new wxButton(this, ID_EXPORT, Translated("导出到excel表格"));
    row->Add(m_pUpdate, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    row->Add(m_pExport, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    box->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 2);
    m_pList = new wxListCtrl(this, ID_LIST, wxDefaultPosition, wxDefaultSize,
                             wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_NONE);
    const std::vector<wxString> titles = SignInRows::Titles();
    for (size_t i = 0; i < titles.size(); ++i)
        m_pList->InsertColumn(static_cast<long>(i), titles[i], wxLIST_FORMAT_LEFT,
                              wxLIST_AUTOSIZE_USEHEADER);
    box->Add(m_pList, 1, wxEXPAND);
    SetSizerAndFit(box);
    Bind(wxEVT_BUTTON, &HxSignInTable::OnButton, this, ID_UPDATE, 4);
    Bind(wxEVT_LIST_COL_CLICK, &HxSignInTable::OnColumnClick, this, ID_LIST);
    Bind(wxEVT_TIMER, &HxSignInTable::OnTimer, this, m_timer.GetId());
    return true;
}

// Not every event here is a click: ID_FETCHED is queued by the worker when it is done, and
// ID_UPDATE may come from RequestRefresh. All run on the GUI thread, so the handlers may touch the
// controls.
void HxSignInTable::OnButton(wxCommandEvent& event) {
    switch (event.GetId()) {
        case ID_UPDATE:
            StartFetch();
            break;
        case ID_FETCHED:
            FetchFinished();
            break;
        case ID_EXPORT: {
            wxFileDialog dialog(
                this, wxEmptyString, wxString::FromUTF8(GetPellinord7ProfileDir().c_str()),
                SignInExportName(wxDateTime::Now()), Translated("excel 文件(*.xls)|*.xls"),
                wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                wxT("filedlg"));
            if (dialog.ShowModal() == wxID_OK) ExportXls(dialog.GetPath());
            break;
        }
        default:
            break;
    }
    // The parent sees every click as well.
    event.Skip();
}

void HxSignInTable::StartFetch() {
    // Times stand still during the fetch; FetchFinished starts the timer again whether the fetch
    // succeeded or not.
    m_timer.Stop();
    m_pUpdate->Disable();
    m_pExport->Disable();
    m_pUpdate->SetLabel(Translated("更新中，请稍等"));
    // The previous worker has posted its end already: the button was disabled
    // until then. Waiting for it here releases its thread.
    StopWorker();
    // Cleared only once the old worker has ended, or that worker could miss its stop request.
    m_bStop = false;
    const SignInSettings settings = ReadSignInSettings();
    ms_bTestDriver = settings.useTestServer;
    const wxString host = settings.useTestServer ? settings.testServer : settings.server;
    // An empty host does not stop here. The worker still runs, makes no request and reports
    // failure, so the buttons come back the usual way through FetchFinished.
    m_bNoHost = host.empty();
    m_strUrl = "http://" + Narrow(host) + "/tree_meetingSignatureReport.action?sessionId=" +
               HttpCurl::UrlEncode(
                   Narrow(meetingdesk::ConfigHolder::Instance()->GetSession().GetSessionID()));
    if (CreateThread(wxTHREAD_JOINABLE) != wxTHREAD_NO_ERROR ||
        GetThread()->Run() != wxTHREAD_NO_ERROR) {
        ShowFlyMessageBox(nullptr, Translated("创建线程错误"), wxT("Information"), 5);
    }
}

// Runs on the worker thread and must not touch any control. It hands over its results in members
// and then queues an event, which is allowed from any thread.
wxThread::ExitCode HxSignInTable::Entry() {
    // The address was made on the GUI thread before the worker started.
    const std::string url = m_strUrl;
    HttpCurl request;
    request.SetWebOnly(true);
    request.SetTimeout(m_nTimeout);
    request.SetBodyLimit(kMaxReplyBytes);
    // Lets StopWorker end a request that is still under way.
    request.SetAbortCheck([this] { return m_bStop.load(); });
    std::string body, error;
    int status = 0;
    bool ok = !m_bNoHost && request.Request(url, body, status, error);
    // A reply with another status, such as 404, counts as a failure even if it has a body.
    if (ok && status != 200) ok = false;
    // Stored before the event is queued, since the GUI thread reads both once it handles that
    // event.
    m_strReply = body;
    m_bSucceeded = ok;
    // When stopped, the panel is being destroyed or is waiting to start anew, and neither wants
    // this result.
    if (!m_bStop) {
        // The event queue takes ownership and deletes the event after handling it.
        auto* done = new wxCommandEvent(wxEVT_BUTTON, ID_FETCHED);
        done->SetEventObject(this);
        wxQueueEvent(this, done);
    }
    return static_cast<wxThread::ExitCode>(nullptr);
}

void HxSignInTable::FetchFinished() {
    // The worker has ended: its results are read after the wait.
    wxThread* thread = GetThread();
    if (thread != nullptr) thread->Wait();
    if (m_bSucceeded) {
        std::string error;
        // If the reply cannot be parsed, the rows of the previous report stay and are shown again.
        if (!m_rows.Parse(m_strReply, error)) {
            HxLogWrite(kHxLogAction, kSource, __LINE__, "Load xml error:%s", m_strReply.c_str());
        } else if (ms_bTestDriver) {
            // The test driver's copy of what the server sent, in the profile's Log folder.
            const std::string folder = GetPellinord7ProfileDir() + "/Log";
            ::mkdir(folder.c_str(), 0700);
            // The copy is parsed and written out again with an indent of 2, so it matches the
            // reply in content but not byte for byte.
            wxXmlDocument document;
            wxMemoryInputStream input(m_strReply.data(), m_strReply.size());
            // Lasts to the end of the branch, so a failure to load or save the copy shows no
            // message.
            wxLogNull quiet;
            if (document.Load(input, wxT("UTF-8")))
                document.Save(wxString::FromUTF8((folder + "/签到表.xml").c_str()), 2);
        }
        // New rows were appended at the end, so the order last chosen by a column click is applied
        // again. Before the first click the order may be 0, which Sort leaves alone.
        m_rows.Sort(m_rows.GetSortColumn(), m_rows.GetSortOrder());
        FillList();
        m_pUpdate->SetLabel(Translated("更新"));
    } else {
        m_pUpdate->SetLabel(Translated("更新失败"));
    }
    m_pUpdate->Enable();
    m_pExport->Enable();
    m_bRefreshPending = false;
    m_timer.Start(1000, wxTIMER_CONTINUOUS);
}

std::vector<wxString> HxSignInTable::CurrentNames() {
    std::vector<wxString> names;
    UserCollection::Instance()->GetUserNames(names);
    return names;
}

// Rebuilds the list from the rows in their present order and works out anew who is in the meeting.
// Afterwards each row's Index is its line in the list, which UpdateRow and OnTimerTick depend on,
// so this must follow every sort or parse.
void HxSignInTable::FillList() {
    // Holds back repainting until Thaw, as the list is emptied and filled line by line.
    m_pList->Freeze();
    m_pList->DeleteAllItems();
    int i = 0;
    for (auto& row : m_rows.Rows()) {
        row->InMeeting = false;
        row->Index = i;
        // Only an empty line for now; the texts follow through UpdateRow once presence is known.
        m_pList->InsertItem(i, wxEmptyString);
        ++i;
    }
    // The entry is not counted, because refilling the list is no new arrival: a count of 3 stays
    // 3. Someone the report has with count 0 still gets a first entry.
    for (const wxString& name : CurrentNames()) MarkPresent(name, true, false);
    // MarkPresent has already drawn those who are present, so only the others are left.
    for (auto& row : m_rows.Rows())
        if (!row->InMeeting) UpdateRow(*row);
    // Each column as wide as its title or its widest text.
    for (int column = 0; column < m_pList->GetColumnCount(); ++column) {
        m_pList->SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
        const int title = m_pList->GetColumnWidth(column);
        m_pList->SetColumnWidth(column, wxLIST_AUTOSIZE);
        if (m_pList->GetColumnWidth(column) < title) m_pList->SetColumnWidth(column, title);
    }
    m_pList->Thaw();
}

void HxSignInTable::MarkPresent(const wxString& name, bool present, bool countEntry) {
    SignInRow* row = m_rows.Find(name);
    // A name the report did not have is not added here; a new fetch is asked for, and the refill
    // after it looks the name up again.
    if (row == nullptr) {
        RequestRefresh();
        return;
    }
    // The first entry sets the count to 1 and the join time to now. The else keeps that same
    // arrival from being counted twice: 0 becomes 1, and only the next counted arrival makes it 2.
    if (row->Count == 0) {
        row->JoinTime = wxDateTime::Now().GetTicks();
        row->Count = 1;
    } else if (present && countEntry) {
        ++row->Count;
    }
    row->InMeeting = present;
    UpdateRow(*row);
}

void HxSignInTable::RequestRefresh() {
    // Several unknown names in a row thus cause one fetch; FetchFinished clears the flag.
    if (m_bRefreshPending) return;
    m_bRefreshPending = true;
    // Queued as if the update button had been pressed, so the fetch starts from the event loop and
    // not in the middle of the caller's work.
    auto* click = new wxCommandEvent(wxEVT_BUTTON, ID_UPDATE);
    click->SetEventObject(this);
    wxQueueEvent(this, click);
}

void HxSignInTable::UpdateRow(const SignInRow& row) {
    // Guards against an Index that has no line in the list, as with a row parsed but not yet
    // listed.
    if (row.Index < 0 || row.Index >= m_pList->GetItemCount()) return;
    const std::vector<wxString> texts = SignInRows::Format(row);
    for (size_t column = 0; column < texts.size(); ++column)
        m_pList->SetItem(row.Index, static_cast<int>(column), texts[column]);
    // Green marks those in the meeting, red those who are not.
    m_pList->SetItemTextColour(row.Index,
                               row.InMeeting ? wxColour(0, 128, 0) : wxColour(255, 0, 0));
}

void HxSignInTable::OnColumnClick(wxListEvent& event) {
    m_rows.ClickColumn(event.GetColumn());
    // Sorting changes only the rows, so the list has to be filled again to show it.
    FillList();
    event.Skip();
}

void HxSignInTable::OnTimer(wxTimerEvent& /*event*/) { OnTimerTick(); }

// Rewrites only the time column, number 3, of those present, since a tick changes nothing else.
void HxSignInTable::OnTimerTick() {
    m_rows.Tick();
    for (const auto& row : m_rows.Rows())
        if (row->InMeeting && row->Index < m_pList->GetItemCount())
            m_pList->SetItem(row->Index, 3, SignInRows::FormatSpan(row->TimeInMeeting));
}

// Writes the rows in their current order with the times counted so far. A failure is both logged
// and shown to the user, and the return value tells the caller which it was.
bool HxSignInTable::ExportXls(const wxString& path) {
    std::string error;
    if (m_rows.ExportXls(Narrow(path), error)) return true;
    HxLogWrite(kHxLogAction, kSource, __LINE__, "export failed: %s", error.c_str());
    ShowFlyMessageBox(this, Translated("导出失败：") + wxString::FromUTF8(error.c_str()),
                      wxT("Information"), wxOK);
    return false;
}
