/*
 * Gives the player's tests a temporary home and a started wx base, and captures logs and command
 * events for them. The environment registers itself during static initialisation, so its SetUp
 * runs before the first test and its TearDown after the last. Home() is empty until SetUp has run.
 */
#include "player_test_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <wx/app.h>
#include <wx/clntdata.h>
#include <wx/init.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "test_event_loop.h"
#include "test_temp.h"

namespace player_test {

namespace fs = std::filesystem;

namespace {

std::string g_home;

class PlayerTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = v7test::RunTempPath("v7-player-home-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // The variables are changed before wxInitialize, so paths worked out from the environment
        // afterwards lie below the temporary home.
        g_home = pattern;
        ::setenv("HOME", g_home.c_str(), 1);
        ::unsetenv("XDG_DOCUMENTS_DIR");
        ::unsetenv("XDG_CONFIG_HOME");
        ASSERT_TRUE(wxInitialize());
        v7test::ActivateTestEventLoop();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: event loop, toolkit, then the folder.
        v7test::EndTestEventLoop();
        wxUninitialize();
        std::error_code ignored;
        fs::remove_all(g_home, ignored);
    }
};

// GoogleTest owns the environment and deletes it.
[[maybe_unused]] auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new PlayerTestEnvironment);

}  // namespace

const std::string& Home() { return g_home; }

// Keeps the replaced target, so nested captures must end in reverse order.
CapturedLog::CapturedLog() : m_pPrevious(wxLog::SetActiveTarget(this)) {}

CapturedLog::~CapturedLog() { wxLog::SetActiveTarget(m_pPrevious); }

void CapturedLog::DoLogRecord(wxLogLevel, const wxString& text, const wxLogRecordInfo&) {
    m_messages.push_back(std::string(text.utf8_str()));
}

EventRecorder::EventRecorder() {
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
        Record record{event.GetId(), event.GetInt(), event.GetString(), wxString()};
        if (auto* data = dynamic_cast<wxStringClientData*>(event.GetClientObject()))
            record.strData = data->GetData();
        // The handler frees the client object, after its text has been copied into the record.
        delete event.GetClientObject();
        m_records.push_back(record);
    });
}

void EventRecorder::Deliver() {
    // The base library's application object: no GUI application runs here.
    wxAppConsole* app = wxAppConsole::GetInstance();
    while (app->HasPendingEvents()) app->ProcessPendingEvents();
}

std::vector<int> EventRecorder::Values(int id) const {
    std::vector<int> values;
    for (const Record& record : m_records) {
        if (record.nId == id) values.push_back(record.nValue);
    }
    return values;
}

}  // namespace player_test
