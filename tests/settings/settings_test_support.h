#pragma once
// What the settings tests share: a program folder and a profile folder of
// their own under a temporary folder, with the templates the installation lays
// beside the program; message boxes and choosers that the tests answer; and
// fresh configuration objects for every case.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include <wx/string.h>

#include "config/message_box.h"
#include "settings_locations.h"

namespace settings_test {

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
bool IsFolder(const std::string& path);
unsigned ModeOf(const std::string& path);
// Names in a folder, sorted; empty when it cannot be read.
std::vector<std::string> ListFolder(const std::string& path);
// What a shell command prints on its standard output.
std::string Shell(const std::string& command);
// A value as crudini reads it from the file; "<missing>" when the key is not there.
// crudini reads the whole file once for each content it has had, and answers as
// its --get does: sections by their exact name, keys in any case.
std::string Crudini(const std::string& file, const std::string& group, const std::string& key);
// A toolkit text as UTF-8.
std::string Text(const wxString& text);

// Templates as a small installation ships them.
extern const char kGeneralTemplate[];
extern const char kServerTemplate[];
extern const char kConfRecordTemplate[];
extern const char kScheduleTemplate[];

// Records every box and answers the choosers from queues (empty: cancelled).
class CRecordingPrompts : public IMessageBox {
public:
    struct Shown {
        std::string strText;
        std::string strCaption;
        MessageIcon icon;
    };

    CRecordingPrompts() { SetMessageBox(this); }
    ~CRecordingPrompts() override { SetMessageBox(nullptr); }

    void ShowMessage(const std::string& text, const std::string& caption) override {
        m_shown.push_back({text, caption, MessageIcon::kInformation});
    }
    void ShowMessageWithIcon(const std::string& text, const std::string& caption,
                             MessageIcon icon) override {
        m_shown.push_back({text, caption, icon});
    }
    std::string ChooseFolder(const std::string&, const std::string&) override { return Next(); }
    std::string ChooseFile(const FileChooserRequest&) override { return Next(); }

    std::vector<Shown> m_shown;
    std::deque<std::string> m_answers;

private:
    std::string Next() {
        if (m_answers.empty()) return std::string();
        std::string answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
};

// A temporary root holding program/ (with config/ templates) and profile/.
class SettingsFoldersTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Lays the four templates (or some of them) into program/config.
    void LayTemplates(bool general = true, bool server = true, bool confRecord = true,
                      bool schedule = true);
    void MakeScheduleFolder();
    // Drops every configuration object of the process unsaved.
    static void ReleaseConfigs();

    std::string m_strRoot;
    SettingsLocations m_where;
};

}  // namespace settings_test
