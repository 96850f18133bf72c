/*
 * Lets publishing tests run the publisher without a user or a visible window. Setup JSON goes to
 * the test server over HTTP, and what the publisher sent is read back from the server's request
 * log or from the packages it stored. The fakes write to public fields or to a state held by
 * shared_ptr, which a test can still read after the window is destroyed. Progress travels as
 * queued application events, so it reaches a fake window only when a test pumps them with
 * DeliverQueuedEvents or PumpUntil.
 */
#include "publishing_test_support.h"

#include <wx/app.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>
#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "document/info_xml.h"
#include "net/http/http_curl.h"
#include "player_test_support.h"
#include "test_temp.h"

namespace publishing_test {

bool SetUpService(v7test::TestServer& server, const std::string& path, const std::string& json) {
    HttpCurl curl;
    curl.SetProxyUseType(0);
    std::string response, error;
    int status = 0;
    // A request that went through but came back with, say, 404 still counts as a failed setup.
    return curl.Post(server.Url(path), json, response, status, error) && status == 200;
}

std::string Json(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // The text a"b comes out as "a\"b"; other bytes, UTF-8 sequences included, pass unchanged.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::vector<std::string> Targets(v7test::TestServer& server, const std::string& path) {
    std::vector<std::string> targets;
    const std::string log = server.Log(path);
    const std::string key = "\"target\": \"";
    // A plain text scan, not a JSON parse: it relies on the log writing the key with exactly one
    // space after the colon.
    for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
        const size_t begin = at + key.size();
        targets.push_back(log.substr(begin, log.find('"', begin) - begin));
    }
    return targets;
}

std::vector<std::string> Operations(v7test::TestServer& server, const std::string& functionId) {
    std::vector<std::string> found;
    const std::string key = "functionid=" + functionId;
    for (const std::string& target : Targets(server, kEnvelopePath)) {
        const size_t at = target.find(key);
        if (at == std::string::npos) continue;
        const size_t end = at + key.size();
        // The name must end at & or at the end of the target, otherwise asking for
        // report_upload_server would also count report_upload_server_cancel.
        if (end == target.size() || target[end] == '&') found.push_back(target);
    }
    return found;
}

namespace {

class FakeWindow : public player::IUploadProgressWindow {
public:
    explicit FakeWindow(std::shared_ptr<FakeWindowState> state) : m_state(std::move(state)) {
        ++m_state->made;
        ++m_state->alive;
    }
    // Dropping the handler with the window makes a later Press() do nothing.
    ~FakeWindow() override {
        --m_state->alive;
        m_state->cancel = nullptr;
    }
    void Show() override { ++m_state->shows; }
    void Update(int percent, const wxString& text) override {
        m_state->percents.push_back(percent);
        m_state->texts.push_back(std::string(text.utf8_str()));
    }
    void SetCancelHandler(std::function<void()> handler) override {
        m_state->cancel = std::move(handler);
    }

private:
    std::shared_ptr<FakeWindowState> m_state;
};

struct NoBusy : player::IPublishingBusy {};

std::string Join(const std::vector<RoleEntry>& roles) {
    std::string text;
    for (const RoleEntry& role : roles) text += role.ID + "=" + role.Name + ";";
    return text;
}

}  // namespace

player::UploadProgressWindowFactory FakeWindowFactory(std::shared_ptr<FakeWindowState> state) {
    return [state] { return std::make_unique<FakeWindow>(state); };
}

int FakePrompts::Answer(int answer, player::NetworkPublishing& publishing) {
    // -1 plays the user who picks a new ID: the ID is renewed here, before the sequence goes on,
    // and a failed renewal is reported as 0.
    if (answer == -1) return publishing.NewCourseId() ? 1 : 0;
    return answer;
}

int FakePrompts::AskContentExists(player::NetworkPublishing& publishing) {
    ++existsAsked;
    return Answer(existsAnswer, publishing);
}

int FakePrompts::AskContentUnzipping(player::NetworkPublishing& publishing) {
    ++unzippingAsked;
    return Answer(unzippingAnswer, publishing);
}

std::unique_ptr<player::IPublishingBusy> FakePrompts::BeginBusy(const wxString& text) {
    busy.push_back(std::string(text.utf8_str()));
    return std::make_unique<NoBusy>();
}

int FakeRoads::AutoPublish(player::NetworkPublishing&) {
    road = "auto";
    return result;
}

int FakeRoads::PublishToQMS(player::NetworkPublishing&, const wxString& userId,
                            const wxString& server, const wxString& userName,
                            const wxString& serverType, const std::vector<RoleEntry>& roles) {
    road = "qms";
    arguments =
        std::string((userId + "|" + server + "|" + userName + "|" + serverType + "|").utf8_str()) +
        Join(roles);
    return result;
}

int FakeRoads::PublishToLMS(player::NetworkPublishing&, const wxString& server,
                            const wxString& company) {
    road = "lms";
    arguments = std::string((server + "|" + company).utf8_str());
    return result;
}

int FakeRoads::PublishToLocalDisk(player::NetworkPublishing&) {
    road = "local";
    return result;
}

std::string InfoXml(const std::string& courseId,
                    const std::vector<std::vector<SceneSpec>>& chapters,
                    const std::string& courseExtra) {
    std::ostringstream xml;
    // Values are inserted without escaping: courseExtra can carry whole elements, and IDs and
    // notes must already be well-formed XML. Chapters are numbered from 1, and each names the
    // media/a.mp4 that WorkFolder writes.
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Info><Course><ID>" << courseId << "</ID>"
        << courseExtra << "</Course><Recording><TotalChapter>" << chapters.size()
        << "</TotalChapter>";
    int chapterId = 0;
    for (const auto& scenes : chapters) {
        xml << "<Chapter><ID>" << ++chapterId
            << "</ID><MP3Source>1</MP3Source><Media><MediaFile><ID>1</ID>"
            << "<File>media/a.mp4</File><HasAudio>1</HasAudio></MediaFile></Media><Scenes>";
        for (const SceneSpec& scene : scenes)
            xml << "<Scene><ID>" << scene.id << "</ID><Title>t</Title><Notes>" << scene.notes
                << "</Notes></Scene>";
        xml << "</Scenes></Chapter>";
    }
    xml << "</Recording></Info>\n";
    return xml.str();
}

WorkFolder::WorkFolder(const std::string& infoXml) {
    std::string pattern = v7test::RunTempPath("v7-publish-work-XXXXXX");
    m_path = ::mkdtemp(pattern.data());
    player_test::WriteFile(m_path / "info.xml", infoXml);
    player_test::WriteFile(m_path / "media" / "a.mp4", player_test::RandomBytes(200000));
    player_test::WriteFile(m_path / "index" / "1.jpg", "jpeg bytes");
    player_test::WriteFile(m_path / "README", "a file without extension");
    // Load has to come after info.xml is on disk. A constructor cannot use ASSERT_TRUE, which
    // returns from the function, so a failed load is recorded and the test runs on.
    EXPECT_TRUE(m_document.Load(wxString::FromUTF8((m_path / "info.xml").string())));
    m_document.SetWorkDir(wxString::FromUTF8(m_path.string()));
}

WorkFolder::~WorkFolder() {
    // The document's own removal keeps to the profile's folders; this one is the test's.
    m_document.SetWorkDir(wxString());
    // With an error_code remove_all reports a failed removal instead of throwing out of the
    // destructor.
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
}

std::string WorkFolder::InfoText() const { return player_test::ReadFile(m_path / "info.xml"); }

std::string ElementText(player::PL7InfoProfile& document, const std::string& path) {
    wxXmlNode* node = document.FindNode(wxString::FromUTF8(path));
    return node ? std::string(player::GetElementText(node).utf8_str()) : std::string();
}

std::string ElementXml(player::PL7InfoProfile& document, const std::string& path) {
    wxXmlNode* node = document.FindNode(wxString::FromUTF8(path));
    if (!node) return std::string();
    wxXmlDocument copy;
    // The node is copied with its children because the temporary document deletes its root when it
    // goes; the original still belongs to the caller's document.
    copy.SetRoot(new wxXmlNode(*node));
    wxStringOutputStream out;
    copy.Save(out, wxXML_NO_INDENTATION);
    std::string text(out.GetString().utf8_str());
    // Save puts an XML declaration in front; it and the line breaks around the element are cut so
    // tests can compare the bare element.
    const size_t declaration = text.find("?>");
    if (declaration != std::string::npos) text = text.substr(declaration + 2);
    while (!text.empty() && (text.front() == '\n' || text.front() == '\r')) text.erase(0, 1);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Loops because a handler may queue a further event, as a progress report does on its way to the
// window. Without an application object nothing is delivered.
void DeliverQueuedEvents() {
    wxAppConsole* app = wxAppConsole::GetInstance();
    while (app && app->HasPendingEvents()) app->ProcessPendingEvents();
}

bool PumpUntil(player::UploadEventRelay& relay, const std::function<bool()>& done, int limitMs) {
    // The relay's events are queued through the application, which delivers them.
    (void)relay;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        DeliverQueuedEvents();
        // done() is tested after each delivery and before the deadline, so even a limit of 0 gets
        // one delivery and one check.
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void RuntimeFolderEnvironment::SetUp() {
    std::string pattern = v7test::RunTempPath(m_prefix + "-XXXXXX");
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // mkdtemp has filled in the real name, which TearDown needs for the removal. The variable is
    // set for the whole process and replaces any value it inherited.
    m_folder = pattern;
    ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
}

void RuntimeFolderEnvironment::TearDown() {
    std::error_code error;
    std::filesystem::remove_all(m_folder, error);
}

std::string ReceivedInfoXml(const std::string& serverRoot) {
    namespace fs = std::filesystem;
    std::string text;
    std::error_code error;
    // A missing uploads folder sets error and yields no entries, so the result is empty. The
    // iteration order is unspecified, so with several packages it is not fixed whose info.xml is
    // returned.
    for (const auto& entry :
         fs::directory_iterator(fs::path(serverRoot) / "upload_store" / "uploads", error)) {
        int code = 0;
        zip_t* archive = zip_open(entry.path().c_str(), ZIP_RDONLY, &code);
        if (!archive) continue;
        zip_stat_t stat;
        if (zip_stat(archive, "info.xml", 0, &stat) == 0) {
            if (zip_file_t* file = zip_fopen(archive, "info.xml", 0)) {
                text.assign(stat.size, '\0');
                zip_fread(file, text.data(), stat.size);
                zip_fclose(file);
            }
        }
        zip_close(archive);
    }
    return text;
}

}  // namespace publishing_test
