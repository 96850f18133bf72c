#include "publishing/convert_mp4_to_mp3_dlg.h"

#include <sys/stat.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/gbsizer.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/regex.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <tuple>

#include "document/chapter_navigation.h"
#include "document/chapter_node.h"
#include "document/pl7_info_profile.h"
#include "document/work_dir.h"
#include "publishing/my_time_ctrl.h"
#include "publishing/publish_info.h"

namespace player {

wxDEFINE_EVENT(wxEVT_CONVERT_NOTIFY, ConvertNotifyEvent);

namespace {

constexpr char kDateFormat[] = "%Y-%m-%d %H:%M:%S";
constexpr char kEmailPattern[] = "^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,6}$";

wxDateTime ParseStored(const wxString& text) {
    wxDateTime time;
    wxString::const_iterator end;
    if (text.empty() || !time.ParseFormat(text, kDateFormat, &end) || end != text.end())
        return wxDateTime();
    return time;
}

// The text into a fixed-width tag field: cut to the width, the rest zero.
template <size_t N>
void PutField(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    std::memcpy(field, text, std::min(std::strlen(text), N));
}

void CopySettings(const MP4ToMP3Converter::Settings& from, MP4ToMP3Converter::Settings& to) {
    to.mode = from.mode;
    to.quality = from.quality;
    to.bitRate = from.bitRate;
    to.channelsChoice = from.channelsChoice;
    to.copyrightBit = from.copyrightBit;
    to.originalBit = from.originalBit;
    to.errorProtection = from.errorProtection;
    std::memcpy(to.title, from.title, sizeof to.title);
    std::memcpy(to.artist, from.artist, sizeof to.artist);
    std::memcpy(to.album, from.album, sizeof to.album);
    std::memcpy(to.year, from.year, sizeof to.year);
    std::memcpy(to.comment, from.comment, sizeof to.comment);
    to.genre = from.genre;
}

bool MakeFolder(const wxString& folder) {
    if (::mkdir(folder.utf8_str(), 0777) == 0) return true;
    struct stat status;
    return errno == EEXIST && ::stat(folder.utf8_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

// ---- CSampleNotify ----

void CSampleNotify::OnEvent(int type, int value) {
    NotifyClientData record;
    record.type = type;
    record.job = m_nJob;
    switch (type) {
        case 0:
            break;
        case 1:
            record.errorCode = value;
            break;
        case 3:
            record.percent = value;
            break;
        case 4:
            record.duration = value;
            break;
        case 5:
            record.channels = value;
            break;
        case 6:
            record.sampleRate = value;
            break;
        default:
            return;
    }
    m_pDialog->PostReport(record, m_nRun);
}

// ---- ConvertMP4ToMP3Dlg ----

wxIMPLEMENT_DYNAMIC_CLASS(ConvertMP4ToMP3Dlg, wxDialog);

wxBEGIN_EVENT_TABLE(ConvertMP4ToMP3Dlg, wxDialog)
    EVT_INIT_DIALOG(ConvertMP4ToMP3Dlg::OnInitDialog)
    EVT_BUTTON(ConvertMP4ToMP3Dlg::ID_PUBLISH, ConvertMP4ToMP3Dlg::OnPublish)
    EVT_CLOSE(ConvertMP4ToMP3Dlg::OnClose)
wxEND_EVENT_TABLE()

ConvertMP4ToMP3Dlg::ConvertMP4ToMP3Dlg() = default;

ConvertMP4ToMP3Dlg::ConvertMP4ToMP3Dlg(wxWindow* parent, wxWindowID id, const wxString& caption,
                                       const wxPoint& pos, const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

ConvertMP4ToMP3Dlg::~ConvertMP4ToMP3Dlg() {
    // Never outlives its worker, whoever ends it.
    StopWorker();
}

bool ConvertMP4ToMP3Dlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                                const wxPoint& pos, const wxSize& size, long style) {
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    BuildJobTable();
    CreateControls();
    Bind(wxEVT_CONVERT_NOTIFY, &ConvertMP4ToMP3Dlg::OnConvertNotify, this);
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

ConvertJob ConvertMP4ToMP3Dlg::MakeJob(const wxString& file, const wxString& workDir) {
    ConvertJob job;
    job.File = file;
    // A name that leads out of the work folder converts nothing: the converter then
    // reports that it cannot open the source.
    if (ResolveInWorkDir(workDir, file)) job.SourcePath = workDir + "/" + file;
    const int slash = job.SourcePath.Find('/', true);
    job.SourceFolder = slash == wxNOT_FOUND ? wxString() : job.SourcePath.Left(slash);
    wxString base = file.AfterLast('/');
    if (base.Find('.', true) != wxNOT_FOUND) base = base.BeforeLast('.');
    job.Mp3Path = "mp3/" + base + ".mp3";
    job.Mp3FullPath = workDir + "/" + job.Mp3Path;
    job.Mp3Folder = job.Mp3FullPath.BeforeLast('/');
    return job;
}

std::map<int, ConvertJob> ConvertMP4ToMP3Dlg::BuildJobTable(const ChapterNodeList& chapters,
                                                            const wxString& workDir) {
    std::map<int, ConvertJob> jobs;
    for (const ChapterNode& chapter : chapters.GetChapters()) {
        const int key = chapter.GetMp4Source();
        for (const MediaNode& media : chapter.GetMediaList().GetMedia())
            if (media.nID == key) jobs[key] = MakeJob(media.strFile, workDir);
    }
    return jobs;
}

void ConvertMP4ToMP3Dlg::BuildJobTable() {
    m_jobs = BuildJobTable(ChapterNodeManager::GetInstance()->GetChapterList(),
                           PL7InfoProfile::GetInstance()->GetWorkDir());
}

void ConvertMP4ToMP3Dlg::FillSettings(MP4ToMP3Converter::Settings& settings, int year) {
    settings.mode = 1;
    settings.bitRate = 16;
    settings.copyrightBit = 1;
    settings.originalBit = 1;
    settings.errorProtection = 0;
    PutField(settings.title, "Title");
    PutField(settings.artist, "Artis");
    PutField(settings.album, "Album");
    // All four digits: the converter takes a field that fills its width whole.
    PutField(settings.year, std::to_string(year).c_str());
    PutField(settings.comment, "Comment ");
    settings.genre = 12;
}

wxString ConvertMP4ToMP3Dlg::FormatElapsed(std::int64_t milliseconds, bool withMillis) {
    if (milliseconds < 0) milliseconds = 0;
    const std::int64_t s = milliseconds / 1000;
    const int hours = static_cast<int>(s / 3600), minutes = static_cast<int>(s % 3600 / 60),
              seconds = static_cast<int>(s % 60);
    if (withMillis)
        return wxString::Format(_("Time Elapse: %02d:%02d:%02d.%03d"), hours, minutes, seconds,
                                static_cast<int>(milliseconds % 1000));
    return wxString::Format(_("Time Elapse: %02d:%02d:%02d"), hours, minutes, seconds);
}

wxDateTime ConvertMP4ToMP3Dlg::Now() const { return m_fnClock ? m_fnClock() : wxDateTime::Now(); }

std::int64_t ConvertMP4ToMP3Dlg::Millis() const {
    return m_fnMillis ? m_fnMillis() : static_cast<std::int64_t>(wxGetLocalTimeMillis().GetValue());
}

int ConvertMP4ToMP3Dlg::ShowBox(wxWindow* parent, const wxString& text, const wxString& caption,
                                long style) {
    if (m_fnMessage) return m_fnMessage(parent, text, caption, style);
    return wxMessageBox(text, caption, style, parent);
}

namespace {

// The width of a field before it holds a text.
constexpr int kFieldWidth = 150;

// The text box of a field: the field itself or, for a composite one (the date picker), the
// box inside it.
wxTextCtrl* EntryOf(wxWindow* window) {
    if (auto* entry = dynamic_cast<wxTextCtrl*>(window)) return entry;
    for (wxWindow* child : window->GetChildren())
        if (wxTextCtrl* entry = EntryOf(child)) return entry;
    return nullptr;
}

// Widens the field to show the whole of its text, as the toolkit measures a box for that
// text, with what a composite field lays beside its box (the picker's button: the
// toolkit's own measure of the picker leaves it out); a text longer than a third of the
// screen scrolls in a field of that width.
void FitToText(wxWindow* field) {
    wxTextCtrl* entry = EntryOf(field);
    if (!entry) return;
    const int beside = entry == field ? 0 : std::max(0, field->GetSize().x - entry->GetSize().x);
    const int needed =
        entry->GetSizeFromTextSize(entry->GetTextExtent(entry->GetValue()).x).x + beside;
    const int most = std::max(kFieldWidth, wxSystemSettings::GetMetric(wxSYS_SCREEN_X, field) / 3);
    const int least = entry == field ? kFieldWidth : field->GetBestSize().x;
    field->SetMinSize(wxSize(std::max(least, std::min(needed, most)), -1));
}

}  // namespace

void ConvertMP4ToMP3Dlg::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    // Information.
    auto* information =
        new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Information")), wxVERTICAL);
    top->Add(information, 0, wxEXPAND | wxALL, 5);
    auto* grid = new wxGridBagSizer(0, 0);
    information->Add(grid, 0, wxEXPAND | wxALL, 5);
    const auto star = [this] {
        auto* mark = new wxStaticText(this, wxID_STATIC, "*");
        mark->SetForegroundColour(wxColour(255, 0, 0));
        return mark;
    };
    const int cell = wxALIGN_CENTER_VERTICAL | wxALL;
    grid->Add(star(), wxGBPosition(0, 0), wxDefaultSpan, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL,
              0);
    grid->Add(new wxStaticText(this, ID_TITLE_LABEL, _("Title ")), wxGBPosition(0, 1),
              wxDefaultSpan, cell, 2);
    m_pTitle =
        new wxTextCtrl(this, ID_TITLE, wxString(), wxDefaultPosition, wxSize(kFieldWidth, -1));
    grid->Add(m_pTitle, wxGBPosition(0, 2), wxDefaultSpan, cell, 2);
    grid->Add(star(), wxGBPosition(0, 3), wxDefaultSpan, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL,
              0);
    grid->Add(new wxStaticText(this, ID_AUTHOR_LABEL, _("Author")), wxGBPosition(0, 4),
              wxDefaultSpan, cell, 2);
    m_pAuthor =
        new wxTextCtrl(this, ID_AUTHOR, wxString(), wxDefaultPosition, wxSize(kFieldWidth, -1));
    grid->Add(m_pAuthor, wxGBPosition(0, 5), wxDefaultSpan, cell, 2);

    grid->Add(new wxStaticText(this, ID_EMAIL_LABEL, _("Email")), wxGBPosition(1, 1), wxDefaultSpan,
              cell, 2);
    m_pEmail =
        new wxTextCtrl(this, ID_EMAIL, wxString(), wxDefaultPosition, wxSize(kFieldWidth, -1));
    grid->Add(m_pEmail, wxGBPosition(1, 2), wxDefaultSpan, cell, 2);
    grid->Add(new wxStaticText(this, ID_CREATE_DATE_LABEL, _("Create Date")), wxGBPosition(1, 4),
              wxDefaultSpan, cell, 2);
    m_pCreateDate =
        new wxDatePickerCtrl(this, ID_CREATE_DATE, wxDefaultDateTime, wxDefaultPosition,
                             wxDefaultSize, wxDP_DROPDOWN, wxDefaultValidator, "datectrl");
    grid->Add(m_pCreateDate, wxGBPosition(1, 5), wxDefaultSpan, cell, 2);

    m_pTimeLabel = new wxStaticText(this, ID_TIME_LABEL, _("Time"));
    grid->Add(m_pTimeLabel, wxGBPosition(2, 1), wxDefaultSpan, cell, 2);
    m_pTime =
        new MyTimeCtrl(this, wxID_ANY, FormatClockTime(Now()), wxDefaultPosition, wxSize(150, -1));
    grid->Add(m_pTime, wxGBPosition(2, 2), wxDefaultSpan, cell, 2);
    m_pTimeLabel->Hide();
    m_pTime->Show(false);

    information->Add(new wxStaticText(this, ID_DESCRIPTION_LABEL, _("Description")), 0,
                     wxLEFT | wxRIGHT, 5);
    m_pDescription = new wxTextCtrl(this, ID_DESCRIPTION, wxString(), wxDefaultPosition,
                                    wxSize(-1, 36), wxTE_MULTILINE);
    information->Add(m_pDescription, 0, wxEXPAND | wxALL, 5);

    // Option.
    auto* option = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Option")), wxVERTICAL);
    top->Add(option, 0, wxEXPAND | wxALL, 5);
    m_pPublishNotes = new wxCheckBox(this, ID_PUBLISH_NOTES, _("Publish Notes"));
    m_pPublishNotes->SetValue(true);
    option->Add(m_pPublishNotes, 0, wxALL, 5);

    // MP4 to MP3.
    m_pMp3Sizer =
        new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("MP4 to MP3")), wxVERTICAL);
    top->Add(m_pMp3Sizer, 0, wxEXPAND | wxALL, 5);
    m_pCreateMp3 = new wxCheckBox(this, ID_CREATE_MP3, _("Create MP3"));
    m_pCreateMp3->SetValue(true);
    m_pCreateMp3->Bind(wxEVT_CHECKBOX, &ConvertMP4ToMP3Dlg::OnCreateMP3Clicked, this);
    m_pMp3Sizer->Add(m_pCreateMp3, 0, wxALL, 5);
    m_pProgressSizer = new wxFlexGridSizer(4, 5, 5);
    m_pDuration = new wxStaticText(this, wxID_STATIC, wxString());
    m_pChannels = new wxStaticText(this, wxID_STATIC, wxString());
    m_pSampleRate = new wxStaticText(this, wxID_STATIC, wxString());
    m_pElapsed = new wxStaticText(this, wxID_STATIC, wxString());
    for (wxStaticText* text : {m_pDuration, m_pChannels, m_pSampleRate, m_pElapsed}) {
        m_pProgressSizer->Add(text, 0, wxALIGN_CENTER_VERTICAL);
        text->Hide();
    }
    m_pMp3Sizer->Add(m_pProgressSizer, 0, wxEXPAND | wxALL, 5);
    m_pGauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(-1, 20), wxGA_HORIZONTAL,
                           wxDefaultValidator, "gauge");
    m_pGauge->Hide();
    m_pMp3Sizer->Add(m_pGauge, 0, wxEXPAND | wxALL, 5);
    const int year = Now().GetYear();
    m_settings.clear();
    for (size_t k = 0; k < m_jobs.size(); ++k) {
        auto settings = std::make_unique<MP4ToMP3Converter::Settings>();
        FillSettings(*settings, year);
        m_settings.push_back(std::move(settings));
    }

    // Buttons.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    m_pPublish = new wxButton(this, ID_PUBLISH, _("Publish"));
    buttons->Add(m_pPublish, 0, wxALL, 5);
    auto* cancel = new wxButton(this, ID_CANCEL, _("Cancel"));
    cancel->Bind(wxEVT_BUTTON, &ConvertMP4ToMP3Dlg::OnCancel, this);
    buttons->Add(cancel, 0, wxALL, 5);
}

void ConvertMP4ToMP3Dlg::OnInitDialog(wxInitDialogEvent& event) {
    ShowPublishInfo();
    event.Skip();
}

void ConvertMP4ToMP3Dlg::ShowPublishInfo() {
    if (!m_pRecord) return;
    PublishInfo& record = *m_pRecord;
    if (record.courseTitle.empty()) record.courseTitle = "rec_" + Now().Format("%y%m%d_%H%M%S");
    m_pTitle->SetValue(record.courseTitle);
    m_pAuthor->SetValue(record.authorDisplayName);
    m_pEmail->SetValue(record.authorEmail);
    m_pDescription->SetValue(record.description);
    wxDateTime created = record.createDate.empty() ? Now() : ParseStored(record.createDate);
    // A date that does not read shows the present.
    if (!created.IsValid()) created = Now();
    m_pCreateDate->SetValue(created);
    m_pTime->SetTime(created);
    m_pCreateMp3->SetValue(record.publishMp3Local);
    m_pPublishNotes->SetValue(record.publishNotes);
    // The dialog grows to show every field's text whole.
    for (wxWindow* field :
         std::initializer_list<wxWindow*>{m_pTitle, m_pAuthor, m_pEmail, m_pCreateDate})
        FitToText(field);
    if (GetSizer()) GetSizer()->SetSizeHints(this);
}

void ConvertMP4ToMP3Dlg::StorePublishInfo() {
    if (!m_pRecord) return;
    PublishInfo& record = *m_pRecord;
    record.courseTitle = m_pTitle->GetValue();
    record.authorDisplayName = m_pAuthor->GetValue();
    record.authorEmail = m_pEmail->GetValue();
    record.description = m_pDescription->GetValue();
    wxDateTime created = m_pCreateDate->GetValue();
    if (created.IsValid()) {
        ApplyClockText(m_pTime->GetValue(), created);
        record.createDate = created.Format(kDateFormat);
    }
    record.publishNotes = m_pPublishNotes->GetValue();
    record.publishMp3Local = m_pCreateMp3->GetValue();
}

bool ConvertMP4ToMP3Dlg::ValidateInput() {
    const long style = wxOK | wxICON_EXCLAMATION | wxCENTRE;
    if (m_pTitle->GetValue().empty()) {
        ShowBox(this, _("Please enter title"), _("Warning"), style);
        m_pTitle->SetFocus();
        return false;
    }
    if (m_pAuthor->GetValue().empty()) {
        ShowBox(this, _("Please enter Author name"), _("Warning"), style);
        m_pAuthor->SetFocus();
        return false;
    }
    const wxString email = m_pEmail->GetValue();
    if (!email.empty()) {
        static const wxRegEx pattern(kEmailPattern, wxRE_EXTENDED);
        if (!pattern.Matches(email)) {
            ShowBox(this, _(" Please enter a valid email address!"), _("Warning"), style);
            m_pEmail->SetSelection(-1, -1);
            m_pEmail->SetFocus();
            return false;
        }
    }
    return true;
}

void ConvertMP4ToMP3Dlg::OnPublish(wxCommandEvent&) {
    if (!ValidateInput()) return;
    StorePublishInfo();
    if (!m_pCreateMp3->GetValue()) {
        m_results.clear();
        for (const auto& [id, job] : m_jobs) m_results.emplace_back(wxString(), job.File);
        EndModal(wxID_YES);
        return;
    }
    for (wxStaticText* text : {m_pDuration, m_pChannels, m_pSampleRate, m_pElapsed}) text->Show();
    m_pGauge->Show();
    SetSize(GetBestSize());
    m_pMp3Sizer->Layout();
    m_nConverted = 0;
    // An earlier run still converting is stopped and joined; what it still has on its
    // way is dropped by its run number.
    StopWorker();
    if (m_jobs.empty()) return;
    const int run = ++m_nRun;
    m_worker = std::thread([this, run] { ConvertThread(run); });
    m_pCreateMp3->Enable(false);
    m_pPublish->Enable(false);
}

void ConvertMP4ToMP3Dlg::ConvertThread(int run) {
    int index = 0;
    for (const auto& [id, job] : m_jobs) {
        CSampleNotify notify(this, index, run);
        CopySettings(*m_settings[static_cast<size_t>(index)], m_converter);
        m_converter.notify = &notify;
        m_nStartTime.store(Millis());
        if (m_converter.cancel.load() != 0) break;
        if (!MakeFolder(job.Mp3Folder)) {
            notify.OnEvent(1, 0);
            break;
        }
        // A failed conversion has sent its event 1 to `notify`, which shows it.
        (void)MP4ToMP3Converter::Convert(m_converter, std::string(job.SourcePath.utf8_str()),
                                         std::string(job.Mp3FullPath.utf8_str()));
        m_converter.notify = nullptr;
        if (m_converter.cancel.load() != 0) break;
        ++index;
    }
    m_converter.notify = nullptr;
}

void ConvertMP4ToMP3Dlg::PostReport(const NotifyClientData& record, int run) {
    auto* event = new ConvertNotifyEvent(wxEVT_CONVERT_NOTIFY, ID_CONVERT_NOTIFY);
    event->record = std::make_shared<NotifyClientData>(record);
    event->run = run;
    wxQueueEvent(this, event);
}

void ConvertMP4ToMP3Dlg::OnConvertNotify(ConvertNotifyEvent& event) {
    std::shared_ptr<NotifyClientData> record = std::move(event.record);
    if (!record || event.run != m_nRun) return;
    const auto clock = [](int s) { return std::make_tuple(s / 3600, s % 3600 / 60, s % 60); };
    switch (record->type) {
        case 1:
            m_pPublish->Enable(true);
            ShowBox(nullptr, _("Convert Error!"), "Message", wxOK | wxCENTRE);
            return;
        case 0:
            ++m_nConverted;
            m_pElapsed->SetLabel(FormatElapsed(Millis() - m_nStartTime.load(), true));
            break;
        case 3:
            m_pGauge->SetValue(record->percent);
            m_pElapsed->SetLabel(FormatElapsed(Millis() - m_nStartTime.load(), false));
            break;
        case 4: {
            const auto [h, m, s] = clock(record->duration);
            m_pDuration->SetLabel(wxString::Format(_("Duration: %02d:%02d:%02d"), h, m, s));
            break;
        }
        case 5:
            m_pChannels->SetLabel(wxString::Format(_("Channels: %d"), record->channels));
            break;
        case 6:
            m_pSampleRate->SetLabel(wxString::Format(_("Sample Rate: %d Hz"), record->sampleRate));
            break;
        default:
            break;
    }
    m_pProgressSizer->Layout();
    // The texts are longer than the empty ones the dialog was sized for.
    const wxSize best = GetBestSize(), now = GetSize();
    if (best.x > now.x || best.y > now.y) {
        SetSize(std::max(best.x, now.x), std::max(best.y, now.y));
        Layout();
    }
    if (m_nConverted == static_cast<int>(m_jobs.size())) {
        m_pPublish->Enable(true);
        m_results.clear();
        for (const auto& [id, job] : m_jobs) m_results.emplace_back(job.Mp3Path, job.File);
        // The last report follows the last file: the worker is on its way out.
        if (m_worker.joinable()) m_worker.join();
        EndModal(wxID_YES);
    }
}

void ConvertMP4ToMP3Dlg::StopWorker() {
    if (!m_worker.joinable()) return;
    // The converter reads the request before every sample, so the join is short.
    m_converter.cancel.store(1);
    m_worker.join();
    m_converter.cancel.store(0);
}

void ConvertMP4ToMP3Dlg::EndCancelled() {
    const bool started = m_worker.joinable() || m_nRun > 0;
    StopWorker();
    // Reports still on their way belong to no run any more.
    ++m_nRun;
    if (started) RemoveMP3Files();
    if (IsModal()) EndModal(wxID_NO);
}

void ConvertMP4ToMP3Dlg::OnCreateMP3Clicked(wxCommandEvent&) { m_pPublish->SetLabel(_("Publish")); }

void ConvertMP4ToMP3Dlg::OnCancel(wxCommandEvent&) { EndCancelled(); }

void ConvertMP4ToMP3Dlg::OnClose(wxCloseEvent&) { EndCancelled(); }

void ConvertMP4ToMP3Dlg::RemoveMP3Files() {
    for (const auto& [id, job] : m_jobs)
        if (wxFileName::FileExists(job.Mp3FullPath)) wxRemoveFile(job.Mp3FullPath);
    const wxString folder = PL7InfoProfile::GetInstance()->GetWorkDir() + "/mp3";
    // Stays while it holds anything else.
    if (wxFileName::DirExists(folder)) ::rmdir(folder.utf8_str());
}

}  // namespace player
