// Shared by the publishing tests: the stand-in server's services set up, the requests it
// logged, a recording's work folder, and stand-ins for the user (message boxes, prompts,
// the login dialog, the progress window) and for the roads.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/session/login_session.h"
#include "config/message_box.h"
#include "document/pl7_info_profile.h"
#include "publishing/doc_publisher.h"
#include "publishing/network_publishing.h"
#include "test_server.h"

namespace publishing_test {

inline constexpr char kEnvelopePath[] = "/morvanex-idm/v7/ci/default.asp";

// POSTs a setup to one of the server's services ("/__account/setup", "/__publishing/setup").
bool SetUpService(v7test::TestServer& server, const std::string& path, const std::string& json);
// A JSON text value of the text (quotes and backslashes escaped), for a setup.
std::string Json(const std::string& text);
// The request targets (path and query) the server logged for a path, in order.
std::vector<std::string> Targets(v7test::TestServer& server, const std::string& path);
// The targets of one functionid of default.asp.
std::vector<std::string> Operations(v7test::TestServer& server, const std::string& functionId);
// The info.xml of the packages the stand-in server stored below `serverRoot`
// (the last one that holds it); empty when none arrived.
std::string ReceivedInfoXml(const std::string& serverRoot);

// Records every box instead of showing it.
class RecordingBox : public IMessageBox {
public:
    RecordingBox() { SetMessageBox(this); }
    ~RecordingBox() override { SetMessageBox(nullptr); }
    void ShowMessage(const std::string& text, const std::string& caption) override {
        shown.push_back(caption + ": " + text);
    }
    std::vector<std::string> shown;
};

// A progress window that remembers what it showed; Press() is the Cancel button.
struct FakeWindowState {
    int made = 0;
    int alive = 0;
    int shows = 0;
    std::vector<int> percents;
    std::vector<std::string> texts;
    std::function<void()> cancel;
    void Press() {
        if (cancel) cancel();
    }
};
player::UploadProgressWindowFactory FakeWindowFactory(std::shared_ptr<FakeWindowState> state);

// Answers the upload sequence's prompts; records the busy texts.
class FakePrompts : public player::IPublishingPrompts {
public:
    // 1 go on with the same ID, -1 a new ID then go on, 0 failed, 2 stopped.
    int existsAnswer = 1;
    int unzippingAnswer = 1;
    int existsAsked = 0;
    int unzippingAsked = 0;
    std::vector<std::string> busy;
    int AskContentExists(player::NetworkPublishing& publishing) override;
    int AskContentUnzipping(player::NetworkPublishing& publishing) override;
    std::unique_ptr<player::IPublishingBusy> BeginBusy(const wxString& text) override;

private:
    static int Answer(int answer, player::NetworkPublishing& publishing);
};

// Records which road a publish reached and with what.
class FakeRoads : public player::IPublishRoads {
public:
    std::string road;
    std::string arguments;
    int result = 1;
    int AutoPublish(player::NetworkPublishing&) override;
    int PublishToQMS(player::NetworkPublishing&, const wxString& userId, const wxString& server,
                     const wxString& userName, const wxString& serverType,
                     const std::vector<RoleEntry>& roles) override;
    int PublishToLMS(player::NetworkPublishing&, const wxString& server,
                     const wxString& company) override;
    int PublishToLocalDisk(player::NetworkPublishing&) override;
};

class FakeLoginUi : public ILoginUi {
public:
    struct Busy : ILoginBusyScope {};
    int dialogs = 0;
    int ShowLoginDialog(wxWindow*, CLoginSession&) override {
        ++dialogs;
        return CLoginSession::kDialogCancel;
    }
    std::unique_ptr<ILoginBusyScope> BeginBusy(wxWindow*, const std::string&) override {
        return std::make_unique<Busy>();
    }
};

// One scene: its ID and notes.
struct SceneSpec {
    std::string id;
    std::string notes;
};
// info.xml of a recording: a course with the ID, and chapters with their scenes.
std::string InfoXml(const std::string& courseId,
                    const std::vector<std::vector<SceneSpec>>& chapters,
                    const std::string& courseExtra = std::string());

// A work folder (info.xml, media/a.mp4, index/1.jpg, a file without extension) loaded
// into a document of its own.
class WorkFolder {
public:
    explicit WorkFolder(const std::string& infoXml);
    ~WorkFolder();
    const std::filesystem::path& Path() const { return m_path; }
    player::PL7InfoProfile& Document() { return m_document; }
    std::string InfoText() const;

private:
    std::filesystem::path m_path;
    player::PL7InfoProfile m_document;
};

// The text of one element of a saved document, "" when missing.
std::string ElementText(player::PL7InfoProfile& document, const std::string& path);
// The element and everything in it as XML text (no indentation).
std::string ElementXml(player::PL7InfoProfile& document, const std::string& path);

// Packages and sessions go to a runtime folder of the test program's own (XDG_RUNTIME_DIR),
// made below the temporary folder with the prefix and removed at the end.
class RuntimeFolderEnvironment : public ::testing::Environment {
public:
    explicit RuntimeFolderEnvironment(std::string prefix) : m_prefix(std::move(prefix)) {}
    void SetUp() override;
    void TearDown() override;

private:
    std::string m_prefix;
    std::string m_folder;
};

// Delivers every event queued so far (the relay's among them).
void DeliverQueuedEvents();
// Delivers the uploader's reports to the current publisher until done() or the limit.
bool PumpUntil(player::UploadEventRelay& relay, const std::function<bool()>& done,
               int limitMs = 30000);

}  // namespace publishing_test
