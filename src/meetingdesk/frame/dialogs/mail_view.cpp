/*
 * Collects recipients and times in a dialog, checks them and asks a server over HTTP to send the
 * mails. OK moves the fields into members and starts a thread on SendMail, which reads those
 * members and answers only through queued thread events. OnThreadEvent turns these into text,
 * colour and button changes on the GUI thread, and a success starts the timer that ends the
 * dialog. The thread uses the dialog object throughout, so it is joined before a new send, on a
 * close, when the timer fires and in the destructor. The functions that check input, build the URL
 * and parse the reply need no window.
 */
#include "frame/dialogs/mail_view.h"

#include <wx/button.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/regex.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>
#include <wx/xml/xml.h>

#include <chrono>

#include "account/secret/text_scrambler.h"
#include "logic/core/conf_config.h"
#include "net/http/http_curl.h"
#include "opr/opr_request.h"

namespace {

// The converted buffer is held in a local because the copy reads from it. Passing the length keeps
// characters after an embedded null.
std::string Utf8(const wxString& text) {
    const wxScopedCharBuffer buffer = text.utf8_str();
    return std::string(buffer.data(), buffer.length());
}

// Nothing is padded: five minutes and seven seconds past nine gives 9:5:7.
wxString Hms(const wxDateTime& time) {
    return wxString::Format(wxT("%d:%d:%d"), time.GetHour(), time.GetMinute(), time.GetSecond());
}

}  // namespace

InviteMailInfo MakeInviteMailInfo() {
    meetingdesk::ConfigHolder* holder = meetingdesk::ConfigHolder::Instance();
    meetingdesk::CSessionConfig& session = holder->GetSession();
    meetingdesk::CGeneralConfig& general = holder->GetGeneral();
    InviteMailInfo info;
    info.server = session.GetServer();
    info.moduleName = session.GetSessionID();
    info.userId = session.GetHostID();
    const int protocol = meetingdesk::GetOprProtocolType();
    info.secure = protocol == 1 || protocol == 3;
    // For other use types the proxy fields keep their defaults. SendMail looks at them only when
    // proxyKind is 1 to 5, so with the 0 set below they are carried along but not applied unless a
    // caller changes the kind.
    if (general.GetProxyUseType() == 2) {
        info.proxyServer = general.GetProxyServer();
        info.proxyUserName = general.GetProxyUserName();
        // The configuration holds the password scrambled. It goes through UnscramblePassword as
        // UTF-8 bytes and is read back as UTF-8.
        info.proxyPassword =
            wxString::FromUTF8(UnscramblePassword(Utf8(general.GetProxyPassword())).c_str());
        info.proxyPort = general.GetProxyPort();
    }
    info.proxyKind = 0;
    return info;
}

bool IsMailAddress(const wxString& address) {
    // The dot before the top-level part is a dot: "user@example" is refused.
    static const wxRegEx form(wxT("^[-._a-zA-Z0-9]+@([-_a-zA-Z0-9]+\\.)+[a-zA-Z0-9]+$"),
                              wxRE_EXTENDED);
    return form.Matches(address);
}

wxString CheckMailInput(const wxString& emailList, const wxDateTime& date, const wxDateTime& start,
                        const wxDateTime& end, MailTimes* times) {
    if (emailList.empty()) return wxT("Warning : Please input email address!");
    // All replacements are made on this copy; the caller's string stays as it was typed.
    wxString copy = emailList;
    copy.Replace(wxT(" "), wxEmptyString);
    copy.Replace(wxT(";"), wxT(","));
    // The full-width comma and semicolon count as separators too, and the ideographic and
    // full-width full stops as dots, so that addresses typed with an East Asian input method pass.
    copy.Replace(wxString(wxUniChar(0xFF0C)), wxT(","));
    copy.Replace(wxString(wxUniChar(0xFF1B)), wxT(","));
    copy.Replace(wxString(wxUniChar(0x3002)), wxT("."));
    copy.Replace(wxString(wxUniChar(0xFF0E)), wxT("."));
    // Two separators in a row, or one at the end, give an empty part, which IsMailAddress refuses.
    // A comma after a backslash does not split; it stays in the part and fails the form as well.
    const wxArrayString parts = wxSplit(copy, ',', '\\');
    bool valid = true;
    // Input of blanks alone leaves the copy empty and wxSplit returns no parts. Testing the empty
    // copy makes this case fail instead of passing for want of anything to check.
    if (parts.empty()) valid = IsMailAddress(copy);
    for (const wxString& part : parts) valid = valid && IsMailAddress(part);
    if (!valid) return wxT("Warning : Please input correct email address!");
    // The server counts months from 0.
    MailTimes built;
    // wxDateTime months also start at 0, so the value goes out without adding one: 5 March 2024
    // becomes 2024-2-5.
    built.date = wxString::Format(wxT("%d-%d-%d"), date.GetYear(),
                                  static_cast<int>(date.GetMonth()), date.GetDay());
    built.start = Hms(start);
    built.end = Hms(end);
    const long startSeconds = start.GetHour() * 3600L + start.GetMinute() * 60L + start.GetSecond();
    const long endSeconds = end.GetHour() * 3600L + end.GetMinute() * 60L + end.GetSecond();
    // Both times belong to the one date, so equal times are refused and so is a span over
    // midnight: 23:00 to 01:00 compares 82800 with 3600.
    if (startSeconds >= endSeconds) return wxT("Warning : Please input correct date time !");
    // Written only once every check has passed; after a warning the caller's texts are unchanged.
    // A null pointer asks for the check alone.
    if (times) *times = built;
    return wxEmptyString;
}

std::string BuildInviteMailUrl(const InviteMailInfo& info, const wxString& emailList,
                               const MailTimes& times) {
    std::string url = info.secure ? "https://" : "http://";
    url += Utf8(info.server);
    url += "/morvanex-idm/v7/ci/default.asp?functionid=" + HttpCurl::UrlEncode("send_invite_email");
    const std::pair<const char*, wxString> values[] = {{"userid", info.userId},
                                                       {"modulename", info.moduleName},
                                                       {"moduletype", wxT("dravenholtium")},
                                                       {"emaillist", emailList},
                                                       {"startdate", times.date},
                                                       {"starttime", times.start},
                                                       {"endtime", times.end},
                                                       {"timezone", wxT("0")}};
    // Each value is encoded as UTF-8, so a comma, an ampersand or a blank in the address list
    // cannot break up the query. The keys are plain literals and go in as they are.
    for (const auto& value : values)
        url += std::string("&") + value.first + "=" + HttpCurl::UrlEncode(Utf8(value.second));
    return url;
}

// Leaves code untouched whenever it returns false, so the caller's starting value survives a bad
// reply.
bool ParseMailReply(const std::string& body, long* code) {
    if (body.empty()) return false;
    wxXmlDocument document;
    wxMemoryInputStream input(body.data(), body.size());
    // Silences wx's log while it lives; otherwise the XML parser would report a malformed reply to
    // the user through the log.
    wxLogNull quiet;
    if (!document.Load(input, wxT("UTF-8")) || document.GetRoot() == nullptr ||
        document.GetRoot()->GetName() != wxT("VelMsg"))
        return false;
    wxXmlNode* retCode = nullptr;
    bool hasDesc = false;
    for (wxXmlNode* child = document.GetRoot()->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        // The first RetCode counts and later ones are ignored. Only direct children of the root
        // are looked at.
        if (child->GetName() == wxT("RetCode") && retCode == nullptr) retCode = child;
        if (child->GetName() == wxT("Desc")) hasDesc = true;
    }
    if (retCode == nullptr || !hasDesc) return false;
    const wxString text = retCode->GetNodeContent().Strip(wxString::both);
    long value = 0;
    // ToLong must use up the whole text: "1" is accepted, "1x" is not.
    if (text.empty() || !text.ToLong(&value)) return false;
    if (code) *code = value;
    return true;
}

// ---- The dialog ----------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(MailView, wxDialog);

MailView::MailView(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                   const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

// The worker calls back into this object, so it must have ended before the members go. The flag is
// raised before the join to shorten the wait.
MailView::~MailView() {
    m_timer.Stop();
    m_bStop = true;
    JoinWorker();
}

bool MailView::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                      const wxSize& size, long style) {
    if (!wxDialog::Create(parent, id, caption, pos, size, style)) return false;
    CreateControls();
    // SetOwner gives the timer its id, which the timer binding below reads, so it has to come
    // first.
    m_timer.SetOwner(this);
    Bind(wxEVT_BUTTON, &MailView::OnOK, this, wxID_OK);
    Bind(wxEVT_THREAD, &MailView::OnThreadEvent, this);
    Bind(wxEVT_TIMER, &MailView::OnTimer, this, m_timer.GetId());
    Bind(wxEVT_CLOSE_WINDOW, &MailView::OnClose, this);
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH | wxCENTRE_ON_SCREEN);
    return true;
}

void MailView::CreateControls() {
    auto* box = new wxBoxSizer(wxVERTICAL);
    auto* mailRow = new wxBoxSizer(wxHORIZONTAL);
    mailRow->Add(new wxStaticText(this, wxID_STATIC, _("Mail to :"), wxDefaultPosition,
                                  wxSize(90, -1), wxALIGN_RIGHT),
                 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The validator ties the field to m_strEmailList: TransferDataFromWindow in OnOK copies the
    // text there, and the check and the worker read the member, not the control.
    m_pMailTo = new wxTextCtrl(this, ID_MAIL_TO, wxEmptyString, wxDefaultPosition, wxSize(360, -1),
                               wxTE_RICH2, wxTextValidator(wxFILTER_NONE, &m_strEmailList));
    m_pMailTo->SetToolTip(_("Use \";\" as email delimiter when sending to multiple recipients"));
    mailRow->Add(m_pMailTo, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    box->Add(mailRow, 0, wxEXPAND);

    auto* timeRow = new wxBoxSizer(wxHORIZONTAL);
    timeRow->Add(new wxStaticText(this, wxID_STATIC, _("Start Date:")), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_pDate = new wxDatePickerCtrl(this, ID_START_DATE, wxDateTime::Today(), wxDefaultPosition,
                                   wxDefaultSize, wxDP_DROPDOWN);
    timeRow->Add(m_pDate, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    timeRow->Add(new wxStaticText(this, wxID_STATIC, _("Start time:")), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_pStart = new wxTimePickerCtrl(this, ID_START_TIME);
    timeRow->Add(m_pStart, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    timeRow->Add(new wxStaticText(this, wxID_STATIC, _("End time:")), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_pEnd = new wxTimePickerCtrl(this, ID_END_TIME);
    timeRow->Add(m_pEnd, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    box->Add(timeRow, 0, wxEXPAND);

    box->Add(new wxStaticLine(this, wxID_STATIC), 0, wxEXPAND | wxALL, 5);
    m_pTips = new wxStaticText(this, wxID_STATIC, _("Tips:"));
    // Kept so that the "Send..." text can return to the normal colour after a red warning.
    m_tipsColour = m_pTips->GetForegroundColour();
    box->Add(m_pTips, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer();
    m_pOk = new wxButton(this, wxID_OK, _("&OK"));
    m_pCancel = new wxButton(this, wxID_CANCEL, _("&Cancel"));
    buttons->AddButton(m_pOk);
    buttons->AddButton(m_pCancel);
    buttons->Realize();
    box->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
    SetSizer(box);
}

bool MailView::CheckInput() {
    MailTimes times;
    const wxString warning = CheckMailInput(m_strEmailList, m_pDate->GetValue(),
                                            m_pStart->GetValue(), m_pEnd->GetValue(), &times);
    if (!warning.empty()) {
        m_pTips->SetForegroundColour(*wxRED);
        m_pTips->SetLabel(warning);
        return false;
    }
    // After a failed send the old thread has finished but is still joinable, and assigning a new
    // std::thread over it would terminate the program. The join also comes before m_times changes,
    // because the worker reads it.
    JoinWorker();
    m_times = times;
    return true;
}

void MailView::OnOK(wxCommandEvent& /*event*/) {
    // An empty field is the check's first warning (in the tips line, not a box).
    if (!TransferDataFromWindow() || !CheckInput()) return;
    // Both buttons stay off until a failure is reported, so no second send can start from OK while
    // this one runs.
    m_pOk->Disable();
    m_pCancel->Disable();
    // Reset before the thread starts, since the request's abort check reads this flag.
    m_bStop = false;
    m_worker = std::thread([this] { SendMail(); });
}

// Runs on the worker thread and therefore touches no control; progress goes out as events, which
// wxQueueEvent takes over and deletes.
void MailView::SendMail() {
    auto post = [this](int code) {
        auto* event = new wxThreadEvent(wxEVT_THREAD, wxID_ANY);
        event->SetInt(code);
        wxQueueEvent(this, event);
    };
    post(kSending);
    const std::string url = BuildInviteMailUrl(m_info, m_strEmailList, m_times);
    HttpCurl request;
    request.SetWebOnly(true);
    if (m_info.proxyKind >= 1 && m_info.proxyKind <= 5) {
        ProxySettings proxy;
        proxy.strServer = Utf8(m_info.proxyServer);
        proxy.strUserName = Utf8(m_info.proxyUserName);
        proxy.strPassword = Utf8(m_info.proxyPassword);
        proxy.nPort = m_info.proxyPort > 0 ? m_info.proxyPort : 0;
        proxy.nKind = m_info.proxyKind;
        proxy.nUseType = 2;
        request.SetProxy(proxy);
    }
    request.SetTimeout(kRequestTimeout);
    request.SetBodyLimit(uint64_t{1} << 20);
    request.SetAbortCheck([this] { return m_bStop.load(); });
    std::string body, error;
    int status = 0;
    long code = 0;
    // The order matters: the body is parsed only after a request that succeeded, and code is
    // compared only after a parse that succeeded. Just a RetCode of 1 is a success; a well-formed
    // reply with 0 or 2 counts as a failure.
    if (!request.Request(url, body, status, error) || !ParseMailReply(body, &code) || code != 1) {
        post(kFailure);
        return;
    }
    post(kSuccess);
    // A short pause before the thread ends, cut short by a close.
    for (int waited = 0; waited < 800 && !m_bStop; waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void MailView::OnThreadEvent(wxThreadEvent& event) {
    switch (event.GetInt()) {
        case kSending:
            m_pTips->SetForegroundColour(m_tipsColour);
            m_pTips->SetLabel(_("Send..."));
            break;
        case kFailure:
            m_pTips->SetForegroundColour(*wxRED);
            m_pTips->SetLabel(_("Error : Send mail failure!"));
            m_pOk->Enable();
            m_pCancel->Enable();
            break;
        case kSuccess:
            m_pTips->SetForegroundColour(wxColour(29, 152, 66));
            m_pTips->SetLabel(_("Send mail success."));
            // The buttons stay disabled here, and the one-shot timer ends the dialog.
            m_timer.StartOnce(kCloseDelayMs);
            break;
        default:
            break;
    }
    // The new label may be wider or narrower than the last, so the sizers are run again.
    Layout();
}

void MailView::OnTimer(wxTimerEvent& /*event*/) { ExpireTimer(); }

// The join comes before Finish, because the caller may destroy the dialog as soon as the modal
// loop ends.
void MailView::ExpireTimer() {
    m_timer.Stop();
    JoinWorker();
    Finish(wxID_OK);
}

void MailView::Finish(int code) {
    // EndModal is valid only inside ShowModal; a dialog shown modeless gets its return code and is
    // hidden.
    if (IsModal()) {
        EndModal(code);
    } else {
        SetReturnCode(code);
        Hide();
    }
}

void MailView::OnClose(wxCloseEvent& event) {
    // Never gone while the worker runs: it is told to stop and waited for.
    m_bStop = true;
    JoinWorker();
    // Skip passes the event on to wxDialog's own close handling, which does the actual closing.
    event.Skip();
}

// Blocks the calling thread until the worker ends. Once joined, the thread is no longer joinable,
// so further calls do nothing.
void MailView::JoinWorker() {
    if (m_worker.joinable()) m_worker.join();
}

int MailViewRunner(wxWindow* parent, const InviteMailInfo& info) {
    auto* dialog = new MailView(parent, MailView::ID_DIALOG, _("Mail"));
    dialog->SetInviteMailInfo(info);
    const int result = dialog->ShowModal();
    // The dialog lives on the heap and goes through Destroy, which lets wx delete it once its
    // pending events are dealt with.
    dialog->Destroy();
    return result;
}
