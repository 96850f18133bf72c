#include "poll_file.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

namespace {

void ReadChoiceList(const wxXmlNode* list, std::vector<wxString>& answers) {
    for (const wxXmlNode* choice = list->GetChildren(); choice; choice = choice->GetNext()) {
        if (choice->GetType() != wxXML_ELEMENT_NODE || choice->GetName() != "Choice") continue;
        wxString description;
        if (choice->GetAttribute("Description", &description)) answers.push_back(description);
    }
}

PollQuestion ReadVoteItem(const wxXmlNode* item) {
    // Every item starts from the same defaults as a new question in the editor,
    // so an item that leaves a value out does not inherit the previous item's.
    PollQuestion q;
    for (const wxXmlNode* child = item->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        const wxString& name = child->GetName();
        wxString value;
        if (name == "Question") {
            if (child->GetAttribute("value", &value)) q.question = value;
        } else if (name == "VoteMode") {
            if (child->GetAttribute("value", &value)) q.VoteMode = value == "1" ? 1 : 0;
        } else if (name == "AnswerMode") {
            if (child->GetAttribute("value", &value)) q.AnswerMode = value == "1" ? 1 : 0;
        } else if (name == "ChoiceList") {
            ReadChoiceList(child, q.answers);
        }
    }
    return q;
}

}  // namespace

bool LoadPollFile(const wxString& path, PollQuestions& questions) {
    // Without this check the XML stream would report a missing file in its own,
    // less helpful words.
    if (!wxFileName::FileExists(path)) {
        wxLogError("can't open file '%s'", path);
        return false;
    }
    // The toolkit's parser is expat: it loads no external entity and no external
    // DTD, and refuses documents whose entities expand out of all proportion.
    wxXmlDocument document;
    if (!document.Load(path) || !document.IsOk()) return false;
    const wxXmlNode* root = document.GetRoot();
    if (!root) return false;

    PollQuestions read;
    for (const wxXmlNode* item = root->GetChildren(); item; item = item->GetNext()) {
        if (item->GetType() == wxXML_ELEMENT_NODE && item->GetName() == "VoteItem")
            read.push_back(ReadVoteItem(item));
    }
    questions.swap(read);
    return true;
}
