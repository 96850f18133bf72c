#include "poll_file.h"

#include <expat.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/core/log.h"

namespace {

// Counts element nesting with a parse of its own before the toolkit builds its
// tree: the toolkit frees that tree recursively, and a file nested a few
// hundred thousand levels deep overflows the stack.
class CDepthCheck {
public:
    explicit CDepthCheck(XML_Parser parser) : m_parser(parser) {}

    static void XMLCALL OnStart(void* data, const XML_Char*, const XML_Char**) {
        auto* self = static_cast<CDepthCheck*>(data);
        if (++self->m_nDepth > kMaxPollFileDepth) {
            self->m_bTooDeep = true;
            XML_StopParser(self->m_parser, XML_FALSE);
        }
    }
    static void XMLCALL OnEnd(void* data, const XML_Char*) {
        --static_cast<CDepthCheck*>(data)->m_nDepth;
    }

    bool m_bTooDeep = false;

private:
    XML_Parser m_parser;
    int m_nDepth = 0;
};

bool NestsTooDeep(std::string_view bytes) {
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr),
                                                                   &XML_ParserFree);
    if (!parser) return true;
    CDepthCheck check(parser.get());
    XML_SetUserData(parser.get(), &check);
    XML_SetElementHandler(parser.get(), &CDepthCheck::OnStart, &CDepthCheck::OnEnd);
    // A malformed document is left to the toolkit's parser to refuse.
    (void)XML_Parse(parser.get(), bytes.data(), static_cast<int>(bytes.size()), XML_TRUE);
    return check.m_bTooDeep;
}

// False, with the reason in the developer's trace, for a text longer than a poll holds.
bool FitsInAPoll(const wxString& text, const char* what, size_t question) {
    if (text.length() <= kMaxPollTextLength) return true;
    V7_LOG_ERROR(
        "quizcraft",
        "question %zu of the poll file has %s of %zu characters, more than the %zu a poll holds; the file is "
        "not opened",
        question, what, static_cast<size_t>(text.length()),
        static_cast<size_t>(kMaxPollTextLength));
    return false;
}

bool ReadChoiceList(const wxXmlNode* list, size_t question, std::vector<wxString>& answers) {
    for (const wxXmlNode* choice = list->GetChildren(); choice; choice = choice->GetNext()) {
        if (choice->GetType() != wxXML_ELEMENT_NODE || choice->GetName() != "Choice") continue;
        wxString description;
        if (!choice->GetAttribute("Description", &description)) continue;
        if (!FitsInAPoll(description, "an answer", question)) return false;
        answers.push_back(description);
    }
    return true;
}

// The item as question `number` (1-based); false for an item with a text too long.
bool ReadVoteItem(const wxXmlNode* item, size_t number, PollQuestion& q) {
    // Every item starts from the same defaults as a new question in the editor,
    // so an item that leaves a value out does not inherit the previous item's.
    q = PollQuestion();
    for (const wxXmlNode* child = item->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        const wxString& name = child->GetName();
        wxString value;
        if (name == "Question") {
            if (!child->GetAttribute("value", &value)) continue;
            if (!FitsInAPoll(value, "a text", number)) return false;
            q.question = value;
        } else if (name == "VoteMode") {
            if (child->GetAttribute("value", &value)) q.VoteMode = value == "1" ? 1 : 0;
        } else if (name == "AnswerMode") {
            if (child->GetAttribute("value", &value)) q.AnswerMode = value == "1" ? 1 : 0;
        } else if (name == "ChoiceList") {
            if (!ReadChoiceList(child, number, q.answers)) return false;
        }
    }
    return true;
}

}  // namespace

bool ParsePollFile(std::string_view bytes, PollQuestions& questions) {
    if (bytes.size() > kMaxPollFileSize || NestsTooDeep(bytes)) return false;
    // The toolkit's parser is expat: it loads no external entity and no external
    // DTD, and refuses documents whose entities expand out of all proportion.
    wxMemoryInputStream input(bytes.data(), bytes.size());
    wxXmlDocument document;
    {
        // The parser reports its errors through the toolkit's log, which
        // would show a box of its own beside the program's.
        wxLogNull quiet;
        if (!document.Load(input) || !document.IsOk()) return false;
    }
    const wxXmlNode* root = document.GetRoot();
    if (!root) return false;

    PollQuestions read;
    for (const wxXmlNode* item = root->GetChildren(); item; item = item->GetNext()) {
        if (item->GetType() != wxXML_ELEMENT_NODE || item->GetName() != "VoteItem") continue;
        PollQuestion q;
        if (!ReadVoteItem(item, read.size() + 1, q)) return false;
        read.push_back(std::move(q));
    }
    questions.swap(read);
    return true;
}

bool LoadPollFile(const wxString& path, PollQuestions& questions) {
    // Without this check the XML stream would report a missing file in its own,
    // less helpful words. The caller tells the user; the reason goes to the
    // developer's trace.
    if (!wxFileName::FileExists(path)) {
        V7_LOG_ERROR("quizcraft", "can't open file '%s'", path.utf8_string().c_str());
        return false;
    }
    wxLogNull quiet;  // a file that cannot be opened is reported by the caller alone
    wxFFile file(path, "rb");
    const wxFileOffset length = file.IsOpened() ? file.Length() : -1;
    if (length < 0) return false;
    if (static_cast<unsigned long long>(length) > kMaxPollFileSize) {
        V7_LOG_ERROR("quizcraft", "the poll file '%s' is larger than %s MiB",
                     path.utf8_string().c_str(), std::to_string(kMaxPollFileSize >> 20).c_str());
        return false;
    }
    std::string bytes(static_cast<size_t>(length), '\0');
    if (file.Read(bytes.data(), bytes.size()) != bytes.size()) return false;
    return ParsePollFile(bytes, questions);
}
