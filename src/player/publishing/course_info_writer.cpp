// The course information writer: the publishing record into the loaded info.xml, in
// the order the published copy needs it, and the scene notes held back for an upload
// without them.
#include <wx/datetime.h>
#include <wx/filename.h>

#include "document/info_xml.h"
#include "document/pl7_info_profile.h"
#include "publishing/network_publishing.h"

namespace player {

namespace {

wxString DateText(const wxDateTime& time) { return time.Format("%Y-%m-%d %H:%M:%S"); }

wxXmlNode* Child(wxXmlNode* parent, const wxString& name) {
    return parent ? FindSiblingElement(parent->GetChildren(), name) : nullptr;
}

wxXmlNode* AddText(wxXmlNode* parent, const wxString& name, const wxString& text) {
    wxXmlNode* element = InsertFirstElement(parent, name);
    if (element) SetElementText(element, text);
    return element;
}

// Empties the text of a Notes element that has one.
void EmptyText(wxXmlNode* element) {
    wxXmlNode* text = element->GetChildren();
    if (text && (text->GetType() == wxXML_TEXT_NODE || text->GetType() == wxXML_CDATA_SECTION_NODE))
        text->SetContent(wxString());
}

}  // namespace

bool NetworkPublishing::WriteCourseInfo() {
    const wxString now = DateText(m_fnClock ? m_fnClock() : wxDateTime::Now());
    wxXmlNode* course = Find("Info/Course");
    if (!course || !Find("Info/Course/ID")) return false;
    wxXmlNode* info = Find("Info");
    FixAudioSources();

    if (!m_publishInfo.courseTitle.empty())
        WriteChildElement(course, "Title", m_publishInfo.courseTitle);

    if (wxXmlNode* description = Child(course, "Description")) {
        if (!m_publishInfo.description.empty())
            SetElementText(description, m_publishInfo.description);
    } else {
        AddText(course, "Description", m_publishInfo.description);
    }

    if (!m_publishInfo.logoFile.empty()) {
        const wxString name = wxFileName(m_publishInfo.logoFile).GetFullName();
        const wxString value = name.empty() ? wxString() : "images/" + name;
        wxXmlNode* logo = Child(course, "Logo");
        if (!logo) {
            AddText(course, "Logo", value);
        } else if (GetElementText(logo).empty() ||
                   GetElementText(logo).IsSameAs("Images/", false)) {
            SetElementText(logo, value);
        } else {
            // The description names a picture of its own: the chosen one is not packed.
            m_publishInfo.logoFile.clear();
        }
    }

    if (wxXmlNode* date = Child(course, "Date")) {
        if (!m_publishInfo.createDate.empty()) {
            WriteChildElement(date, "CreateDate", m_publishInfo.createDate);
            WriteChildElement(date, "PublishDate", now);
            WriteChildElement(date, "ExpireDate", m_publishInfo.expireDate);
        }
    } else {
        if (m_publishInfo.createDate.empty()) m_publishInfo.createDate = now;
        wxXmlNode* added = InsertFirstElement(course, "Date");
        if (!added) return false;
        AddText(added, "CreateDate", m_publishInfo.createDate);
        AddText(added, "PublishDate", now);
        AddText(added, "ExpireDate", m_publishInfo.expireDate);
    }

    if (wxXmlNode* security = Child(course, "Security")) {
        if (!UpdateSecurity(security)) return false;
    } else if (!WriteSecurity(course)) {
        return false;
    }
    if (Child(course, "Podcast") ? !ReplacePodcast(course) : !WritePodcast(course)) return false;
    if (Child(info, "Author") ? !ReplaceAuthor(info) : !WriteAuthor(info)) return false;

    if (m_publishInfo.toBlackboard || m_publishInfo.toMoodle) {
        const wxString kind = m_publishInfo.toMoodle ? "Moodle" : "BB";
        if (Child(info, kind) ? !ReplaceLmsSection(info, kind) : !WriteLmsSection(info, kind))
            return false;
        if (Child(info, "ServerSetting") ? !ReplaceServerSetting(info, true)
                                         : !WriteServerSetting(info, true))
            return false;
    } else if (Child(info, "ServerSetting") ? !ReplaceServerSetting(info, false)
                                            : !WriteServerSetting(info, false)) {
        return false;
    }

    wxXmlNode* recording = Find("Info/Recording");
    const bool stripped = !m_publishInfo.publishNotes && recording;
    if (stripped) StripSceneNotes(recording);

    const bool saved = GetDocument().Save();
    if (!saved) {
        // Nothing goes out: the notes stay where they were.
        if (stripped) RestoreSceneNotes(recording);
        return false;
    }
    if ((m_lmsInfoAdded || IsPublishInfoChanged()) && m_fnModified) m_fnModified();
    return true;
}

bool NetworkPublishing::StripSceneNotes(wxXmlNode* recording) {
    m_strippedNotes.clear();
    m_strippedNotesInOrder.clear();
    for (wxXmlNode* notes : SceneNotesInOrder(recording))
        m_strippedNotesInOrder.push_back(GetElementText(notes));
    for (wxXmlNode* chapter = recording ? recording->GetChildren() : nullptr; chapter;
         chapter = chapter->GetNext()) {
        if (chapter->GetType() != wxXML_ELEMENT_NODE || chapter->GetName() != "Chapter") continue;
        std::map<wxString, wxString> scenes;
        wxString chapterId;
        for (wxXmlNode* child = chapter->GetChildren(); child; child = child->GetNext()) {
            if (child->GetType() != wxXML_ELEMENT_NODE) continue;
            if (child->GetName() == "ID") {
                chapterId = GetElementText(child);
                if (!scenes.empty()) m_strippedNotes.emplace(chapterId, scenes);
            } else if (child->GetName() == "Scenes") {
                scenes.clear();
                for (wxXmlNode* scene = child->GetChildren(); scene; scene = scene->GetNext()) {
                    if (scene->GetType() != wxXML_ELEMENT_NODE || scene->GetName() != "Scene")
                        continue;
                    wxString sceneId, notes;
                    for (wxXmlNode* field = scene->GetChildren(); field; field = field->GetNext()) {
                        if (field->GetType() != wxXML_ELEMENT_NODE) continue;
                        if (field->GetName() == "ID") {
                            sceneId = GetElementText(field);
                            if (!notes.empty()) scenes.emplace(sceneId, notes);
                        } else if (field->GetName() == "Notes") {
                            notes = GetElementText(field);
                            EmptyText(field);
                            if (!sceneId.empty()) scenes.emplace(sceneId, notes);
                        }
                    }
                }
                if (!chapterId.empty() && !scenes.empty())
                    m_strippedNotes.emplace(chapterId, scenes);
            }
        }
    }
    return true;
}

}  // namespace player
