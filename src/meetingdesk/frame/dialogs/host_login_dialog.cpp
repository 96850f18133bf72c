#include "frame/dialogs/host_login_dialog.h"

#include <wx/button.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "account/secret/text_scrambler.h"
#include "account/session/log_redaction.h"
#include "logic/core/conf_config.h"
#include "net/http/http_curl.h"
#include "opr/opr_request.h"
#include "platform/core/ansi_code_page.h"
#include "platform/core/user_language.h"
#include "popups/session_info_wnd.h"
#include "popups/log_engine.h"
#include "popups/program_folder.h"

namespace {

constexpr char kSource[] = "./hostlogindlg";
constexpr int kIconSize = 20;

unsigned UserCodePage() {
    return v7::platform::AnsiCodePageOfLanguage(v7::platform::UserDefaultLanguageId());
}

bool IsDecimal(const wxString& text, long* value) {
    wxString digits = text;
    digits.Trim(true).Trim(false);
    if (digits.empty()) return false;
    size_t i = (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
    if (i == digits.length()) return false;
    for (; i < digits.length(); ++i)
        if (digits[i] < '0' || digits[i] > '9') return false;
    return digits.ToLong(value);
}

wxXmlNode* Child(wxXmlNode* parent, const wxString& name) {
    for (wxXmlNode* child = parent ? parent->GetChildren() : nullptr; child;
         child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name) return child;
    return nullptr;
}

wxXmlNode* NextElement(wxXmlNode* node, const wxString& name) {
    for (wxXmlNode* next = node ? node->GetNext() : nullptr; next; next = next->GetNext())
        if (next->GetType() == wxXML_ELEMENT_NODE && next->GetName() == name) return next;
    return nullptr;
}

// A value of a record: its child element, or else its attribute.
bool RecordValue(wxXmlNode* record, const wxString& name, wxString* value) {
    if (wxXmlNode* child = Child(record, name)) {
        *value = child->GetNodeContent();
        return true;
    }
    return record->GetAttribute(name, value);
}

bool RecordNumber(wxXmlNode* record, const wxString& name, int* value) {
    wxString text;
    long number = 0;
    if (!RecordValue(record, name, &text) || !IsDecimal(text, &number)) return false;
    *value = static_cast<int>(number);
    return true;
}

}  // namespace

// ---- Shared by the login family --------------------------------------------------------

std::string LocalUrlEncode(const wxString& text) {
    const std::string utf8 = text.utf8_string();
    std::optional<std::string> bytes = v7::platform::EncodeAnsi(utf8, UserCodePage());
    if (!bytes) bytes = v7::platform::EncodeAnsi(utf8, v7::platform::kCodePageWestern);
    return HttpCurl::UrlEncode(bytes ? *bytes : utf8);
}

bool LoginProxySettings(ProxySettings* settings) {
    const meetingdesk::CGeneralConfig& general =
        meetingdesk::ConfigHolder::Instance()->GetGeneral();
    const int useType = general.GetProxyUseType();
    if (useType != 1 && useType != 2) return false;
    settings->strUserName = general.GetProxyUserName().utf8_string();
    const std::string scrambled = general.GetProxyPassword().utf8_string();
    settings->strPassword = scrambled.empty() ? std::string() : UnscramblePassword(scrambled);
    settings->strServer = general.GetProxyServer().utf8_string();
    settings->nPort = general.GetProxyPort();
    settings->nUseType = useType;
    return true;
}

bool SendLoginFamilyRequest(const std::string& url, bool useProxy, const ProxySettings& proxy,
                            const std::function<bool()>& abort, std::string* body, int* status,
                            std::string* error) {
    // The query holds the user's name and scrambled password: the log keeps the address without it.
    HxLogWrite(kHxLogAction, kSource, __LINE__, "request: %s", WithoutSecrets(url).c_str());
    HttpCurl curl;
    if (useProxy) {
        if (!proxy.strUserName.empty()) curl.SetProxyUserName(proxy.strUserName);
        if (!proxy.strPassword.empty()) curl.SetProxyPassword(proxy.strPassword);
        if (!proxy.strServer.empty()) curl.SetProxyServer(proxy.strServer);
        curl.SetProxyPort(proxy.nPort);
        curl.SetProxyUseType(proxy.nUseType);
    } else {
        curl.SetProxyUseType(0);
    }
    curl.SetTimeout(60);
    curl.SetWebOnly(true);
    if (abort) curl.SetAbortCheck(abort);
    *status = 0;
    return curl.Request(url, *body, *status, *error);
}

// ---- The login reply ---------------------------------------------------------------------

bool LoginResultXml::Parse(const std::string& body) {
    if (body.empty()) return false;
    wxXmlDocument document;
    wxMemoryInputStream input(body.data(), body.size());
    wxLogNull quiet;
    if (!document.Load(input, wxT("UTF-8")) || document.GetRoot() == nullptr ||
        document.GetRoot()->GetName() != wxT("VelMsg"))
        return false;
    wxXmlNode* root = document.GetRoot();
    wxXmlNode* code = Child(root, wxT("RetCode"));
    wxXmlNode* desc = Child(root, wxT("Desc"));
    long value = 0;
    if (code == nullptr || desc == nullptr || !IsDecimal(code->GetNodeContent(), &value))
        return false;
    retCode = static_cast<int>(value);
    this->desc = desc->GetNodeContent();
    if (retCode == 0) return true;
    wxXmlNode* first = Child(Child(root, wxT("Records")), wxT("Record"));
    if (first == nullptr || !first->HasAttribute(wxT("Index"))) return false;
    wxXmlNode* second = NextElement(first, wxT("Record"));
    if (second == nullptr) return false;
    bool seen[2] = {false, false};
    for (wxXmlNode* record : {first, second}) {
        long index = -1;
        if (!IsDecimal(record->GetAttribute(wxT("Index")), &index) || index < 0 || index > 1 ||
            seen[index])
            return false;
        seen[index] = true;
        if (index == 0) {
            if (!RecordNumber(record, wxT("SSLType"), &sslType) ||
                !RecordNumber(record, wxT("NTAuth"), &ntAuth))
                return false;
        } else {
            if (!RecordValue(record, wxT("UserID"), &userId)) return false;
            int scheduler = 0;
            isScheduler = RecordNumber(record, wxT("IsScheduler"), &scheduler) && scheduler != 0;
        }
    }
    hasRecords = true;
    return true;
}

int LoginReplyOutcome(const std::string& body, wxString* text) {
    LoginResultXml reply;
    if (!reply.Parse(body)) {
        *text = _("Login failed.");
        return 1;
    }
    if (reply.retCode == 1 && reply.hasRecords) {
        text->clear();
        return 2;
    }
    *text = reply.retCode == 0 ? _("Login failed, invalid password.") : _("Login failed.");
    return 1;
}

std::string HostLoginUrl(const HostLoginValues& values) {
    const std::string plain = values.password.utf8_string();
    const std::string scrambled = plain.empty() ? std::string() : ScramblePassword(plain);
    std::string url = values.ssl ? "https://" : "http://";
    url += values.server.utf8_string();
    url += "/morvanex-idm/v7/ci/default.asp?functionid=login&usertype=author&username=";
    url += LocalUrlEncode(values.hostName);
    url += "&password=" + HttpCurl::UrlEncode(scrambled);
    url += "&groupid=" + LocalUrlEncode(values.company);
    return url;
}

// ---- The login thread ----------------------------------------------------------------------

wxHostLoginThread::wxHostLoginThread(wxEvtHandler* owner, const HostLoginValues& values)
    : m_values(values), m_worker(owner) {
    // Copies of their own for the worker.
    m_values.server = wxString(values.server.wc_str());
    m_values.company = wxString(values.company.wc_str());
    m_values.hostName = wxString(values.hostName.wc_str());
    m_values.password = wxString(values.password.wc_str());
    m_bUseProxy = LoginProxySettings(&m_proxy);
}

wxHostLoginThread::~wxHostLoginThread() = default;

bool wxHostLoginThread::Run() {
    return m_worker.Run(EVT_HOST_LOGIN_RESULT, [this] { return Entry(); });
}

void wxHostLoginThread::Cancel() { m_worker.Cancel(); }

std::optional<LoginRequestResult> wxHostLoginThread::Entry() {
    const std::string url = HostLoginUrl(m_values);
    const auto start = std::chrono::steady_clock::now();
    std::string body;
    std::string error;
    int status = 0;
    const bool ok = SendLoginFamilyRequest(
        url, m_bUseProxy, m_proxy, [this] { return m_worker.IsCancelled(); }, &body, &status,
        &error);
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    if (ms >= 1000)
        HxLogWrite(kHxLogDetail, kSource, __LINE__, "Login Tm=%d(ms)", static_cast<int>(ms));
    return LoginFamilyResult(ok, status, error, body, &LoginReplyOutcome);
}

// ---- The check icons -----------------------------------------------------------------------

bool LoadPasswordCheckIcons(wxImageList* list) {
    wxLogNull quiet;
    wxImage strip;
    if (!strip.LoadFile(GetConferenceImageFolder() + wxT("icon/pw_check_icons.png"),
                        wxBITMAP_TYPE_PNG))
        return false;
    list->Create(kIconSize, kIconSize, true, 2);
    for (int x = 0; x + kIconSize <= strip.GetWidth(); x += kIconSize) {
        wxImage part =
            strip.GetSubImage(wxRect(x, 0, kIconSize, std::min(kIconSize, strip.GetHeight())));
        if (part.HasAlpha()) part.ConvertAlphaToMask();
        list->Add(wxBitmap(part));
    }
    return list->GetImageCount() > 0;
}

wxPanel* CreateRequestHeader(wxWindow* parent, const wxString& text, wxStaticText** label) {
    auto* header = new wxPanel(parent, wxID_ANY);
    header->SetBackgroundColour(wxColour(192, 202, 226));
    *label = new wxStaticText(header, wxID_ANY, text);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(*label, 1, wxALL | wxALIGN_CENTER_VERTICAL, 10);
    header->SetSizer(sizer);
    return header;
}

wxStaticBitmap* CreateCheckMark(wxWindow* parent, wxImageList* icons) {
    const bool loaded = LoadPasswordCheckIcons(icons);
    wxASSERT_MSG(loaded, "m_CheckIcons.GetImageCount() > 0");
    (void)loaded;
    auto* mark = new wxStaticBitmap(parent, wxID_ANY, wxBitmap(kIconSize, kIconSize),
                                    wxDefaultPosition, wxSize(kIconSize, kIconSize));
    mark->Hide();
    return mark;
}

namespace {

// OK (the default button) and Cancel at the right of a row.
wxBoxSizer* MakeButtonRow(wxButton* ok, wxButton* cancel) {
    ok->SetDefault();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxRIGHT, 6);
    buttons->Add(cancel, 0);
    return buttons;
}

}  // namespace

void LayOutRequestDialog(wxWindow* dialog, wxPanel* header, wxSizer* fields, wxButton* ok,
                         wxButton* cancel, const wxSize& clientSize) {
    wxBoxSizer* buttons = MakeButtonRow(ok, cancel);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(header, 0, wxEXPAND);
    sizer->Add(fields, 1, wxEXPAND | wxALL, 12);
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    dialog->SetSizer(sizer);
    dialog->SetClientSize(clientSize);
    dialog->Layout();
}

bool ForwardGrantedRequest(wxFakeDialog& dialog, const wxCommandEvent& result) {
    if (result.GetInt() != 2) return false;
    wxWindow* parent = dialog.GetParent();
    dialog.Dismiss();
    if (parent) {
        wxCommandEvent forward(result.GetEventType());
        forward.SetInt(2);
        parent->GetEventHandler()->ProcessEvent(forward);
    }
    return true;
}

// ---- The login dialog ----------------------------------------------------------------------

wxHostLoginDlg::~wxHostLoginDlg() { StopLogin(); }

void wxHostLoginDlg::StopLogin() {
    if (!m_pThread) return;
    // The result of a login that is still asking is dropped, and the request ends.
    m_pThread->Cancel();
    m_pThread.reset();
}

bool wxHostLoginDlg::Dismiss() {
    StopLogin();
    return wxFakeDialog::Dismiss();
}

bool wxHostLoginDlg::Create(wxWindow* parent) {
    if (!wxFakeDialog::Create(parent, wxID_ANY, _("Host Login"))) return false;
    SetBackgroundColour(wxColour(240, 240, 240));
    const meetingdesk::CSessionConfig& session =
        meetingdesk::ConfigHolder::Instance()->GetSession();

    m_pHeaderPanel = CreateRequestHeader(this, _("User Authentication"), &m_pHeader);

    auto* grid = new wxFlexGridSizer(3, 3, 6, 6);
    grid->AddGrowableCol(1, 1);
    m_pCompany = new wxTextCtrl(this, wxID_ANY, session.GetHostCompany());
    m_pCompany->Disable();
    m_pHostName = new wxTextCtrl(this, wxID_ANY, session.GetHostName());
    m_pHostName->Disable();
    m_pPassword = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxTE_PASSWORD | wxTE_PROCESS_ENTER);
    m_pCheck = CreateCheckMark(this, &m_CheckIcons);
    grid->Add(new wxStaticText(this, wxID_ANY, _("Company: ")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pCompany, 1, wxEXPAND);
    grid->AddSpacer(kIconSize);
    grid->Add(new wxStaticText(this, wxID_ANY, _("Host Name: ")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pHostName, 1, wxEXPAND);
    grid->AddSpacer(kIconSize);
    grid->Add(new wxStaticText(this, wxID_ANY, _("Password: ")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pPassword, 1, wxEXPAND);
    grid->Add(m_pCheck, 0, wxALIGN_CENTER_VERTICAL);

    m_pOk = new wxButton(this, ID_OK, _("Ok"));
    m_pCancel = new wxButton(this, ID_CANCEL, _("Cancel"));
    LayOutRequestDialog(this, m_pHeaderPanel, grid, m_pOk, m_pCancel, wxSize(340, 200));

    Bind(wxEVT_BUTTON, &wxHostLoginDlg::OnOk, this, ID_OK);
    Bind(wxEVT_BUTTON, &wxHostLoginDlg::OnCancel, this, ID_CANCEL);
    m_pPassword->Bind(wxEVT_TEXT_ENTER, &wxHostLoginDlg::OnOk, this);
    Bind(EVT_HOST_LOGIN_RESULT, &wxHostLoginDlg::OnResult, this);
    m_pPassword->SetFocus();
    return true;
}

void wxHostLoginDlg::ShowCheck(int image) {
    m_nCheckImage = image;
    if (image >= 0 && image < m_CheckIcons.GetImageCount())
        m_pCheck->SetBitmap(m_CheckIcons.GetBitmap(image));
    m_pCheck->Show();
    Layout();
}

void wxHostLoginDlg::OnOk(wxCommandEvent& /*event*/) {
    if (!IsEnabled()) return;
    const wxString password = m_pPassword->GetValue();
    if (password.empty()) {
        ShowCheck(1);
        return;
    }
    ShowCheck(0);
    const meetingdesk::CSessionConfig& session =
        meetingdesk::ConfigHolder::Instance()->GetSession();
    HostLoginValues values{session.GetServer(), m_pCompany->GetValue(), m_pHostName->GetValue(),
                           password, session.GetSSL()};
    StopLogin();
    m_pThread = std::make_unique<wxHostLoginThread>(this, values);
    if (!m_pThread->Run()) {
        m_pThread.reset();
        m_pHeader->SetLabel(_("Login Failed."));
        SessionInfoError("%s", _("Login Failed.").utf8_str().data());
        Disable();
        HideAfter(1000);
        return;
    }
    Disable();
}

void wxHostLoginDlg::OnCancel(wxCommandEvent& /*event*/) { Dismiss(); }

void wxHostLoginDlg::OnResult(wxCommandEvent& event) {
    if (IsBeingDeleted()) return;
    m_pThread.reset();  // it has posted its one result
    // The frame asks for host control.
    if (ForwardGrantedRequest(*this, event)) return;
    ShowCheck(1);
    m_pHeader->SetLabel(event.GetString());
    Enable();
    m_pPassword->SetFocus();
}

wxHostLoginDlg* ShowHostLoginDlg(wxWindow* frame) {
    return ShowRequestDialog<wxHostLoginDlg>(frame);
}

// ---- The proxy dialog ----------------------------------------------------------------------

bool wxProxyDlg::Create(wxWindow* parent) {
    if (!wxDialog::Create(parent, wxID_ANY, _("Proxy Server Authentication..."), wxDefaultPosition,
                          wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX))
        return false;
    m_pAccount = new wxTextCtrl(this, ID_ACCOUNT);
    m_pPassword = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxTE_PASSWORD);
    auto* grid = new wxFlexGridSizer(2, 2, 8, 8);
    grid->AddGrowableCol(1, 1);
    grid->Add(new wxStaticText(this, wxID_ANY, _("Account: ")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pAccount, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, _("Password: ")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pPassword, 1, wxEXPAND);
    m_pOk = new wxButton(this, ID_OK, _("Ok"));
    auto* cancel = new wxButton(this, ID_CANCEL, _("Cancel"));
    wxBoxSizer* buttons = MakeButtonRow(m_pOk, cancel);
    m_pOk->Disable();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND | wxALL, 16);
    sizer->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 16);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 16);
    SetSizer(sizer);
    SetClientSize(wxSize(280, 200));
    Layout();
    Centre();
    m_pAccount->Bind(wxEVT_TEXT, &wxProxyDlg::OnAccountChanged, this);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(kResultOk); }, ID_OK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(kResultCancel); }, ID_CANCEL);
    SetEscapeId(ID_CANCEL);
    SetAffirmativeId(ID_OK);
    m_pAccount->SetFocus();
    return true;
}

wxString wxProxyDlg::GetAccount() const { return m_pAccount->GetValue(); }
wxString wxProxyDlg::GetPassword() const { return m_pPassword->GetValue(); }

void wxProxyDlg::OnAccountChanged(wxCommandEvent& /*event*/) {
    m_pOk->Enable(!m_pAccount->GetValue().empty());
}

int RunProxyDlg(wxWindow* parent, wxString& account, wxString& password) {
    wxProxyDlg dialog;
    if (!dialog.Create(parent)) return wxProxyDlg::kResultCancel;
    const int result = dialog.ShowModal();
    // The close box ends it as a cancel.
    if (result != wxProxyDlg::kResultOk) return wxProxyDlg::kResultCancel;
    account = dialog.GetAccount();
    password = dialog.GetPassword();
    return result;
}

bool StoreProxyAccount(const wxString& account, wxString& password) {
    meetingdesk::CGeneralConfig& general = meetingdesk::ConfigHolder::Instance()->GetGeneral();
    general.SetProxyUserName(account);
    // general.ini holds the password only scrambled, and only its owner reads the file.
    std::string plain = password.utf8_string();
    general.SetProxyPassword(plain.empty() ? wxString()
                                           : wxString::FromUTF8(ScramblePassword(plain)));
    std::fill(plain.begin(), plain.end(), '\0');
    password.assign(password.length(), wxT('\0'));
    return general.Save();
}
