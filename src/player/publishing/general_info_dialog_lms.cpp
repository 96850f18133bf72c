// The LMS course and folder lists of the general information dialog: the course list
// loaded on the dialog's worker thread, the folder list of a chosen course, and the
// labels of folders the LMS gave no name (numbered topics, or week ranges counted from
// the course's start date).
#include <wx/busyinfo.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include <algorithm>

#include "publishing/doc_publisher.h"
#include "publishing/general_info_dialog.h"

namespace player {

// Shared by the dialog and its worker thread through shared_ptr, so whichever lets go last frees
// it; a null dialog tells the worker that nobody waits for its result.
struct GeneralInfoDialog::WorkerLink {
    std::mutex lock;  // guards dialog
    GeneralInfoDialog* dialog = nullptr;
};

namespace {
wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }
}  // namespace

std::vector<wxString> GeneralInfoDialog::SortedCourseIds(const std::vector<CourseEntry>& courses) {
    std::vector<wxString> ids;
    for (const CourseEntry& course : courses) ids.push_back(FromUtf8(course.DisplayID));
    // The sort ignores case, and ids that differ only in case keep their loaded order: "bio",
    // "Art", "BIO" become "Art", "bio", "BIO". m_courses itself stays in loaded order, which
    // GetCourseFolders relies on.
    std::stable_sort(ids.begin(), ids.end(),
                     [](const wxString& a, const wxString& b) { return a.CmpNoCase(b) < 0; });
    return ids;
}

void GeneralInfoDialog::StartCourseWorker() {
    // A worker not yet joined bars a second start: assigning to a joinable std::thread would end
    // the program.
    if (!m_pPublisher || !m_pRecord || m_worker.joinable()) return;
    // The disabler comes before the notice, so it acts on the windows already open; this dialog is
    // exempt and stays enabled while the list loads.
    m_pDisabler = std::make_unique<wxWindowDisabler>(this);
    m_pBusy = std::make_unique<wxBusyInfo>(_("Getting LMS courses..."));
    m_pLink = std::make_shared<WorkerLink>();
    m_pLink->dialog = this;
    m_pStopWorker = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<WorkerLink> link = m_pLink;
    std::shared_ptr<std::atomic<bool>> stop = m_pStopWorker;
    DocPublisher* publisher = m_pPublisher;
    const wxString author = m_pRecord->authorName;
    // The thread gets copies and shared pointers instead of this, and the author's name is copied
    // beforehand, so it never reads the record. The publisher is a bare pointer and must last
    // until the join.
    m_worker = std::thread([link, stop, publisher, author] {
        std::vector<CourseEntry> courses;
        wxString message;
        const bool ok =
            publisher->GetCourseList(author, courses, message, [stop] { return stop->load(); });
        // The lock is held from the check to the end of CallAfter, so StopCourseWorker cannot
        // clear dialog in between. CallAfter only queues the result; OnCoursesLoaded then runs on
        // the GUI thread, where controls may be touched.
        std::lock_guard<std::mutex> guard(link->lock);
        if (!link->dialog || stop->load()) return;
        link->dialog->CallAfter([dialog = link->dialog, ok, courses, message] {
            dialog->OnCoursesLoaded(ok, courses, message);
        });
    });
}

void GeneralInfoDialog::StopCourseWorker() {
    if (m_pLink) {
        // The inner block gives the lock back before the join; holding it would deadlock with a
        // worker waiting for it. Once dialog is null, no further result is queued.
        std::lock_guard<std::mutex> guard(m_pLink->lock);
        m_pLink->dialog = nullptr;
    }
    if (m_pStopWorker) m_pStopWorker->store(true);
    if (m_worker.joinable()) m_worker.join();
}

void GeneralInfoDialog::EndBusy() {
    m_pBusy.reset();
    m_pDisabler.reset();
}

void GeneralInfoDialog::OnCoursesLoaded(bool ok, const std::vector<CourseEntry>& courses,
                                        const wxString& message) {
    // Queuing this call is the worker's last act, so the join waits briefly at most and leaves
    // m_worker ready for another start.
    if (m_worker.joinable()) m_worker.join();
    EndBusy();
    m_courses = courses;
    m_pCourse->Clear();
    if (!ok) {
        m_courses.clear();
        Message(wxGetTranslation(message), _("Error"), wxOK | wxICON_ERROR);
    } else {
        for (const wxString& id : SortedCourseIds(m_courses)) m_pCourse->Append(id);
        if (m_pCourse->GetCount() > 0) m_pCourse->SetSelection(0);
    }
    RefreshFolders();
}

void GeneralInfoDialog::LoadCourses() {
    if (!m_pPublisher || !m_pRecord) return;
    std::vector<CourseEntry> courses;
    wxString message;
    bool ok = false;
    {
        wxWindowDisabler disabler(this);
        wxBusyInfo busy(_("Getting LMS courses..."));
        ok = m_pPublisher->GetCourseList(m_pRecord->authorName, courses, message);
    }
    OnCoursesLoaded(ok, courses, message);
}

void GeneralInfoDialog::OnCourseChosen(wxCommandEvent&) { RefreshFolders(); }

void GeneralInfoDialog::RefreshFolders() {
    const wxString course = m_pCourse->GetStringSelection();
    m_pFolder->Clear();
    // The blank entry goes in first, so the selection below rests on it until the user picks a
    // folder.
    if ((m_pRecord && m_pRecord->toMoodle) || IsKind("Moodle")) m_pFolder->Append(wxString());
    for (const wxString& name : GetCourseFolders(course)) m_pFolder->Append(name);
    if (m_pFolder->GetCount() > 0) m_pFolder->SetSelection(0);
}

std::vector<wxString> GeneralInfoDialog::GetCourseFolders(const wxString& displayId) {
    const auto course = std::find_if(
        m_courses.begin(), m_courses.end(),
        [&](const CourseEntry& entry) { return FromUtf8(entry.DisplayID) == displayId; });
    if (displayId.empty() || course == m_courses.end()) return {};
    // The first course in loaded order, not in the sorted list, has its folders taken from its
    // entry; for the others the publisher is asked.
    if (course == m_courses.begin()) {
        m_folders = course->folders;
    } else {
        wxString message;
        bool ok = false;
        {
            wxWindowDisabler disabler(this);
            wxBusyInfo busy(_("Getting LMS course folders..."));
            ok = m_pPublisher && m_pPublisher->GetCourseFolderList(displayId, m_folders, message);
        }
        if (!ok) {
            m_folders.clear();
            Message(message, _("Error"), wxOK | wxICON_ERROR);
            return {};
        }
    }
    const wxString format = FromUtf8(course->SectionFormat);
    const wxString start = FromUtf8(course->StartDate);
    std::vector<wxString> names;
    for (FolderEntry& folder : m_folders) {
        // Afterwards Section holds what FolderSection hands out: an unnamed folder with section
        // "3" in the "topics" format is named "Topic 3" and keeps "3", whereas a named one has its
        // section replaced by its name.
        if (!folder.Section.empty() && folder.Name.empty())
            folder.Name =
                std::string(FolderLabel(format, start, FromUtf8(folder.Section)).utf8_str());
        else
            folder.Section = folder.Name;
        names.push_back(FromUtf8(folder.Name));
    }
    return names;
}

wxString GeneralInfoDialog::FolderLabel(const wxString& format, const wxString& startDate,
                                        const wxString& section) {
    long number = 0;
    if (!section.ToLong(&number, 10)) return wxString();
    if (format == "topics" || format == "topcoll")
        return wxString::Format(wxGetTranslation("Topic %ld"), number);
    if (format == "weeks" || format == "weekcoll") {
        wxDateTime start;
        wxString::const_iterator end;
        if (!startDate.empty() && start.ParseDate(startDate, &end))
            return WeekRangeLabel(start, number);
    }
    return wxString();
}

wxString GeneralInfoDialog::WeekRangeLabel(const wxDateTime& start, long week) {
    // A week far outside any course gives no label rather than an absurd date.
    if (!start.IsValid() || week < -1000 || week > 1000) return wxString();
    // Week 1 begins on the start date itself: with a start on 2 September, week 3 begins 7 * 3 - 7
    // = 14 days later, and the untranslated label reads "16 September - 22 September".
    const wxDateTime first = start + wxDateSpan::Days(static_cast<int>(7 * week - 7));
    const wxDateTime last = first + wxDateSpan::Days(6);
    const auto dayText = [](const wxDateTime& day) {
        wxString text = wxGetTranslation("[day] [month]");
        text.Replace("[day]", wxString::Format("%d", static_cast<int>(day.GetDay())), false);
        text.Replace("[month]", MonthName(static_cast<int>(day.GetMonth())), false);
        return text;
    };
    return dayText(first) + " - " + dayText(last);
}

wxString GeneralInfoDialog::MonthName(int month) {
    static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
    if (month < 0 || month > 11) return wxString();
    return wxGetTranslation(kMonths[month]);
}

wxString GeneralInfoDialog::FolderSection(const wxString& folderName) const {
    // Case is ignored and the first folder of that name wins; an unknown name gives an empty
    // string.
    for (const FolderEntry& folder : m_folders)
        if (FromUtf8(folder.Name).IsSameAs(folderName, false)) return FromUtf8(folder.Section);
    return wxString();
}

}  // namespace player
