// The patch-list thread against the stand-in server: the manifest request, its
// scheme, the second attempt for a given server, the events and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "caught_stderr.h"
#include "patch_list.h"
#include "updater_state.h"
#include "patch_server.h"
#include "server_test_suite.h"
#include "updater_config_test_access.h"

namespace {

using updater_test::CUpdaterFolders;
using updater_test::HostOf;
using updater_test::InstallUpdateKey;
using updater_test::SetPatch;
using updater_test::SetProtocolAnswer;
using updater_test::Signed;

using Events = std::vector<std::pair<bool, int>>;

// The dialog's shared state, with its events recorded instead of queued.
class CRecordingOwner : public CUpdaterState {
public:
    CRecordingOwner()
        : CUpdaterState([this](bool success, int number) { Record(success, number); }) {}

    Events TakeEvents() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    PatchListData& Data() { return GetPatchListData(); }
    // Stops, as a Cancel would, the moment the manifest has arrived.
    bool m_bStopWhenBuilding = false;

private:
    void Record(bool success, int number) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_events.emplace_back(success, number);
        }
        if (m_bStopWhenBuilding && success && number == kPatchEventBuilding) Stop();
    }

    std::mutex m_mutex;
    Events m_events;
};

// Runs the thread to its end.
Events RunPatchList(CRecordingOwner& owner, const PatchListSettings& settings) {
    CGetPatchThread thread(owner, settings);
    EXPECT_TRUE(thread.Start());
    thread.Join();
    return owner.TakeEvents();
}

class PatchListTest : public v7test::ServerTestSuite<PatchListTest> {
protected:
    static void SetUpTestSuite() {
        Root().Write("tree/lumora.exe", std::string(300, 'l'));
        Root().Write("tree/plugins/x/a b.dll", "dll");
        Root().Write("tree/readme.txt", "hello");
        Root().Write("outside.txt", "not of the patch");
        StartServer(ServedRoot());
    }
    // The program folder holds the update key: the lists of these tests are
    // signed with the test key, which lets a list over plain http install
    // programs and components.
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(SetProtocolAnswer(*s_server, "1"));
        m_folders.Install("conference", "8", "1", "1");
        InstallUpdateKey(m_folders.ProgramDir());
    }
    std::string GoodPatch() const { return Signed(UnsignedGoodPatch()); }
    std::string UnsignedGoodPatch() const {
        return R"({"tree": )" + v7test::TestServer::Quote(Root().Path() + "/tree") +
               R"(, "version": "8", "load": "1", "patch": "2", "files": [
                 {"file": "lumora.exe", "attrs": {"conf": "1", "exe": ""}, "sha256": true},
                 {"file": "plugins/x/a b.dll", "attrs": {"conf": "1", "lumo": "true", "service": "0"}, "sha256": true},
                 {"file": "readme.txt", "attrs": {"lumo": "1"}}]})";
    }

    CUpdaterFolders m_folders;
};

TEST_F(PatchListTest, AGoodManifestGivesItsFilesInOrderAndTheChosenOnes) {
    m_folders.Configure(HostOf(*s_server));
    ASSERT_TRUE(SetPatch(*s_server, GoodPatch()));
    CRecordingOwner owner;
    EXPECT_EQ(RunPatchList(owner, m_folders.Settings()), (Events{{true, 99}, {true, 200}}));

    const PatchListData& data = owner.Data();
    for (const ProductVersion& level : data.announced)
        EXPECT_EQ(level, (ProductVersion{"8", "1", "2"}));
    ASSERT_EQ(data.all.size(), 3u);
    EXPECT_EQ(data.all[0].strName, "lumora.exe");
    EXPECT_EQ(data.all[0].nSize, 300u);
    EXPECT_TRUE(data.all[0].bExe);
    EXPECT_EQ(data.all[1].strPath, ".\\plugins\\x");
    EXPECT_FALSE(data.all[1].bLumo);
    EXPECT_TRUE(data.all[1].bService);
    EXPECT_EQ(data.all[1].strSha256.size(), 64u);
    EXPECT_TRUE(data.all[2].bLumo);
    // Only the conference client is installed, and nothing of it is on disk.
    ASSERT_EQ(data.selection.files.size(), 2u);
    EXPECT_EQ(data.selection.files[1].strName, "a b.dll");
    ASSERT_EQ(data.selection.executables.size(), 1u);
    EXPECT_EQ(data.selection.executables[0].strName, "lumora.exe");
    EXPECT_EQ(s_server->Count(kPatchListPath), 1);
}

TEST_F(PatchListTest, UpToDateAndEmptyManifestsChooseNothing) {
    m_folders.Configure(HostOf(*s_server));
    const std::string tree = v7test::TestServer::Quote(Root().Path() + "/tree");
    const std::string setups[] = {
        R"({"tree": )" + tree +
            R"(, "version": "8", "load": "1", "patch": "1", "files": [{"file": "readme.txt", "attrs": {"conf": "1"}}]})",
        R"({"tree": )" + tree +
            R"(, "version": "9", "load": "1", "patch": "1", "files": [{"file": "readme.txt", "attrs": {"conf": "1"}}]})",
        R"({"manifest": "<filelist version=\"8\" load=\"1\" patch=\"2\"/>"})",
    };
    for (const std::string& setup : setups) {
        ASSERT_TRUE(SetPatch(*s_server, Signed(setup)));
        CRecordingOwner owner;
        EXPECT_EQ(RunPatchList(owner, m_folders.Settings()), (Events{{true, 99}, {true, 200}}))
            << setup;
        EXPECT_TRUE(owner.Data().selection.files.empty()) << setup;
    }
}

TEST_F(PatchListTest, FailuresEndWithOneEvent) {
    struct Case {
        const char* label;
        std::string patch;  // setup of the update service
        std::string rule;   // a scripted fault, or empty
        Events events;
    };
    const std::string path = kPatchListPath;
    const Case cases[] = {
        {"not XML", Signed(R"({"kind": "not_xml"})"), "", {{true, 99}, {false, 1}}},
        {"another root", Signed(R"({"kind": "wrong_root"})"), "", {{true, 99}, {false, 2}}},
        {"entity bomb", Signed(R"({"kind": "entity_bomb"})"), "", {{true, 99}, {false, 1}}},
        {"no manifest",
         Signed(R"({"kind": "not_xml"})"),
         R"({"path": ")" + path + R"(", "status": 404, "body": "gone"})",
         {{false, 404}}},
        {"cut short",
         Signed(R"({"kind": "not_xml"})"),
         R"({"path": ")" + path + R"(", "body": ")" + std::string(4000, 'x') +
             R"(", "fault": {"close_after": 100}})",
         {{false, 0}}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(SetProtocolAnswer(*s_server, "1"));
        ServerProtocolTestAccess::Forget();
        m_folders.Configure(HostOf(*s_server));
        ASSERT_TRUE(SetPatch(*s_server, c.patch));
        if (!c.rule.empty()) {
            ASSERT_TRUE(s_server->Script(c.rule));
        }
        CRecordingOwner owner;
        EXPECT_EQ(RunPatchList(owner, m_folders.Settings()), c.events) << c.label;
        EXPECT_TRUE(owner.Data().all.empty()) << c.label;
        // A configured server is asked once, whatever happened.
        EXPECT_EQ(s_server->Count(path), 1) << c.label;
    }
}

TEST_F(PatchListTest, ServersThatCannotBeAskedSendNothing) {
    // A port nobody listens on, and texts that are not a host with a port.
    v7test::TestServer closed;
    ASSERT_TRUE(closed.Start()) << closed.Error();
    const std::string unreachable = HostOf(closed);
    closed.Stop();
    const std::string texts[] = {unreachable, "127.0.0.1:1/x?", "http://127.0.0.1", "a b",
                                 "127.0.0.1:99999"};
    for (const std::string& text : texts) {
        UpdaterConfigTestAccess::Reset();
        ServerProtocolTestAccess::Forget();
        m_folders.Configure(text);
        CRecordingOwner owner;
        const Events events = RunPatchList(owner, m_folders.Settings());
        ASSERT_EQ(events.size(), 1u) << text;
        EXPECT_FALSE(events[0].first) << text;
    }
    EXPECT_EQ(s_server->Count(kPatchListPath), 0);
    EXPECT_EQ(s_server->Count("/morvanex-idm/v7/ci/default.asp"), 0);
}

TEST_F(PatchListTest, AGivenServerThatFailsOnceIsAskedAgainAndStored) {
    ASSERT_TRUE(SetPatch(*s_server, GoodPatch()));
    ASSERT_TRUE(s_server->Script(std::string(R"({"path": ")") + kPatchListPath +
                                 R"(", "times": 1, "status": 404})"));
    UpdaterConfig::Instance().SetServer(HostOf(*s_server), false, false);
    CRecordingOwner owner;
    EXPECT_EQ(RunPatchList(owner, m_folders.Settings()), (Events{{true, 99}, {true, 200}}));
    EXPECT_EQ(s_server->Count(kPatchListPath), 2);
    EXPECT_EQ(updater_test::CrudiniGet(m_folders.ServerFile(), "Server1", "IP"), HostOf(*s_server));
    // Answer 1 is plain http: the stored choice says so.
    EXPECT_EQ(updater_test::CrudiniGet(m_folders.ServerFile(), "Server1", "SSL"), "0");
    EXPECT_EQ(updater_test::CrudiniGet(m_folders.ServerFile(), "Servers", "Default"), "1");
}

TEST_F(PatchListTest, AGivenServerThatAnswersAtOnceIsNotStored) {
    ASSERT_TRUE(SetPatch(*s_server, GoodPatch()));
    UpdaterConfig::Instance().SetServer(HostOf(*s_server), false, false);
    CRecordingOwner owner;
    EXPECT_EQ(RunPatchList(owner, m_folders.Settings()), (Events{{true, 99}, {true, 200}}));
    EXPECT_EQ(updater_test::CrudiniGet(m_folders.ServerFile(), "Servers", "Count"), "0");
}

TEST_F(PatchListTest, ProtocolAnswersChooseTheScheme) {
    // Answers other than 3 mean plain http; the question is asked once.
    for (const char* answer : {"1", "0", "2", "7", "none"}) {
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(SetProtocolAnswer(*s_server, answer));
        ASSERT_TRUE(SetPatch(*s_server, GoodPatch()));
        ServerProtocolTestAccess::Forget();
        m_folders.Configure(HostOf(*s_server));
        CRecordingOwner owner;
        EXPECT_EQ(RunPatchList(owner, m_folders.Settings()), (Events{{true, 99}, {true, 200}}))
            << answer;
        CRecordingOwner again;
        (void)RunPatchList(again, m_folders.Settings());
        EXPECT_EQ(s_server->Count("/morvanex-idm/v7/ci/default.asp"), 1) << answer;
        EXPECT_EQ(s_server->Log(kPatchListPath).find("\"tls\": true"), std::string::npos) << answer;
    }
}

TEST_F(PatchListTest, HostileEntriesAreListedAsRefused) {
    m_folders.Configure(HostOf(*s_server));
    const char* const hostile[][2] = {
        {"x", "..\\\\..\\\\x"},
        {"x", ".\\\\..\\\\x"},
        {"x", ".\\\\a\\\\..\\\\..\\\\x"},
        {"x", "C:\\\\x"},
        {"x", "\\\\\\\\host\\\\x"},
        {"x", "/etc"},
        {"a\\\\b", "."},
        {"..", "."},
        {"", "."},
        {"a\\tb", "."},
    };
    std::string files;
    for (const auto& entry : hostile) {
        if (!files.empty()) files += ", ";
        files += std::string(R"({"attrs": {"name": ")") + entry[0] + R"(", "path": ")" + entry[1] +
                 R"(", "size": "1", "conf": "1"}})";
    }
    ASSERT_TRUE(SetPatch(
        *s_server,
        Signed(R"({"version": "8", "load": "1", "patch": "2", "files": [)" + files + "]}")));
    CRecordingOwner owner;
    EXPECT_EQ(RunPatchList(owner, m_folders.Settings()), (Events{{true, 99}, {true, 200}}));
    const PatchListData& data = owner.Data();
    ASSERT_EQ(data.all.size(), std::size(hostile));
    // Each is listed, to fail, and none names a place in either folder.
    ASSERT_EQ(data.selection.files.size(), std::size(hostile));
    for (const PatchFile& file : data.selection.files) {
        EXPECT_TRUE(file.IsRefused()) << file.strName << " in " << file.strPath;
        EXPECT_EQ(PatchTargetPath(m_folders.ProgramDir(), file), "")
            << file.strName << " in " << file.strPath;
        EXPECT_EQ(PatchTargetPath(m_folders.ProfileDir() + "/patch", file), "") << file.strName;
    }
    EXPECT_TRUE(data.selection.executables.empty());
}

TEST_F(PatchListTest, StoppingDuringAStalledFetchEndsTheThreadAtOnce) {
    m_folders.Configure(HostOf(*s_server));
    ASSERT_TRUE(SetPatch(*s_server, GoodPatch()));
    ASSERT_TRUE(s_server->Script(std::string(R"({"path": ")") + kPatchListPath +
                                 R"(", "body": "x", "fault": {"stall": 120}})"));
    CRecordingOwner owner;
    const auto started = std::chrono::steady_clock::now();
    {
        CGetPatchThread thread(owner, m_folders.Settings(120));
        ASSERT_TRUE(thread.Start());
        for (int i = 0; i < 400 && s_server->Count(kPatchListPath) < 1; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_EQ(s_server->Count(kPatchListPath), 1);
        owner.Stop();
    }  // joined here
    // Far below the request's own limit of 120 s, with room for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    const Events events = owner.TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].first);
}

TEST_F(PatchListTest, AStalledProtocolQuestionEndsWithItsTimeLimit) {
    m_folders.Configure(HostOf(*s_server));
    ASSERT_TRUE(SetPatch(*s_server, GoodPatch()));
    ASSERT_TRUE(s_server->Script(
        R"({"path": "/morvanex-idm/v7/ci/default.asp", "body": "x", "fault": {"stall": 120}})"));
    CRecordingOwner owner;
    // No answer counts as plain http; the manifest still comes.
    EXPECT_EQ(RunPatchList(owner, m_folders.Settings(2)), (Events{{true, 99}, {true, 200}}));
    EXPECT_EQ(GetServerProtocol(), 0);
}

TEST_F(PatchListTest, StoppingWhileTheListIsBuiltEndsTheChoosingAndSendsNoList) {
    m_folders.Configure(HostOf(*s_server));
    ASSERT_TRUE(SetPatch(*s_server, GoodPatch()));
    CRecordingOwner owner;
    owner.m_bStopWhenBuilding = true;
    EXPECT_EQ(RunPatchList(owner, m_folders.Settings()), (Events{{true, 99}}));
    EXPECT_EQ(owner.Data().all.size(), 3u);
    EXPECT_TRUE(owner.Data().selection.files.empty()) << "the first file is not looked at";
}

// The stand-in's files, as the download will ask for them.
TEST_F(PatchListTest, TheServerSendsEachFileOfTheTreeAndNothingOutsideIt) {
    ASSERT_TRUE(SetPatch(*s_server, GoodPatch()));
    struct Case {
        const char* path;
        bool found;
        const char* body;
    };
    const Case cases[] = {
        {"/morvanex-idm/patch/plugins/x/a%20b.dll.bin", true, "dll"},
        {"/morvanex-idm/patch/readme.txt.bin", true, "hello"},
        {"/morvanex-idm/patch/readme.txt", false, ""},
        {"/morvanex-idm/patch/%2e%2e/%2e%2e/etc/passwd.bin", false, ""},
        {"/morvanex-idm/patch/%2e%2e/outside.txt.bin", false, ""},
        {"/morvanex-idm/patch/%2e%2e/tree/readme.txt.bin", true, "hello"},
    };
    updater_test::CTempDir into;
    for (const Case& c : cases) {
        HttpCurl curl;
        curl.SetProxyUseType(0);
        const std::string file = into.Path() + "/file";
        std::string error;
        int status = 0;
        (void)curl.DownloadFile(s_server->Url(c.path), file, false, status, error, 10, nullptr, "",
                                "");
        EXPECT_EQ(status == 200, c.found) << c.path << ": " << status;
        if (c.found) {
            EXPECT_EQ(updater_test::ReadFile(file), c.body) << c.path;
        }
    }
}

// What a list may install follows how far it can be trusted; one file it may
// not install refuses the whole list, and the thread says which and why.
struct TrustCase {
    const char* label;
    std::string attrs;  // the attributes of the one file listed (the tree's readme.txt)
    bool refused;
};

// Runs the thread over a list of readme.txt under each case's attributes.
void ExpectTrust(v7test::TestServer& server, const std::string& tree,
                 const PatchListSettings& settings, const TrustCase* cases, size_t count,
                 bool sign) {
    for (size_t i = 0; i < count; ++i) {
        const TrustCase& c = cases[i];
        SCOPED_TRACE(c.label);
        const std::string setup =
            R"({"tree": )" + v7test::TestServer::Quote(tree) +
            R"(, "version": "8", "load": "1", "patch": "2", "files": [{"file": "readme.txt", "attrs": {"conf": "1", )" +
            c.attrs + "}}]}";
        ASSERT_TRUE(SetPatch(server, sign ? Signed(setup) : setup));
        CRecordingOwner owner;
        EXPECT_EQ(RunPatchList(owner, settings),
                  c.refused ? (Events{{true, 99}, {false, kPatchEventUntrustedFile}})
                            : (Events{{true, 99}, {true, 200}}));
        EXPECT_EQ(owner.Data().selection.files.empty(), c.refused);
        EXPECT_EQ(owner.Data().strRefusal.empty(), !c.refused) << owner.Data().strRefusal;
    }
}

// Without the key, over plain http: data only. No program, no library (by
// its flags or by its name), nothing below config/ or html/, no catalogue,
// template, page, style or script, nothing that is not one of the kinds of data.
TEST_F(PatchListTest, AnUnsignedListOverHttpInstallsOnlyData) {
    std::filesystem::remove(m_folders.ProgramDir() + "/config/update_key.pem");
    m_folders.Configure(HostOf(*s_server));
    const TrustCase cases[] = {
        {"an executable", R"("name": "lumora.exe", "exe": "")", true},
        {"a component", R"("name": "a b.dll", "path": ".\\plugins\\x", "component": "1")", true},
        {"a name without extension", R"("name": "patchrunner")", true},
        {"a library without flags", R"("name": "deskwarden.dll")", true},
        {"a control", R"("name": "webconftwinvale.ocx")", true},
        {"a shared object", R"("name": "libslidebridge.so")", true},
        {"a versioned shared object", R"("name": "libavcodec.so.59.37")", true},
        {"data flagged a library", R"("dll": "")", true},
        {"the update key", R"("name": "update_key.pem", "path": ".\\config")", true},
        {"a settings file", R"("name": "general.ini", "path": ".\\config")", true},
        {"the scheduler's settings", R"("name": "schedule.ini", "path": ".\\schedule\\Config")",
         true},
        {"a page of the web views", R"("name": "default.htm", "path": ".\\html\\help")", true},
        {"a script", R"("name": "draw-images.sh", "path": ".\\skin")", true},
        {"data", R"("name": "readme.txt")", false},
        {"a picture in a folder", R"("name": "Panel.PNG", "path": ".\\skin\\images")", false},
        {"a catalogue", R"("name": "updater.mo", "path": ".\\lang\\de")", true},
        {"a catalogue's source", R"("name": "de.po", "path": ".\\Lang\\updater")", true},
        {"a mail template", R"("name": "0409.txt", "path": ".\\lang\\emailinvite")", true},
        {"a publishing page", R"("name": "default.htm", "path": ".\\template\\quorvane")", true},
        {"a publishing picture", R"("name": "banner.jpg", "path": ".\\template")", true},
        {"a slide template", R"("name": "image.xml", "path": ".\\slide\\Template")", true},
        {"a page anywhere", R"("name": "intro.HTML", "path": ".\\skin")", true},
        {"a page's script", R"("name": "page.js", "path": ".\\skin")", true},
        {"a page's style", R"("name": "page.css")", true},
    };
    ExpectTrust(*s_server, Root().Path() + "/tree", m_folders.Settings(), cases, std::size(cases),
                false);
    EXPECT_EQ(s_server->Count(std::string(kPatchListPath) + ".sig"), 0)
        << "no key, no signature asked for";
}

// Signed with the installed key: anything, the key included; but a program
// or a library only with its SHA-256, which covers what the file holds, and
// over plain http a catalogue, template or page only with its SHA-256 too.
TEST_F(PatchListTest, ASignedListGivesTheDigestOfEveryProgramAndLibrary) {
    m_folders.Configure(HostOf(*s_server));
    const std::string digest =
        R"(, "sha256": "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824")";
    const TrustCase cases[] = {
        {"a program without a digest", R"("name": "lumora.exe", "exe": "")", true},
        {"a library without a digest", R"("name": "libslidebridge.so")", true},
        {"a program with its digest", R"("name": "lumora.exe", "exe": "")" + digest, false},
        {"a library with its digest", R"("name": "libslidebridge.so")" + digest, false},
        {"data without a digest", R"("name": "readme.txt")", false},
        {"the update key", R"("name": "update_key.pem", "path": ".\\config")", false},
        // Over plain http anyone on the way answers the download: a format, a script or a
        // page only with its digest.
        {"a catalogue without a digest", R"("name": "updater.mo", "path": ".\\lang\\de")", true},
        {"a catalogue with its digest", R"("name": "updater.mo", "path": ".\\lang\\de")" + digest,
         false},
        {"a publishing page without a digest",
         R"("name": "default.htm", "path": ".\\template\\quorvane")", true},
        {"a publishing page with its digest",
         R"("name": "default.htm", "path": ".\\template\\quorvane")" + digest, false},
    };
    ExpectTrust(*s_server, Root().Path() + "/tree", m_folders.Settings(), cases, std::size(cases),
                true);
}

// With the key: only a list whose signature is the key's is taken, whatever
// it holds; anything else ends the check before the list is read.
TEST_F(PatchListTest, WithTheKeyOnlyAValidlySignedListCounts) {
    m_folders.Configure(HostOf(*s_server));
    struct Case {
        const char* label;
        std::string setup;
        Events events;
    };
    const std::string unsignedPatch = UnsignedGoodPatch();
    const std::string tail = unsignedPatch.substr(1);
    const std::string key = v7test::TestServer::Quote(updater_test::UpdateSigningKeyPath());
    const Case cases[] = {
        {"signed", GoodPatch(), {{true, 99}, {true, 200}}},
        {"no signature", unsignedPatch, {{false, 3}}},
        {"missing", R"({"sign": )" + key + R"(, "signature": "missing", )" + tail, {{false, 3}}},
        {"of other bytes",
         R"({"sign": )" + key + R"(, "signature": "wrong", )" + tail,
         {{false, 3}}},
        {"not a signature", R"({"signature": "not base64 at all", )" + tail, {{false, 3}}},
        {"cut", R"({"signature": "AAAA", )" + tail, {{false, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(SetPatch(*s_server, c.setup));
        CRecordingOwner owner;
        EXPECT_EQ(RunPatchList(owner, m_folders.Settings()), c.events);
        EXPECT_EQ(owner.Data().selection.files.empty(), c.events.size() == 1);
    }
    // A key file that is no key takes no list either.
    updater_test::WriteFile(m_folders.ProgramDir() + "/config/update_key.pem",
                            "-----BEGIN PUBLIC KEY-----\nAA\n");
    ASSERT_TRUE(SetPatch(*s_server, GoodPatch()));
    CRecordingOwner owner;
    EXPECT_EQ(RunPatchList(owner, m_folders.Settings()), (Events{{false, 3}}));
}

TEST(UpdaterState, RetriesAreQueuedOnceEachFromAnyThread) {
    CUpdaterState state(nullptr);
    std::thread other([&] {
        for (int row : {3, 1, 3}) state.QueueRetry(row);
    });
    state.QueueRetry(1);
    other.join();
    std::vector<int> rows = state.TakeRetries();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<int>{1, 3}));
    EXPECT_TRUE(state.TakeRetries().empty());
}

// Answer 3: the manifest is fetched over https, checked against the test CA.
class PatchListHttpsTest : public v7test::ServerTestSuite<PatchListHttpsTest> {
protected:
    static void SetUpTestSuite() {
        Root().Write("tree/a.txt", "text");
        Root().Write("tree/readme.txt", "hello");
        StartServer({Root().Path(), true, {}});
        HttpCurl::SetCaFile(s_server->CaFile());
    }
    static void TearDownTestSuite() {
        HttpCurl::SetCaFile("");
        v7test::ServerTestSuite<PatchListHttpsTest>::TearDownTestSuite();
    }
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(SetProtocolAnswer(*s_server, "3"));
        ASSERT_TRUE(SetPatch(*s_server,
                             R"({"tree": )" + v7test::TestServer::Quote(Root().Path() + "/tree") +
                                 R"(, "version": "8", "load": "1", "patch": "2", "files": [
                                              {"file": "a.txt", "attrs": {"conf": "1"}}]})"));
        m_folders.Install("conference", "8", "1", "1");
    }
    CUpdaterFolders m_folders;
};

TEST_F(PatchListHttpsTest, AnswerThreeFetchesOverHttpsAndStoresSsl) {
    ASSERT_TRUE(s_server->Script(std::string(R"({"path": ")") + kPatchListPath +
                                 R"(", "times": 1, "status": 404})"));
    UpdaterConfig::Instance().SetServer(HostOf(*s_server), false, false);
    CRecordingOwner owner;
    EXPECT_EQ(RunPatchList(owner, m_folders.Settings()), (Events{{true, 99}, {true, 200}}));
    EXPECT_EQ(GetServerProtocol(), 3);
    const std::string log = s_server->Log(kPatchListPath);
    EXPECT_NE(log.find("\"tls\": true"), std::string::npos) << log;
    EXPECT_EQ(log.find("\"tls\": false"), std::string::npos) << log;
    EXPECT_EQ(updater_test::CrudiniGet(m_folders.ServerFile(), "Server1", "SSL"), "1");
    ASSERT_EQ(owner.Data().selection.files.size(), 1u);
}

// One run sees the server answer 1 over https; on the next an attacker answers
// 0 over http and keeps https from answering: nothing is fetched, and the
// trace says why.
TEST_F(PatchListHttpsTest, AServerThatAnsweredOverHttpsIsNotLoweredOnTheNextRun) {
    ASSERT_TRUE(updater_test::PostSetup(*s_server, "/__account/setup",
                                        R"({"protocol_over": {"https": 1, "http": 1}})"));
    m_folders.Configure(HostOf(*s_server));
    {
        CRecordingOwner owner;
        EXPECT_EQ(RunPatchList(owner, m_folders.Settings()), (Events{{true, 99}, {true, 200}}));
    }
    for (const char* overHttps : {"\"drop\"", "0"}) {
        SCOPED_TRACE(overHttps);
        ServerProtocolTestAccess::Forget();  // the next run of the program
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(updater_test::PostSetup(
            *s_server, "/__account/setup",
            std::string(R"({"protocol_over": {"https": )") + overHttps + R"(, "http": 0}})"));
        v7test::CaughtStandardError trace(m_folders.ProfileDir() + "/stderr.txt");
        CRecordingOwner owner;
        EXPECT_EQ(RunPatchList(owner, m_folders.Settings()), (Events{{false, 0}}));
        EXPECT_EQ(s_server->Count(kPatchListPath), 0) << "no patch list fetched";
        EXPECT_EQ(s_server->Log("/morvanex-idm/v7/ci/default.asp").find("\"tls\": false"),
                  std::string::npos);
        EXPECT_TRUE(GetServerProtocolState().bRefused);
        const std::string text = trace.Text();
        EXPECT_NE(text.find("fell from https to http"), std::string::npos) << text;
    }
}

// Over https without a key: anything but the update key, the updater's own
// settings and what the programs read as formats, scripts or pages, which only
// a list signed with the installed key replaces.
TEST_F(PatchListHttpsTest, OnlyASignedListReplacesTheKeyOrTheUpdatersSettings) {
    UpdaterConfig::Instance().SetServer(HostOf(*s_server), false, false);
    const TrustCase cases[] = {
        {"the update key", R"("name": "update_key.pem", "path": ".\\config")", true},
        {"the updater's settings", R"("name": "updater.ini", "path": ".\\config")", true},
        {"the installation's keys", R"("name": "security.ini", "path": ".\\config")", true},
        {"the product versions", R"("name": "version.ini", "path": ".\\config")", true},
        {"a catalogue", R"("name": "updater.mo", "path": ".\\lang\\de")", true},
        {"a publishing page", R"("name": "default.htm", "path": ".\\template\\quorvane")", true},
        {"a slide template", R"("name": "ImgTopTemp.htm", "path": ".\\slide\\template")", true},
        {"a page of the web views", R"("name": "default.htm", "path": ".\\html\\help")", true},
        {"another settings file", R"("name": "general.ini", "path": ".\\config")", false},
        {"a library", R"("name": "libslidebridge.so")", false},
        {"a picture", R"("name": "Panel.png", "path": ".\\skin\\images")", false},
    };
    ExpectTrust(*s_server, Root().Path() + "/tree", m_folders.Settings(), cases, std::size(cases),
                false);
}

// With the SSL choice the list is asked for over https; an answer that sends it to http (a
// 302 to the http form) is no list: nothing is fetched over plain http, and a library that an
// https list may name is not taken from it.
TEST_F(PatchListHttpsTest, ARedirectThatLeavesTlsIsNoAnswer) {
    ASSERT_TRUE(SetPatch(*s_server, R"({"tree": )" +
                                        v7test::TestServer::Quote(Root().Path() + "/tree") +
                                        R"(, "version": "8", "load": "1", "patch": "2", "files": [
                                          {"file": "a.txt", "attrs": {"conf": "1", "name": "libslidebridge.so"}}]})"));
    ASSERT_TRUE(s_server->Script(std::string(R"({"path": ")") + kPatchListPath +
                                 R"(", "tls": true, "redirect": "http://)" + HostOf(*s_server) +
                                 kPatchListPath + R"("})"));
    UpdaterConfig::Instance().SetServer(HostOf(*s_server), true, false);
    CRecordingOwner owner;
    const Events events = RunPatchList(owner, m_folders.Settings());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].first);
    EXPECT_TRUE(owner.Data().selection.files.empty());
    const std::string log = s_server->Log(kPatchListPath);
    EXPECT_NE(log.find("\"tls\": true"), std::string::npos) << log;
    EXPECT_EQ(log.find("\"tls\": false"), std::string::npos) << "fetched over plain http: " << log;
}

// The SSL choice (-ssl1, server.ini's SSL): every request is https, the
// question included, whatever the answer; the server sees no plain request.
TEST_F(PatchListHttpsTest, TheSslChoiceSendsNoPlainHttpRequest) {
    ASSERT_TRUE(SetProtocolAnswer(*s_server, "0"));
    UpdaterConfig::Instance().SetServer(HostOf(*s_server), true, false);
    CRecordingOwner owner;
    EXPECT_EQ(RunPatchList(owner, m_folders.Settings()), (Events{{true, 99}, {true, 200}}));
    for (const char* path : {"/morvanex-idm/v7/ci/default.asp", kPatchListPath}) {
        const std::string log = s_server->Log(path);
        EXPECT_NE(log.find("\"tls\": true"), std::string::npos) << path;
        EXPECT_EQ(log.find("\"tls\": false"), std::string::npos) << path << ": " << log;
    }
}

}  // namespace
