// The protocol client's requests of this issue against the stand-in server: the choice
// of the upload server (get_lumora_as and the probes of its candidates, each on a
// server of its own), and the LMS course services as the server logged their queries.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "publishing/doc_publisher.h"
#include "publishing_test_support.h"
#include "server_test_suite.h"
#include "wait_until.h"

namespace {

// Servers that stall hold a request this long; a stop that waited for them would take
// that long, one that works ends in a fraction of it even on a busy machine.
constexpr int kStallSeconds = 20;
// Whole-number division: 20 / 3 gives 6 seconds.
constexpr auto kWellBeforeTheStallEnds = std::chrono::seconds(kStallSeconds / 3);

using namespace publishing_test;
using Clock = std::chrono::steady_clock;

// The type "qms" in exactly this spelling leads to this path; "QMS" already leads to the other
// one.
constexpr char kQmsProbe[] = "/morvanex-idm/v4/opr/getimage.asp";
constexpr char kMeProbe[] = "/morvanex-me/v4/opr/getimage.asp";

// Three servers take part. The suite's own one answers get_lumora_as and can also be a candidate,
// while A and B are just candidates, so that each can stall, drop or refuse without disturbing the
// request for the list.
class UploadServerChoiceTest : public v7test::ServerTestSuite<UploadServerChoiceTest> {
protected:
    static void SetUpTestSuite() {
        StartServer(ServedRoot());
        for (auto& extra : s_extra) {
            extra = std::make_unique<v7test::TestServer>(
                v7test::TestServerOptions{s_extraRoot.Path(), false, {}});
            ASSERT_TRUE(extra->Start()) << extra->Error();
        }
    }
    // This function hides the one of the base class, which therefore has to be called here for the
    // suite's own server to be stopped too.
    static void TearDownTestSuite() {
        for (auto& extra : s_extra) extra.reset();
        ServerTestSuite::TearDownTestSuite();
    }

    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        // The servers live for the whole suite, and the tests compare exact request counts, so
        // each of them has to start afresh.
        for (auto& extra : s_extra) ASSERT_TRUE(extra->Reset());
        ASSERT_TRUE(SetUpService(*s_server, "/__publishing/setup", "{}"));
        m_publisher = std::make_unique<player::DocPublisherImp>();
        m_info.authorId = "7";
        m_info.courseId = "C1";
        m_info.serverAddress = wxString::FromUTF8(Host(*s_server));
        m_info.proxyUseType = 0;
    }

    static std::string Host(v7test::TestServer& server) {
        return "127.0.0.1:" + std::to_string(server.Port());
    }
    static v7test::TestServer& A() { return *s_extra[0]; }
    static v7test::TestServer& B() { return *s_extra[1]; }

    // get_lumora_as answers with one record of these candidate elements.
    void Candidates(const std::string& elements, const std::string& index = "0",
                    const std::string& retCode = "1") {
        // The body is pasted into a JSON string without further escaping, so its quotes already
        // carry a backslash, and so must those in the elements handed in. Candidate writes them
        // that way.
        const std::string body = "<VelMsg><RetCode>" + retCode +
                                 "</RetCode><Desc>d</Desc><Records><Record Index=\\\"" + index +
                                 "\\\">" + elements + "</Record></Records></VelMsg>";
        ASSERT_TRUE(
            SetUpService(*s_server, "/__publishing/setup", "{\"lumora_as\": \"" + body + "\"}"));
    }
    static std::string Candidate(v7test::TestServer& server, int delay = 0,
                                 const std::string& type = "qms") {
        // The timeout attribute is the delay in milliseconds before the candidate is probed: with
        // 0 it is asked at once, with 2000 the others have two seconds to answer first.
        return "<S iis=\\\"" + Host(server) + "\\\" type=\\\"" + type + "\\\" timeout=\\\"" +
               std::to_string(delay) + "\\\"/>";
    }
    static int Probes(v7test::TestServer& server) {
        // Both paths are added up, so a 0 rules out a probe of either kind.
        return server.Count(kQmsProbe) + server.Count(kMeProbe);
    }

    // The result is 0 when a server was chosen, 1 when no candidate was usable or answered, and 9
    // when the record names neither a user nor a company. The text is written on success; the
    // tests for result 1 check that it keeps its old value.
    int Choose(wxString& chosen) { return m_publisher->GetLumoraAs(m_info, chosen); }

    static inline std::unique_ptr<v7test::TestServer> s_extra[2];
    static inline v7test::TempDir s_extraRoot;
    std::unique_ptr<player::DocPublisherImp> m_publisher;
    player::PublishInfo m_info;
};

// Values are encoded for the query: the space in "a b" becomes a plus sign and the ampersand in
// "L&1" becomes %26, without which it would end the parameter early.
TEST_F(UploadServerChoiceTest, AsksWithTheRecordsValuesAndTakesTheCandidateThatAnswers) {
    m_info.authorId = "a b";
    m_info.lmsCourseId = "L&1";
    m_info.lmsCourseName = "N";
    m_info.company = "Co";
    wxString chosen = "old";
    // No candidates were set up, so this relies on the server's default reply, which names the
    // server itself.
    ASSERT_EQ(Choose(chosen), 0);
    EXPECT_EQ(chosen, wxString::FromUTF8(Host(*s_server)));
    EXPECT_EQ(Operations(*s_server, "get_lumora_as"),
              std::vector<std::string>{
                  std::string(kEnvelopePath) +
                  "?functionid=get_lumora_as&userid=a+b&modulename=C1&lumoraid=L%261&coursename=N"
                  "&companyid=Co"});
    const std::vector<std::string> probes = Targets(*s_server, kQmsProbe);
    ASSERT_EQ(probes.size(), 1u);
    // The value after _rnd is not predictable, so only the beginning of the address is compared;
    // rfind with position 0 returns 0 exactly when the text starts with it.
    EXPECT_EQ(probes[0].rfind(std::string(kQmsProbe) + "?_rnd=", 0), 0u) << probes[0];

    // Neither a user nor a group: no request at all.
    m_info.authorId.clear();
    m_info.company.clear();
    // Counts every request to the server, so the check below also covers get_lumora_as itself and
    // not just the probes.
    const int before = s_server->Count();
    EXPECT_EQ(Choose(chosen), 9);
    EXPECT_EQ(s_server->Count(), before);
}

TEST_F(UploadServerChoiceTest, APreferredServerThatAnswersInTimeSparesTheDelayedOne) {
    Candidates(Candidate(A(), 0) + Candidate(B(), 2000));
    wxString chosen;
    ASSERT_EQ(Choose(chosen), 0);
    EXPECT_EQ(chosen, wxString::FromUTF8(Host(A())));
    // The delayed probe wakes, sees the choice and ends without asking.
    EXPECT_TRUE(v7test::WaitUntil([&] { return m_publisher->GetProbesInFlight() == 0; }, 20000));
    EXPECT_EQ(Probes(A()), 1);
    // Means something because the wait above has seen all probes end; checked earlier, it would
    // also hold for a probe that is still sleeping and would ask later.
    EXPECT_EQ(Probes(B()), 0);
}

TEST_F(UploadServerChoiceTest, OnlyTheThirdAnswersAndIsChosenWhileTheFirstStillStalls) {
    // A accepts the probe but holds its answer for 20 seconds, and B cuts the connection. The
    // choice must neither wait for the first nor give up over the second.
    ASSERT_TRUE(A().Script(
        R"({"path": "/morvanex-idm/v4/opr/getimage.asp", "body": "x", "fault": {"stall": )" +
        std::to_string(kStallSeconds) + "}}"));
    ASSERT_TRUE(
        B().Script(R"({"path": "/morvanex-idm/v4/opr/getimage.asp", "fault": {"drop": true}})"));
    Candidates(Candidate(A()) + Candidate(B()) + Candidate(*s_server));
    wxString chosen;
    ASSERT_EQ(Choose(chosen), 0);
    EXPECT_EQ(chosen, wxString::FromUTF8(Host(*s_server)));
    // A's probe is still running, which proves that the choice was made without waiting for it.
    EXPECT_GT(m_publisher->GetProbesInFlight(), 0);
    // The stalled probe ends with its publisher, long before the server would answer.
    const auto start = Clock::now();
    // Destroying the publisher has to break off the request under way. If it waited for the reply
    // instead, this line would take up to 20 seconds, well over the limit of 6.
    m_publisher.reset();
    EXPECT_LT(Clock::now() - start, kWellBeforeTheStallEnds);
}

// The comparison minds the case: "QMS" is not "qms" and is probed on the other path, while still
// being a usable candidate.
TEST_F(UploadServerChoiceTest, TheProbePathFollowsTheTypeExactly) {
    Candidates(Candidate(A(), 0, "QMS"));
    wxString chosen;
    ASSERT_EQ(Choose(chosen), 0);
    EXPECT_EQ(A().Count(kMeProbe), 1);
    EXPECT_EQ(A().Count(kQmsProbe), 0);
}

TEST_F(UploadServerChoiceTest, UnusableRepliesAndCandidatesGiveNoServerWithoutAProbe) {
    // Needed on its own because the malformed hosts below put something before or after the
    // address, which Host cannot do.
    const std::string port = std::to_string(A().Port());
    // The first two cases spoil the reply around a sound candidate; the others spoil the candidate
    // in a sound reply, which has to be a bare host and port with a type.
    struct Case {
        const char* name;
        std::string elements;
        std::string index;
        std::string retCode;
    } cases[] = {
        {"index 1", Candidate(A()), "1", "1"},
        {"retcode 0", Candidate(A()), "0", "0"},
        {"no type", "<S iis=\\\"" + Host(A()) + "\\\"/>", "0", "1"},
        {"a path after the host", "<S iis=\\\"127.0.0.1:" + port + "/x\\\" type=\\\"qms\\\"/>", "0",
         "1"},
        {"a user before the host", "<S iis=\\\"u@127.0.0.1:" + port + "\\\" type=\\\"qms\\\"/>",
         "0", "1"},
        {"a scheme of its own", "<S iis=\\\"http://127.0.0.1:" + port + "\\\" type=\\\"qms\\\"/>",
         "0", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Candidates(c.elements, c.index, c.retCode);
        wxString chosen = "kept";
        // A value that could not come from a candidate, so it shows that a failed choice leaves
        // the caller's text alone.
        EXPECT_EQ(Choose(chosen), 1);
        EXPECT_EQ(chosen, "kept");
        EXPECT_EQ(Probes(A()), 0);
    }
    // A refused candidate beside a sound one: only the sound one is asked.
    Candidates("<S iis=\\\"127.0.0.1:" + port + "/x\\\" type=\\\"qms\\\"/>" + Candidate(A()));
    wxString chosen;
    ASSERT_EQ(Choose(chosen), 0);
    EXPECT_EQ(chosen, wxString::FromUTF8(Host(A())));
    // Both candidates name the same server, so a probe of the refused one would show up here as a
    // second request.
    EXPECT_EQ(Targets(A(), kQmsProbe).size(), 1u);
}

// Neither a reply with status 500 nor a dropped connection counts as an answer. B is due 300 ms
// later and must still be asked after A has failed, and the call returns once both are through.
TEST_F(UploadServerChoiceTest, EveryProbeFailingGivesNoServer) {
    ASSERT_TRUE(A().Script(
        R"({"path": "/morvanex-idm/v4/opr/getimage.asp", "status": 500, "body": "no"})"));
    ASSERT_TRUE(
        B().Script(R"({"path": "/morvanex-idm/v4/opr/getimage.asp", "fault": {"drop": true}})"));
    Candidates(Candidate(A()) + Candidate(B(), 300));
    wxString chosen = "kept";
    EXPECT_EQ(Choose(chosen), 1);
    EXPECT_EQ(chosen, "kept");
    EXPECT_EQ(Probes(A()), 1);
    EXPECT_EQ(Probes(B()), 1);
}

TEST_F(UploadServerChoiceTest, ALateProbeOfAnEarlierCallNeverSetsTheNextCallsServer) {
    // First call: B answers at once, A only after 3 s.
    ASSERT_TRUE(A().Script(
        R"({"path": "/morvanex-idm/v4/opr/getimage.asp", "body": "x", "fault": {"stall": 3}})"));
    // With B answering at once the first call returns while A's probe is still waiting, so that
    // probe lives on into the next call.
    Candidates(Candidate(A()) + Candidate(B()));
    wxString first;
    ASSERT_EQ(Choose(first), 0);
    EXPECT_EQ(first, wxString::FromUTF8(Host(B())));
    // Second call: its only candidate answers after 5 s, well after A's late answer.
    ASSERT_TRUE(s_server->Script(
        R"({"path": "/morvanex-idm/v4/opr/getimage.asp", "body": "x", "fault": {"stall": 5}})"));
    Candidates(Candidate(*s_server));
    wxString second;
    ASSERT_EQ(Choose(second), 0);
    // A's answer arrives about 3 seconds after the first call and this candidate's about 5 seconds
    // after the second, so A's comes in while the second call is waiting. If the calls shared one
    // result, A would be chosen here.
    EXPECT_EQ(second, wxString::FromUTF8(Host(*s_server)));
    // One probe in all: the second call did not ask A again, so the late answer belonged to the
    // first call.
    EXPECT_EQ(Probes(A()), 1);
}

class LmsServicesTest : public v7test::ServerTestSuite<LmsServicesTest> {
protected:
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(SetUpService(*s_server, "/__publishing/setup", "{}"));
        m_publisher = std::make_unique<player::DocPublisherImp>();
        SetUrls(Base());
    }
    static std::string Base() { return "http://127.0.0.1:" + std::to_string(s_server->Port()); }
    // The code goes into the queries as common_qms_unique. An empty one makes the course list fail
    // with a message of its own, even with valid addresses.
    void SetUrls(const std::string& base, const std::string& code = "Q1") {
        m_publisher->SetLmsUrls(wxString::FromUTF8(base + "/lms/get_key"),
                                wxString::FromUTF8(base + "/lms/validate_course"),
                                wxString::FromUTF8(base + "/lms/course_list"),
                                wxString::FromUTF8(base + "/lms/folder_list"),
                                wxString::FromUTF8(code));
    }
    void Configure(const std::string& json) {
        ASSERT_TRUE(SetUpService(*s_server, "/__publishing/setup", json));
    }

    std::unique_ptr<player::DocPublisherImp> m_publisher;
};

// The raw strings keep their backslashes because the text is pasted into a JSON string. It holds
// four courses, one with a blank display_id and one with trailing spaces in it, and a first course
// whose two folders each lack either the name or the section.
constexpr char kCourses[] =
    R"(<Morvanex><RetCode>1</RetCode><Courses>)"
    R"(<Course display_id=\"beta\" title=\"B\" format=\"topics\" start_date=\"2025-03-03\"><Folder>)"
    R"(<Item Folder_Name=\"\" Section=\"2\"/><Item Folder_Name=\"Intro\" Section=\"\"/></Folder></Course>)"
    R"(<Course display_id=\"   \" title=\"blank\"/>)"
    R"(<Course display_id=\"Alpha  \" title=\"A\" format=\"weeks\" start_date=\"2025-03-03\"/>)"
    R"(<Course display_id=\"gamma\" title=\"G\" format=\"Weeks\"/></Courses></Morvanex>)";

// The key reply is split at the bar: 1 means granted and the rest is the key. The key goes into
// the query exactly as received, so "k+y&z" keeps its ampersand, while the user name is encoded.
TEST_F(LmsServicesTest, CourseAndFolderListsWithTheirQueries) {
    Configure(
        std::string(R"({"lms_key": "1|k+y&z", "lms_courses": ")") + kCourses +
        R"(", "lms_folders": "<Morvanex><RetCode>1</RetCode><Course><Folder><Item Folder_Name=\"W\" Section=\"3\"/></Folder></Course></Morvanex>"})");
    std::vector<CourseEntry> courses;
    wxString message;
    ASSERT_TRUE(m_publisher->GetCourseList("a b", courses, message)) << message;
    // Three of the four courses: the one with the blank display_id is left out, and the rest keep
    // the order of the reply, without sorting.
    ASSERT_EQ(courses.size(), 3u);
    EXPECT_EQ(courses[0].DisplayID, "beta");
    EXPECT_EQ(courses[1].DisplayID, "Alpha");
    EXPECT_EQ(courses[0].SectionFormat, "topics");
    // A folder is kept if it has just a section or just a name.
    ASSERT_EQ(courses[0].folders.size(), 2u);
    EXPECT_EQ(courses[0].folders[0].Section, "2");
    EXPECT_EQ(courses[0].folders[1].Name, "Intro");
    EXPECT_EQ(
        Targets(*s_server, "/lms/course_list"),
        std::vector<std::string>{"/lms/course_list?username=a+b&key=k+y&z&common_qms_unique=Q1"});

    std::vector<FolderEntry> folders;
    ASSERT_TRUE(m_publisher->GetCourseFolderList("Alpha", folders, message));
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].Name, "W");
    EXPECT_EQ(
        Targets(*s_server, "/lms/folder_list"),
        std::vector<std::string>{"/lms/folder_list?courseid=Alpha&key=k+y&z&common_qms_unique=Q1"});
    // The key is not kept between calls; the course list and the folder list each fetched one.
    EXPECT_EQ(s_server->Count("/lms/get_key"), 2);
}

// A refused key and an unusable list end in the same message, so the caller can't tell from it
// which of the two requests failed.
TEST_F(LmsServicesTest, FailuresGiveTheirMessages) {
    std::vector<CourseEntry> courses;
    wxString message;
    struct Case {
        const char* name;
        const char* setup;
        const char* message;
    } cases[] = {
        {"key refused", R"({"lms_key": "0|no"})", "Connect LMS error"},
        {"another root", R"({"lms_courses": "<Other><RetCode>1</RetCode></Other>"})",
         "Connect LMS error"},
        {"retcode 0", R"({"lms_courses": "<Morvanex><RetCode>0</RetCode></Morvanex>"})",
         "Connect LMS error"},
        {"not xml", R"({"lms_courses": "<<<"})", "Connect LMS error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Configure(c.setup);
        EXPECT_FALSE(m_publisher->GetCourseList("u", courses, message));
        EXPECT_EQ(message, c.message);
    }
    // The addresses are valid again here, so the different message comes from the empty code
    // alone.
    SetUrls(Base(), "");
    EXPECT_FALSE(m_publisher->GetCourseList("u", courses, message));
    EXPECT_EQ(message, "Tumblevorn is outdated and incompatible");
}

// The verdict is split at the bar like the key: 1 accepts the course and empties the message,
// whatever text follows, while "2|Course closed" refuses it and hands on the text. In the expected
// query "k+&&" is the key's own ampersand followed by the separator.
TEST_F(LmsServicesTest, ValidationSendsTheKeyAsGivenAndReadsTheVerdict) {
    Configure(R"({"lms_key": "1|k+&", "lms_validate": "1|whatever"})");
    // Ends up as the lang parameter at the end of the validation query.
    m_publisher->SetLocaleName("en_US");
    wxString message = "old";
    EXPECT_TRUE(m_publisher->ValidateCourseInfo("c 1", "area", "a b", message));
    EXPECT_TRUE(message.empty());
    EXPECT_EQ(
        Targets(*s_server, "/lms/validate_course"),
        std::vector<std::string>{
            "/lms/validate_course?author=a+b&course_id=c+1&area_name=area&key=k+&&common_qms_unique=Q1&lang=en_US"});
    Configure(R"({"lms_validate": "2|Course closed"})");
    EXPECT_FALSE(m_publisher->ValidateCourseInfo("c", "a", "b", message));
    EXPECT_EQ(message, "Course closed");
    // Without a validation address the course is taken without a request.
    const int before = s_server->Count();
    m_publisher->SetLmsUrls("", "", "", "", "Q1");
    message = "kept";
    EXPECT_TRUE(m_publisher->ValidateCourseInfo("c", "a", "b", message));
    // The text stays as it was because no verdict was read; after an accepted request it would be
    // empty.
    EXPECT_EQ(message, "kept");
    EXPECT_EQ(s_server->Count(), before);
}

// All three services refuse such an address with the usual connection message, so to the caller it
// looks like a server that can't be reached.
TEST_F(LmsServicesTest, AddressesOtherThanHttpAreNeverAsked) {
    for (const char* base : {"file:///etc/passwd", "ftp://127.0.0.1", "javascript:x"}) {
        SCOPED_TRACE(base);
        // The key address gets the same scheme, so not even the key may be fetched and the request
        // count has to stand still.
        SetUrls(base);
        const int before = s_server->Count();
        std::vector<CourseEntry> courses;
        std::vector<FolderEntry> folders;
        wxString message;
        EXPECT_FALSE(m_publisher->GetCourseList("u", courses, message));
        EXPECT_EQ(message, "Connect LMS error");
        // Cleared between the calls, so the message of the one before can't pass for that of the
        // next.
        message.clear();
        EXPECT_FALSE(m_publisher->GetCourseFolderList("c", folders, message));
        EXPECT_EQ(message, "Connect LMS error");
        message.clear();
        EXPECT_FALSE(m_publisher->ValidateCourseInfo("c", "a", "b", message));
        EXPECT_EQ(message, "Connect LMS error");
        EXPECT_EQ(s_server->Count(), before);
    }
    // A key address of the server beside a list address of another scheme: the key is
    // fetched, the list is not.
    m_publisher->SetLmsUrls(wxString::FromUTF8(Base() + "/lms/get_key"), "", "file:///etc/passwd",
                            "", "Q1");
    std::vector<CourseEntry> courses;
    wxString message;
    EXPECT_FALSE(m_publisher->GetCourseList("u", courses, message));
    EXPECT_EQ(message, "Connect LMS error");
}

TEST_F(LmsServicesTest, AStoppedListRequestEndsAtOnce) {
    ASSERT_TRUE(
        s_server->Script(R"({"path": "/lms/course_list", "body": "x", "fault": {"stall": )" +
                         std::to_string(kStallSeconds) + "}}"));
    // Written by this thread while the worker reads it through the stop function, so it has to be
    // atomic. The result needs no such care because it is read after the join.
    std::atomic<bool> stop{false};
    std::vector<CourseEntry> courses;
    wxString message;
    // Starts as true, so the false expected at the end must come from the call.
    bool result = true;
    std::thread worker([&] {
        result = m_publisher->GetCourseList("u", courses, message, [&] { return stop.load(); });
    });
    // Waits until the server has received the list request; a stop set earlier could end the call
    // before the request, and the stalled transfer would not be tested.
    ASSERT_TRUE(v7test::WaitUntil([] { return s_server->Count("/lms/course_list") == 1; }));
    const auto start = Clock::now();
    stop = true;
    worker.join();
    // The server holds the reply for 20 seconds, so ending within 6 shows that the stop function
    // is asked during the transfer and not just between requests.
    EXPECT_LT(Clock::now() - start, kWellBeforeTheStallEnds);
    EXPECT_FALSE(result);
}

}  // namespace
