#include "poll_file.h"

#include "platform/files/atomic_file.h"
#include "platform/core/log.h"
#include "platform/core/text_encoding.h"

#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Characters that XML 1.0 cannot carry at all, not even as a reference. A text
// control can hold them (pasted control codes); writing them would make a file
// that no reader accepts, so they are left out.
bool IsXmlChar(wxUniChar::value_type c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

void AppendEscaped(std::string& out, const wxString& value) {
    for (wxString::const_iterator it = value.begin(); it != value.end(); ++it) {
        const wxUniChar::value_type c = (*it).GetValue();
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\r':
                out += "&#xD;";
                break;
            case '\n':
                out += "&#xA;";
                break;
            case '\t':
                out += "&#x9;";
                break;
            default:
                if (IsXmlChar(c)) v7::platform::AppendUtf8(out, c);
                break;
        }
    }
}

void AppendAttribute(std::string& out, const char* name, const wxString& value) {
    out += ' ';
    out += name;
    out += "=\"";
    AppendEscaped(out, value);
    out += '"';
}

void NewLine(std::string& out, int level) {
    out += '\n';
    out.append(static_cast<size_t>(2 * level), ' ');
}

void AppendValueElement(std::string& out, const char* name, const wxString& value) {
    NewLine(out, 2);
    out += '<';
    out += name;
    AppendAttribute(out, "value", value);
    out += "/>";
}

// The file a save writes: through symbolic links (also one whose target does
// not exist yet) to the file they name, so the link stays a link.
std::string ResolveLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
        std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size()) break;
        target.resize(static_cast<size_t>(n));
        if (target.front() != '/') {
            const size_t slash = path.rfind('/');
            if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
        }
        path = target;
    }
    return path;
}

}  // namespace

std::string FormatPollFile(const PollQuestions& questions) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (questions.empty()) {
        out += "<MorvanexVote/>\n";
        return out;
    }
    out += "<MorvanexVote>";
    for (size_t i = 0; i < questions.size(); ++i) {
        const PollQuestion& q = questions[i];
        NewLine(out, 1);
        out += "<VoteItem>";
        AppendValueElement(out, "Title", wxString("Q") + std::to_string(i + 1));
        AppendValueElement(out, "Question", q.question);
        AppendValueElement(out, "VoteMode", q.VoteMode == 1 ? "1" : "0");
        AppendValueElement(out, "AnswerMode", q.AnswerMode == 1 ? "1" : "0");
        NewLine(out, 2);
        if (q.answers.empty()) {
            out += "<ChoiceList/>";
        } else {
            out += "<ChoiceList>";
            for (size_t n = 0; n < q.answers.size(); ++n) {
                NewLine(out, 3);
                out += "<Choice";
                AppendAttribute(out, "id", wxString(std::to_string(n + 1)));
                AppendAttribute(out, "Description", q.answers[n]);
                out += "/>";
            }
            NewLine(out, 2);
            out += "</ChoiceList>";
        }
        NewLine(out, 1);
        out += "</VoteItem>";
    }
    out += "\n</MorvanexVote>\n";
    return out;
}

long FirstQuestionTooLong(const PollQuestions& questions) {
    const auto tooLong = [](const wxString& text) { return text.length() > kMaxPollTextLength; };
    for (size_t i = 0; i < questions.size(); ++i) {
        const PollQuestion& q = questions[i];
        if (tooLong(q.question) || std::any_of(q.answers.begin(), q.answers.end(), tooLong))
            return static_cast<long>(i);
    }
    return -1;
}

bool SavePollFile(const PollQuestions& questions, const wxString& path) {
    // A file the reader refuses would lose the whole poll at its next opening.
    const long tooLong = FirstQuestionTooLong(questions);
    if (tooLong >= 0) {
        V7_LOG_ERROR("quizcraft",
                     "question %s holds a text longer than %s characters; '%s' is not written",
                     std::to_string(tooLong + 1).c_str(),
                     std::to_string(kMaxPollTextLength).c_str(), path.utf8_string().c_str());
        return false;
    }
    const std::string bytes = FormatPollFile(questions);
    const wxScopedCharBuffer name = path.fn_str();
    if (!name.data() || name.length() == 0) return false;
    const std::string resolved = ResolveLinks(name.data());
    const char* target = resolved.c_str();

    v7::platform::CAtomicFile file;
    if (!file.Create(resolved + ".XXXXXX")) {
        // The caller tells the user; a second box of the toolkit's would repeat it.
        V7_LOG_ERROR("quizcraft", "can't open file '%s'", path.utf8_string().c_str());
        return false;
    }
    // Keep the permissions of the file being replaced; a new file gets the usual
    // ones for a document (0666 less the umask), not mkstemp's private 0600.
    struct stat old {};
    mode_t mode;
    if (::stat(target, &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const bool ok = file.SetMode(mode) && file.Write(bytes) && file.Flush() && file.Replace(target);
    if (!ok) {
        V7_LOG_ERROR("quizcraft", "can't write file '%s': %s", path.utf8_string().c_str(),
                     std::strerror(file.ErrorNumber()));
    }
    return ok;
}
