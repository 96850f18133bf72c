// Shared by the player's document tests: a home folder of the program's own (the
// profile lies below it) with the toolkit's base started, the error log captured,
// temporary folders, the standard zip tools run beside ours, and the command events
// the unpacker and the packer queue.
#pragma once

#include <wx/event.h>
#include <wx/log.h>
#include <wx/string.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace player_test {

// The program's temporary home folder.
const std::string& Home();

// Collects the messages logged while it lives, instead of printing them.
class CapturedLog : public wxLog {
public:
    CapturedLog();
    ~CapturedLog() override;

    std::vector<std::string> m_messages;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo& info) override;

private:
    wxLog* m_pPrevious;
};

// A folder below the temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

struct CommandResult {
    int nStatus = -1;       // the exit status, -1 when it did not exit
    std::string strOutput;  // standard output and error
};
CommandResult RunCommand(const std::string& command);

void WriteFile(const std::filesystem::path& path, const std::string& bytes);  // with its folders
std::string ReadFile(const std::filesystem::path& path);
// The names in a folder.
std::set<std::string> Listing(const std::filesystem::path& folder);
// Bytes that no compressor shrinks.
std::string RandomBytes(size_t count);

// Keeps the command events queued for it (taking the client data they carry).
class EventRecorder : public wxEvtHandler {
public:
    struct Record {
        int nId;
        int nValue;
        wxString strText;
        wxString strData;  // the wxStringClientData's text, when there was one
    };

    EventRecorder();
    // Delivers every event queued so far.
    void Deliver();
    std::vector<int> Values(int id) const;

    std::vector<Record> m_records;
};

}  // namespace player_test
