/*
 * Plays a calendar client from a script and logs what the caller does with it. The script is read
 * once, when the automation is made; automation, application and item then share that constant
 * script and one record through shared pointers, so an item can outlive the objects it came from
 * and still log its release. Calls log the scripted outcome first and then return it. Outcomes are
 * set per kind of call, not per object.
 */
#include "platform/desktop/invitation_automation_fake.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/files/no_inherit_file.h"

namespace v7::platform {

namespace {

constexpr std::size_t kScriptLimit = 64 * 1024;

// ReadScript repeats the flag defaults and assigns every flag, so a changed default has to be
// changed in both places; nRunningAfter keeps the value given here when the script does not name
// it.
struct FakeScript {
    bool bRegistered = true;
    int nRunningAfter = 1;
    bool bCreateItem = true;
    bool bSetProperty = true;
    bool bDisplay = true;
    std::string strRecordPath;
};

bool ReadScript(const std::string& path, FakeScript& script) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    // One byte more than the limit is asked for, so that an oversized script shows: 65536 bytes
    // are accepted, 65537 are refused.
    std::string text(kScriptLimit + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A script shorter than the buffer puts the stream into a failed state, which is expected;
    // gcount tells how much really came.
    text.resize(static_cast<size_t>(file.gcount()));
    if (text.size() > kScriptLimit) return false;

    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // getline leaves the CR of a CRLF line ending, which would otherwise turn "1" into a value
        // that is not "1".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
        // The split is at the first '=', so "record=/tmp/a=b" gives the path "/tmp/a=b". Nothing
        // is trimmed, and the last of several lines with the same name wins.
        values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    auto flag = [&values](const char* name, bool byDefault) {
        const auto found = values.find(name);
        // Only the exact text "1" is true; "true", "1 " and an empty value all give false.
        return found == values.end() ? byDefault : found->second == "1";
    };
    script.bRegistered = flag("registered", true);
    script.bCreateItem = flag("create_item", true);
    script.bSetProperty = flag("set_property", true);
    script.bDisplay = flag("display", true);
    if (const auto found = values.find("running_after"); found != values.end()) {
        // atoi gives 0 for text that is not a number, which then means the application is never
        // found.
        script.nRunningAfter = std::atoi(found->second.c_str());
    }
    const auto record = values.find("record");
    script.strRecordPath =
        record != values.end() && !record->second.empty() ? record->second : path + ".record";
    return true;
}

// Appends one line per call; each line is flushed at once, because the
// program may end straight after the call.
class CFakeRecord {
public:
    explicit CFakeRecord(std::string path)
        : m_strPath(std::move(path)), m_start(std::chrono::steady_clock::now()) {}

    // An empty argument still gets its field, so a release reads "12 TAB ReleaseItem TAB"; an
    // empty result leaves its field out. The result is written unescaped, so it must be a plain
    // word.
    void Add(const std::string& call, const std::string& argument, const std::string& result = {}) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - m_start);
        std::string line =
            std::to_string(elapsed.count()) + "\t" + call + "\t" + EscapeRecordText(argument);
        if (!result.empty()) line += "\t" + result;
        line += "\n";
        // Append mode keeps the lines of earlier runs in the same record. When the file cannot be
        // opened, the line is dropped and the call goes on.
        if (std::FILE* file = OpenFileNoInherit(m_strPath.c_str(), "ab")) {
            std::fwrite(line.data(), 1, line.size(), file);
            std::fclose(file);
        }
    }

private:
    std::string m_strPath;
    std::chrono::steady_clock::time_point m_start;
};

const char* Outcome(bool ok) { return ok ? "ok" : "failed"; }

class CFakeItem : public IInvitationItem {
public:
    CFakeItem(std::shared_ptr<const FakeScript> script, std::shared_ptr<CFakeRecord> record)
        : m_pScript(std::move(script)), m_pRecord(std::move(record)) {}
    // Logging from the destructor lets a record show when, and in which order, the caller let go
    // of its objects.
    ~CFakeItem() override { m_pRecord->Add("ReleaseItem", ""); }

    bool SetSubject(const std::string& text) override { return Put("Subject", text); }
    bool SetLocation(const std::string& text) override { return Put("Location", text); }
    bool SetBody(const std::string& text) override { return Put("Body", text); }
    bool Display(bool modal) override {
        // The modal flag is only logged; the call returns at once either way.
        m_pRecord->Add("Display", modal ? "true" : "false", Outcome(m_pScript->bDisplay));
        return m_pScript->bDisplay;
    }

private:
    bool Put(const char* property, const std::string& text) {
        m_pRecord->Add(property, text, Outcome(m_pScript->bSetProperty));
        return m_pScript->bSetProperty;
    }

    std::shared_ptr<const FakeScript> m_pScript;
    std::shared_ptr<CFakeRecord> m_pRecord;
};

class CFakeApplication : public IInvitationApplication {
public:
    CFakeApplication(std::shared_ptr<const FakeScript> script, std::shared_ptr<CFakeRecord> record)
        : m_pScript(std::move(script)), m_pRecord(std::move(record)) {}
    ~CFakeApplication() override { m_pRecord->Add("ReleaseApplication", ""); }

    std::unique_ptr<IInvitationItem> CreateItem(int kind) override {
        // The kind is logged but not checked, unlike on the desktop, where any kind but the
        // appointment gives null.
        m_pRecord->Add("CreateItem", std::to_string(kind), Outcome(m_pScript->bCreateItem));
        if (!m_pScript->bCreateItem) return nullptr;
        return std::make_unique<CFakeItem>(m_pScript, m_pRecord);
    }

private:
    std::shared_ptr<const FakeScript> m_pScript;
    std::shared_ptr<CFakeRecord> m_pRecord;
};

class CFakeAutomation : public IInvitationAutomation {
public:
    explicit CFakeAutomation(FakeScript script)
        : m_pScript(std::make_shared<const FakeScript>(std::move(script))),
          m_pRecord(std::make_shared<CFakeRecord>(m_pScript->strRecordPath)) {}

    bool IsClassRegistered(const std::string& programId) override {
        // The program identifier is logged, not compared: the script alone decides.
        m_pRecord->Add("IsClassRegistered", programId, m_pScript->bRegistered ? "yes" : "no");
        return m_pScript->bRegistered;
    }
    std::unique_ptr<IInvitationApplication> GetRunningObject(
        const std::string& programId) override {
        // Counts every call, whatever identifier it names. With running_after=3 the first two
        // tries give null, and the third and all later ones an application.
        ++m_nTries;
        const bool running = m_pScript->nRunningAfter > 0 && m_nTries >= m_pScript->nRunningAfter;
        m_pRecord->Add("GetRunningObject", programId, running ? "running" : "none");
        if (!running) return nullptr;
        return std::make_unique<CFakeApplication>(m_pScript, m_pRecord);
    }

private:
    // Must stay declared before m_pRecord, whose initialiser reads the path out of it.
    std::shared_ptr<const FakeScript> m_pScript;
    std::shared_ptr<CFakeRecord> m_pRecord;
    int m_nTries = 0;
};

}  // namespace

std::unique_ptr<IInvitationAutomation> MakeFakeInvitationAutomation(const std::string& scriptPath) {
    FakeScript script;
    if (!ReadScript(scriptPath, script)) return nullptr;
    return std::make_unique<CFakeAutomation>(std::move(script));
}

// The backslash is escaped as well, since otherwise a backslash followed by 't' in the text would
// come back as a tab.
std::string EscapeRecordText(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string UnescapeRecordText(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end has nothing to pair with and is kept.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        // Taking both characters in one step keeps an escaped backslash from pairing with what
        // follows: backslash, backslash, 'n' comes back as a backslash and an 'n', not as a line
        // break.
        const char next = text[++i];
        out += next == 't' ? '\t' : next == 'r' ? '\r' : next == 'n' ? '\n' : next;
    }
    return out;
}

}  // namespace v7::platform
