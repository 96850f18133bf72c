// The page windows' parts that need no web view, on a recording page host:
// the call texts, the poll page's request loop against the stand-in server's
// fault switches, and the file page's transfers (their callbacks driven
// directly, and real uploads and downloads against the stand-in server).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "pages/page_calls.h"
#include "pages/page_transfers.h"
#include "page_transfers_test_access.h"
#include "pages/poll_requests.h"
#include "md5_hex.h"
#include "net/download/http_download.h"
#include "net/http/task_worker.h"
#include "net/upload/http_upload.h"
#include "server_test_suite.h"
#include "wait_until.h"
#include "test_temp.h"

namespace {

using meetingdesk::PageSession;
using meetingdesk::PageTransfersTestAccess;
using v7test::WaitUntil;

std::string U8(const wxString& text) { return text.utf8_string(); }

// The overload lets a whole list of script calls be compared with one vector of plain strings, so
// a wrong order or count fails along with a wrong text.
std::vector<std::string> U8(const std::vector<wxString>& texts) {
    std::vector<std::string> out;
    for (const wxString& text : texts) out.push_back(U8(text));
    return out;
}

// A page host that records what the parts ask of the window. Events posted
// to the window are kept until the test hands them back (Pump), as the GUI
// thread would.
class RecordingHost : public IPageHost {
public:
    void RunScript(const wxString& script) override {
        std::lock_guard<std::mutex> guard(m_lock);
        m_scripts.push_back(U8(script));
    }
    void PostToSelf(const wxWebBrowserWinEvent& event) override {
        std::lock_guard<std::mutex> guard(m_lock);
        m_self.push_back(event);
    }
    void PostToParent(const wxWebBrowserWinEvent& event) override {
        std::lock_guard<std::mutex> guard(m_lock);
        m_parent.push_back(event);
    }
    void ShowMessage(const wxString& text, const wxString& caption, long /*style*/) override {
        std::lock_guard<std::mutex> guard(m_lock);
        m_messages.push_back(U8(caption) + ": " + U8(text));
    }
    // Each Take call empties its list, so an expectation sees just what was recorded since the
    // last one. Tests also call these for that effect alone, to drop events or scripts of a setup
    // step.
    std::vector<wxWebBrowserWinEvent> TakeSelf() { return Take(m_self); }
    std::vector<wxWebBrowserWinEvent> TakeParent() { return Take(m_parent); }
    std::vector<std::string> TakeScripts() { return Take(m_scripts); }
    std::vector<std::string> TakeMessages() { return Take(m_messages); }
    size_t SelfCount() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_self.size();
    }
    size_t ScriptCount() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_scripts.size();
    }

private:
    // Swaps the list out under the lock in one step. Copying and then clearing in two locked steps
    // would lose a record added between them by a worker thread.
    template <typename T>
    std::vector<T> Take(std::vector<T>& list) {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<T> out;
        out.swap(list);
        return out;
    }
    // Guards all four lists, since the parts under test can record from their own threads while
    // the test thread takes records out.
    std::mutex m_lock;
    std::vector<std::string> m_scripts;
    std::vector<wxWebBrowserWinEvent> m_self;
    std::vector<wxWebBrowserWinEvent> m_parent;
    std::vector<std::string> m_messages;
};

// "kind n0 n1 ..." of an event, with its texts and receivers when it has any.
std::string Describe(const wxWebBrowserWinEvent& event) {
    // Numbers are printed up to the first zero, with the first one always shown. So an event 11
    // with numbers 7, 1000, 0 reads "11 7 1000", and an event 29 without numbers reads "29 0". A
    // zero in the middle hides whatever number follows it; keep that in mind when writing expected
    // texts.
    std::string text = std::to_string(event.GetInt());
    for (size_t i = 0; i < 4 && (event.GetNumber(i) != 0 || i < 1); ++i)
        text += " " + std::to_string(event.GetNumber(i));
    // The marks keep the parts apart in expected texts: "[...]" for each entry of the text list,
    // "r3" for a receiver and "{...}" for the event's single string.
    for (const wxString& value : event.GetTexts()) text += " [" + U8(value) + "]";
    for (uint16_t id : event.GetReceivers()) text += " r" + std::to_string(id);
    if (!event.GetString().empty()) text += " {" + U8(event.GetString()) + "}";
    return text;
}

// Keeps the order of posting, so comparing the result checks sequence as well as content.
std::vector<std::string> Describe(const std::vector<wxWebBrowserWinEvent>& events) {
    std::vector<std::string> out;
    for (const wxWebBrowserWinEvent& event : events) out.push_back(Describe(event));
    return out;
}

// ---- TaskWorker --------------------------------------------------------------------------------

TEST(TaskWorkerTest, StopWaitsForEveryPostedThreadAndRefusesLaterPosts) {
    TaskWorker worker;
    // The tasks refer to these two by reference, and both are destroyed before the worker because
    // they are declared after it. Stop() therefore has to end the threads inside the test body.
    std::atomic<int> finished{0};
    std::atomic<bool> release{false};
    static int one = 1;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(PostWorkerTask(
            worker,
            [&](void* argument) {
                while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // Adds through the pointer, so the total of 5 also shows that each task was given
                // the argument posted with it.
                finished += *static_cast<int*>(argument);
            },
            &one));
    }
    // Must succeed while all five tasks are still held back by `release`, so this wait cannot
    // depend on a task finishing.
    EXPECT_TRUE(worker.WaitPosted(1000));
    // Exact rather than approximate: no thread can end before `release` is set, so all five must
    // still be counted.
    EXPECT_EQ(worker.ThreadCount(), 5u);
    release = true;
    worker.Stop();
    // Read straight after Stop() with no further wait; a Stop() that returned early would leave
    // the sum below 5.
    EXPECT_EQ(finished, 5);
    EXPECT_EQ(worker.ThreadCount(), 0u);
    EXPECT_FALSE(PostWorkerTask(
        worker, [](void*) {}, nullptr));
}

// ---- Call texts --------------------------------------------------------------------------------

PageSession Session() {
    // Every text field gets a different letter, so two swapped arguments in a call text cannot go
    // unnoticed. The https and secondFamily flags keep their defaults, which the tests expect to
    // act as false.
    PageSession session;
    session.server = "s";
    session.hostId = "h";
    session.userId = "u";
    session.userName = "n";
    session.displayName = "d";
    session.confUserId = "c";
    session.moduleName = "m";
    session.confSessionId = "e";
    session.presenter = true;
    return session;
}

TEST(PageCallsTest, InitialisationCallsAreByteExact) {
    PageSession session = Session();
    // The closing semicolon is part of the comparison: this call has one, while the two poll page
    // calls below have none.
    EXPECT_EQ(U8(meetingdesk::StartPageInitCall(session)), "Init(\"en-us\");");
    EXPECT_EQ(
        U8(meetingdesk::PollPageInitCalls(session)),
        (std::vector<std::string>{
            "SetSessionInfo(\"s\",\"/morvanex-idm/v7/polling\",\"h\", \"u\", \"n\", \"d\", \"c\", \"m\", \"e\",true,false)",
            "InitPolling(\"en-us\")"}));
    // Flips all three flags at once. Each shows in its own place: the family in the path
    // (morvanex-idm becomes morvanex-me), the presenter in the last argument but one, https in the
    // last.
    session.secondFamily = true;
    session.https = true;
    session.presenter = false;
    EXPECT_EQ(
        U8(meetingdesk::PollPageInitCalls(session)).front(),
        "SetSessionInfo(\"s\",\"/morvanex-me/v7/polling\",\"h\", \"u\", \"n\", \"d\", \"c\", \"m\", \"e\",false,true)");
    // Uses a fresh Session(), as the one above has been changed. Here the flags are passed as
    // quoted texts, "true" and "false", unlike the bare values in SetSessionInfo.
    EXPECT_EQ(U8(meetingdesk::FilePageInitCalls(Session())),
              (std::vector<std::string>{
                  "Init(\"en-us\")", "SetQMSServer(\"s\");", "SetHostID(\"h\");",
                  "SetModuleName(\"m\");", "SetUserID(\"u\");", "SetUserName(\"n\");",
                  "SetUserDisplayName(\"d\");", "SetConfSessionID(\"e\");", "SetConfUserID(\"c\");",
                  "SetIsPresenter(\"true\");", "SetIsHttps(\"false\");"}));
}

TEST(PageCallsTest, ValuesAreEscapedSoThatNoNameEndsItsLiteral) {
    PageSession session = Session();
    // Gathers what could end or break a script literal: both quote marks, a backslash, a closing
    // script tag and U+2028, the line separator (bytes E2 80 A8), which older JavaScript treats as
    // a line end inside a string.
    session.userName = wxString::FromUTF8("a\"b'c\\d</script>\xE2\x80\xA8");
    // Index 5 is the SetUserName call in the order checked by the test above; adding a call before
    // it moves this index.
    EXPECT_EQ(U8(meetingdesk::FilePageInitCalls(session)[5]),
              "SetUserName(\"a\\\"b\\'c\\\\d<\\/script>\\u2028\");");
    EXPECT_EQ(U8(meetingdesk::AddParticipantCall(7, "g", "g", "n")),
              "AddParticipant(\"7\", \"g\", \"g\", \"n\");");
    // The flag is inverted on its way to the page: false is sent as "1" and true as "0". A
    // negative last argument is passed on as it is.
    EXPECT_EQ(U8(meetingdesk::SetPanelEnableCall(2, false, 7)),
              "setPanelEnable(\"2\", \"1\", \"7\");");
    EXPECT_EQ(U8(meetingdesk::SetPanelEnableCall(5, true, -1)),
              "setPanelEnable(\"5\", \"0\", \"-1\");");
}

TEST(PageCallsTest, ParticipantsGoInBatchesOfFifty) {
    std::vector<meetingdesk::ParticipantEntry> entries;
    for (int i = 0; i < 120; ++i)
        entries.push_back({static_cast<uint16_t>(i + 1), "guest", "guest", "p"});
    // 120 entries make three calls: 50, 50 and a last one with the remaining 20.
    const std::vector<std::string> calls = U8(meetingdesk::ParticipantListCalls(entries));
    ASSERT_EQ(calls.size(), 3u);
    const size_t counts[] = {50, 50, 20};
    for (size_t batch = 0; batch < 3; ++batch) {
        // The last two arguments are the batch number, counted from 1, and the number of batches,
        // so the second call ends in ", 2, 3)".
        EXPECT_NE(calls[batch].find(", " + std::to_string(batch + 1) + ", 3)"), std::string::npos)
            << calls[batch];
        // The ids start at offset 23, the length of `UpdateParticipantList("`, and run to the next
        // quote mark. They are joined by "|", so 50 ids hold 49 bars; hence the 1 added to the
        // count below.
        const std::string ids = calls[batch].substr(23, calls[batch].find('"', 23) - 23);
        EXPECT_EQ(static_cast<size_t>(std::count(ids.begin(), ids.end(), '|')) + 1, counts[batch])
            << ids;
    }
    // A bar inside a name would split it into two entries, so it is sent as "!@#": "a|b" and "c"
    // become "a!@#b|c", still two names for the ids 3 and 9.
    EXPECT_EQ(U8(meetingdesk::ParticipantListCalls(
                  {{3, "guest", "guest", "a|b"}, {9, "guest", "guest", "c"}})),
              std::vector<std::string>{"UpdateParticipantList(\"3|9\", \"a!@#b|c\", 1, 1)"});
    // An empty list gives no call at all, rather than one batch with empty texts.
    EXPECT_TRUE(meetingdesk::ParticipantListCalls({}).empty());
}

TEST(PageCallsTest, ReplyCallsQuoteTheirArgumentsAndRefuseCodeAsAName) {
    EXPECT_EQ(U8(meetingdesk::PageReplyCall("GetPollListResponse", {"a'b"})),
              "GetPollListResponse('a\\'b');");
    EXPECT_EQ(U8(meetingdesk::PageReplyCall("MsgBox", {"t"})), "MsgBox('t');");
    EXPECT_EQ(U8(meetingdesk::PageReplyCall("F", {"a", "b"})), "F('a','b');");
    // The function name comes out unquoted, so just a plain identifier is accepted. Anything else,
    // including an empty name, a dot or a leading digit, gives an empty text instead of a call.
    for (const char* name : {"", "alert(1);x", "a.b", "1a", "a b"})
        EXPECT_TRUE(meetingdesk::PageReplyCall(name, {"x"}).empty()) << name;
}

// ---- Poll replies and files
// ----------------------------------------------------------------------

TEST(PollRepliesTest, ReadingAReply) {
    const struct {
        const char* reply;
        meetingdesk::PollReplyRead read;
        const char* name;
        const char* argument;
    } cases[] = {
        {"Foo(\"abc\")", meetingdesk::PollReplyRead::kCall, "Foo", "abc"},
        {" Foo ('abc') ", meetingdesk::PollReplyRead::kCall, "Foo", "abc"},
        // The argument ends at the last ")": a ")" inside it stays.
        {"Foo(\"a)b\")", meetingdesk::PollReplyRead::kCall, "Foo", "a)b"},
        {"Foo(\"abc\"", meetingdesk::PollReplyRead::kUnfinished, "", ""},
        {"no call", meetingdesk::PollReplyRead::kNoCall, "", ""},
        {"(x)", meetingdesk::PollReplyRead::kNoCall, "", ""},
        {"F(x)", meetingdesk::PollReplyRead::kNoCall, "", ""},
    };
    // Runs each reply through the reader and, when it is a call, back through PageReplyCall. The
    // argument has to be in quote marks: "F(x)" is no call, while a quoted argument without the
    // final parenthesis is reported as unfinished, which the request loop treats as a failure.
    for (const auto& c : cases) {
        meetingdesk::PageReply reply;
        EXPECT_EQ(meetingdesk::ReadPollReply(c.reply, reply), c.read) << c.reply;
        if (c.read != meetingdesk::PollReplyRead::kCall) continue;
        // A reply that was read holds exactly two entries, the name and then the argument without
        // its quote marks.
        ASSERT_EQ(reply.size(), 2u);
        EXPECT_EQ(U8(reply[0]), c.name);
        EXPECT_EQ(U8(reply[1]), c.argument);
        // Whatever quote marks the server used, the rebuilt call uses single ones: Foo("abc")
        // becomes Foo('abc');.
        EXPECT_EQ(U8(meetingdesk::PageReplyCall(reply[0], {reply[1]})),
                  std::string(c.name) + "('" + c.argument + "');");
    }
}

TEST(PollRepliesTest, VotePollIdsAndServerAddresses) {
    EXPECT_EQ(
        U8(meetingdesk::ParseVotePollIds("http://s/p?fn=x&task=votepoll&pollid_1=17&pollid_2=23")),
        (std::vector<std::string>{"17", "23"}));
    // The ids count only with task=votepoll in the query; the same pollid_1 without it gives an
    // empty list.
    EXPECT_TRUE(meetingdesk::ParseVotePollIds("http://s/p?fn=x&pollid_1=17").empty());
    const struct {
        const char* address;
        const char* server;
        bool ok;
    } cases[] = {
        {"http://conf.example/morvanex-idm/v7/polling/x", "conf.example", true},
        {"https://CONF.example:8443/x?y", "conf.example", true},
        {"http://127.0.0.1:8080/x", "127.0.0.1:8080", true},
        {"http://127.0.0.1:8081/x", "127.0.0.1:8080", false},
        {"http://other.example/x", "conf.example", false},
        {"http://conf.example@other.example/x", "conf.example", false},
        {"file:///etc/passwd", "conf.example", false},
        {"ftp://conf.example/x", "conf.example", false},
        {"http:///morvanex-idm/x", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(meetingdesk::IsServerAddress(c.address, c.server), c.ok) << c.address;
}

TEST(PollRepliesTest, ImportAndExportTexts) {
    wxString text;
    EXPECT_FALSE(meetingdesk::PollImportText("ab", text));
    // The length is given explicitly, since a plain literal would end at the zero byte and be just
    // "ab" again. With all 7 bytes, the zero byte in the middle is what makes the import fail.
    EXPECT_FALSE(meetingdesk::PollImportText(std::string("ab\0cdef", 7), text));
    // Line breaks are removed with nothing put in their place, so "one" and "two" run together;
    // the quote marks stay.
    ASSERT_TRUE(meetingdesk::PollImportText("one\r\ntwo\r\n\"q\"", text));
    EXPECT_EQ(U8(text), "onetwo\"q\"");

    const std::string utf8 =
        "\xEF\xBB\xBF<h1>[Page Title]</h1><title>[Page Title]</title>[Poll List]";
    // Every occurrence of the title mark is replaced, not just the first, and the leading byte
    // order mark appears once in the result.
    EXPECT_EQ(meetingdesk::FillPollTemplate(utf8, wxString::FromUTF8("T\xC3\xA9"), "L"),
              "\xEF\xBB\xBF<h1>T\xC3\xA9</h1><title>T\xC3\xA9</title>L");
    // Little-endian UTF-16 with its byte order mark, built byte by byte because the zero bytes
    // would cut a literal short. The filled template comes back as UTF-8 with the UTF-8 mark.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("[Page Title]-[Page Title]")) {
        utf16 += c;
        utf16 += '\0';
    }
    EXPECT_EQ(meetingdesk::FillPollTemplate(utf16, "T", "L"), "\xEF\xBB\xBFT-T");
}

// ---- The poll request loop against the stand-in server ------------------------------------------

class PollLoopTest : public v7test::ServerTestSuite<PollLoopTest> {
protected:
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        m_pPolls = std::make_unique<meetingdesk::PollRequests>(m_host, 14600);
        m_pPolls->SetServer("127.0.0.1:" + std::to_string(s_server->Port()));
        // A failing address is asked eleven times before it is given up, so the pause between
        // tries is kept small here to keep those tests short.
        m_pPolls->SetRetryPause(20);
    }
    // Destroys the request loop while the host it reports to still exists.
    void TearDown() override { m_pPolls.reset(); }
    std::string Address(const std::string& path) { return s_server->Url(path); }
    // The page calls of the replies that have come, handled as the GUI thread does.
    std::vector<std::string> Calls() {
        // Replies reach the page in two steps: the loop posts a "replies waiting" event, and
        // handling that event runs the scripts. The events must be handled before the scripts are
        // taken, or the list would be empty. Calling this also uses up both lists, so a second
        // call shows just what came later.
        for (const wxWebBrowserWinEvent& event : m_host.TakeSelf()) {
            EXPECT_EQ(event.GetInt(), wxWebBrowserWinEvent::kRepliesWaiting);
            m_pPolls->HandleRepliesWaiting(event);
        }
        return m_host.TakeScripts();
    }
    // Declared before the request object, which is built with a reference to it; members are
    // destroyed in reverse order, so the host goes last.
    RecordingHost m_host;
    std::unique_ptr<meetingdesk::PollRequests> m_pPolls;
};

TEST_F(PollLoopTest, AThousandRequestsArriveInOrder) {
    // Each address answers with its own number; the page calls show the order.
    std::string rules = "[";
    for (int i = 0; i < 1000; ++i)
        rules += std::string(i ? "," : "") + "{\"path\": \"/p" + std::to_string(i) +
                 "\", \"body\": \"Rep('" + std::to_string(i) + "')\"}";
    ASSERT_TRUE(s_server->Script(rules + "]"));
    // All requests are queued before the loop starts, so the queue order is settled and the
    // replies can be compared one by one.
    for (int i = 0; i < 1000; ++i)
        m_pPolls->QueueRequest(Address("/p" + std::to_string(i) + "?n=1"), false);
    ASSERT_TRUE(m_pPolls->StartLoop());
    // The tests read the calls as soon as the queue is empty. That works only if a request stays
    // in the queue until its reply has been stored and its event posted; removing it earlier would
    // make these tests miss the last reply.
    ASSERT_TRUE(WaitUntil([&] { return m_pPolls->QueuedRequests() == 0; }, 100000));
    // Exactly 1000 means that no request was sent twice, which the order of the replies alone
    // would not tell so directly.
    EXPECT_EQ(s_server->Count(), 1000);
    const std::vector<std::string> calls = Calls();
    ASSERT_EQ(calls.size(), 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(calls[i], "Rep('" + std::to_string(i) + "');");
}

TEST_F(PollLoopTest, ElevenFailuresGiveTheNetworkMessageAndTheNextRequestGoesOn) {
    ASSERT_TRUE(s_server->Script(
        R"J([{"path": "/bad", "status": 500, "body": "x"}, {"path": "/good", "body": "Good('1')"}])J"));
    m_pPolls->QueueRequest(Address("/bad"), false);
    m_pPolls->QueueRequest(Address("/good"), false);
    ASSERT_TRUE(m_pPolls->StartLoop());
    ASSERT_TRUE(WaitUntil([&] { return m_pPolls->QueuedRequests() == 0; }, 60000));
    // The first try and ten repeats. The page gets one message for the whole series, not one for
    // each failed try, and then the queue moves on to the next request.
    EXPECT_EQ(s_server->Count("/bad"), 11);
    EXPECT_EQ(s_server->Count("/good"), 1);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"MsgBox('Network is unavailable');", "Good('1');"}));
}

TEST_F(PollLoopTest, AReplyWithoutItsClosingParenthesisCostsElevenRequestsAtMost) {
    ASSERT_TRUE(s_server->Script(R"J({"path": "/open", "body": "Foo('abc'"})J"));
    m_pPolls->QueueRequest(Address("/open"), false);
    ASSERT_TRUE(m_pPolls->StartLoop());
    ASSERT_TRUE(WaitUntil([&] { return m_pPolls->QueuedRequests() == 0; }, 60000));
    // An unfinished reply is asked for again like a failed request, with the same limit of eleven,
    // so a server that never completes it cannot hold the queue for good.
    EXPECT_EQ(s_server->Count("/open"), 11);
    EXPECT_EQ(Calls(), std::vector<std::string>{"MsgBox('Network is unavailable');"});
}

TEST_F(PollLoopTest, AddressesOffTheServerAreDroppedUnsent) {
    ASSERT_TRUE(s_server->Script(R"J({"path": "/ok", "body": "Ok('1')"})J"));
    m_pPolls->QueueRequest("http:///morvanex-idm/v7/polling/default.asp?fn=x", false);
    m_pPolls->QueueRequest("file:///etc/passwd", false);
    // The port is the server's own and just the host differs, so comparing ports alone would let
    // this one through.
    m_pPolls->QueueRequest("http://127.0.0.2:" + std::to_string(s_server->Port()) + "/ok", false);
    m_pPolls->QueueRequest(Address("/ok"), false);
    ASSERT_TRUE(m_pPolls->StartLoop());
    ASSERT_TRUE(WaitUntil([&] { return m_pPolls->QueuedRequests() == 0; }, 60000));
    // The file and the other host: refused every time, then dropped like any failure.
    EXPECT_EQ(s_server->Count(), 1);
    // Just the last call is compared, as the dropped addresses may add messages of their own
    // before it.
    const std::vector<std::string> calls = Calls();
    EXPECT_EQ(calls.back(), "Ok('1');");
}

TEST_F(PollLoopTest, PollListRequestsAreQueuedOnceAndVotesGoToTheParent) {
    const std::string list = Address("/x?fn=getpolllistresponse&a=1");
    // The same address is queued twice before the loop starts, so nothing can have been sent in
    // between and the count of 1 is certain.
    m_pPolls->QueueRequest(list, true);
    m_pPolls->QueueRequest(list, true);
    EXPECT_EQ(m_pPolls->QueuedRequests(), 1u);
    EXPECT_TRUE(m_pPolls->HasPendingPollListRequest());
    ASSERT_TRUE(s_server->Script(R"J([{"path": "/x", "body": "GetPollListResponse(\"a'b\")"},
                         {"path": "/vote", "body": "VotePollResponse('1')"}])J"));
    // The poll ids stand in the request's address; the server's reply carries just '1'. The event
    // for the parent below must therefore take 17 and 23 from the address.
    m_pPolls->QueueRequest(Address("/vote?task=votepoll&pollid_1=17&pollid_2=23"), false);
    ASSERT_TRUE(m_pPolls->StartLoop());
    // Three starts leave one loop.
    EXPECT_TRUE(m_pPolls->StartLoop());
    EXPECT_TRUE(m_pPolls->StartLoop());
    ASSERT_TRUE(WaitUntil([&] { return m_pPolls->QueuedRequests() == 0; }, 60000));
    // Once answered, the request no longer counts as pending, which is what allows the same
    // address to be queued again.
    EXPECT_FALSE(m_pPolls->HasPendingPollListRequest());
    // Queued again once the first was answered, once: the running loop may send it at any
    // moment, so the queue holds it at most once and the server sees it once more.
    m_pPolls->QueueRequest(list, true);
    EXPECT_LE(m_pPolls->QueuedRequests(), 1u);
    // One send for the first two calls and one for the third. Waiting on the server's count, not
    // on the queue, proves that the third was really sent.
    EXPECT_TRUE(WaitUntil([&] { return s_server->Count("/x") == 2; }, 60000))
        << s_server->Count("/x");
    // Compares just the first call, because the reply to the repeated request may or may not have
    // been posted by now.
    EXPECT_EQ(Calls().front(), "GetPollListResponse('a\\'b');");
    EXPECT_EQ(Describe(m_host.TakeParent()), std::vector<std::string>{"23 0 [17] [23]"});
    // Each request was sent by a POST of its query.
    EXPECT_NE(s_server->Log("/vote").find("\"POST\""), std::string::npos);
}

TEST_F(PollLoopTest, OneLoopRunsWhateverTheStartsAndStopEndsIt) {
    std::atomic<int> inFlight{0};
    std::atomic<int> most{0};
    // Replaces the network with a function that counts how many sends overlap. It uses this test's
    // local variables by reference, so the loop must have ended before the test returns; Stop()
    // below sees to that.
    m_pPolls->SetSender([&](const std::string&) {
        const int now = ++inFlight;
        most = std::max(most.load(), now);
        // Holds each send open for a moment, so that a second loop would overlap with it and raise
        // `most` to 2.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --inFlight;
        return meetingdesk::PollAnswer{true, "A('1')", 200};
    });
    for (int i = 0; i < 50; ++i) m_pPolls->QueueRequest("http://x/" + std::to_string(i), false);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(m_pPolls->StartLoop());
    ASSERT_TRUE(WaitUntil([&] { return m_pPolls->QueuedRequests() == 0; }, 30000));
    // Also shows that the sender ran at all, as `most` would otherwise still be 0.
    EXPECT_EQ(most, 1);
    m_pPolls->Stop();
    EXPECT_FALSE(m_pPolls->LoopRunning());
    // Stop() is final: a later start is refused rather than starting a new loop.
    EXPECT_FALSE(m_pPolls->StartLoop());
}

// ---- File transfers
// -------------------------------------------------------------------------------

class TransfersTest : public v7test::ServerTestSuite<TransfersTest> {
protected:
    // Starts the server with a folder of files to serve; tests put files there with Root().Write
    // and fetch them by the same name.
    static void SetUpTestSuite() { StartServer(ServedRoot()); }
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        std::string pattern = v7test::RunTempPath("v7-md-transfers-XXXXXX");
        // mkdtemp writes the final name over the X's in place, so it needs a writable buffer, and
        // the folder's name is read from the same string afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_strDir = pattern;
        ::mkdir((m_strDir + "/recv").c_str(), 0700);
        m_pTransfers = std::make_unique<meetingdesk::PageTransfers>(m_host, 14500);
    }
    void TearDown() override {
        // The transfers go first, because they read and write files in the folder that is removed
        // next. Failing to remove it is ignored and throws nothing.
        m_pTransfers.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_strDir, ignored);
    }
    std::string Server() const { return "127.0.0.1:" + std::to_string(s_server->Port()); }
    // Uploads are ignored until this has been called. The module name becomes part of the upload
    // address, /opr/conf/upload.asp, which is the path the scripted server rules use.
    void Prepare() {
        meetingdesk::TransferSettings settings;
        settings.server = Server();
        settings.hostId = "7";
        settings.moduleName = "conf";
        m_pTransfers->Prepare(settings);
    }
    std::string MakeFile(const std::string& name, size_t size) {
        const std::string path = m_strDir + "/" + name;
        std::ofstream out(path, std::ios::binary);
        // The size is the seed, so two files of one size have the same content and a failing run
        // can be repeated.
        std::mt19937 random(static_cast<unsigned>(size));
        std::string block(1 << 16, '\0');
        for (size_t done = 0; done < size;) {
            for (char& c : block) c = static_cast<char>(random());
            // Cuts the last block to what is left: 100000 bytes are written as 65536 and then
            // 34464. A size of 0 leaves an empty file.
            const size_t n = std::min(block.size(), size - done);
            out.write(block.data(), static_cast<std::streamsize>(n));
            done += n;
        }
        return path;
    }
    // Picked by the user, then asked for by the page.
    void Upload(int id, const std::string& name) {
        // The order matters: a file asked for by the page without having been allowed first is
        // refused. The request's parts are the id, the name and the folder.
        m_pTransfers->AllowUpload(wxString::FromUTF8(m_strDir + "/" + name));
        m_pTransfers->AddUploadFile(
            {std::to_string(id), wxString::FromUTF8(name), wxString::FromUTF8(m_strDir)});
    }
    // Hands the window's events back until `done` holds.
    bool PumpUntil(const std::function<bool()>& done, int limitMs = 60000) {
        return WaitUntil(
            [&] {
                // Takes the whole list first, so events posted while these are handled wait for
                // the next round. The condition is checked after handling, so it sees their
                // effects.
                for (const wxWebBrowserWinEvent& event : m_host.TakeSelf()) {
                    m_handled.push_back(event.GetInt());
                    m_pTransfers->HandleEvent(event);
                }
                return done();
            },
            limitMs);
    }
    // Every byte sent is not yet the end: the token comes with the server's last reply, which
    // a large file's digest check can keep back for seconds.
    bool PumpUntilUploaded(size_t index, int limitMs = 60000) {
        return PumpUntil(
            [&] {
                // One copy serves all three checks, so they speak of the same moment. The index is
                // checked first because the entry may not exist yet.
                const std::vector<meetingdesk::UploadEntry> uploads = Uploads();
                return index < uploads.size() && uploads[index].Complete() &&
                       !uploads[index].token.empty();
            },
            limitMs);
    }
    // Copies of the transfers' entries.
    std::vector<meetingdesk::UploadEntry> Uploads() const {
        return PageTransfersTestAccess::Uploads(*m_pTransfers);
    }
    std::vector<meetingdesk::DownloadEntry> Downloads() const {
        return PageTransfersTestAccess::Downloads(*m_pTransfers);
    }
    bool Has(const std::vector<std::string>& scripts, const std::string& script) {
        return std::find(scripts.begin(), scripts.end(), script) != scripts.end();
    }
    DownloadFileRecord Offer(int fileId, const std::string& address, const std::string& name,
                             int64_t size) {
        // The record's `extra` field carries the download address. The user id is fixed at 5,
        // which is the 5 in the expected events and scripts of the download tests.
        DownloadFileRecord record;
        record.userId = 5;
        record.fileId = fileId;
        record.localName = wxString::FromUTF8(name);
        record.size = size;
        record.extra = wxString::FromUTF8(address);
        record.savePath = wxString::FromUTF8(m_strDir + "/recv");
        return record;
    }

    RecordingHost m_host;
    std::unique_ptr<meetingdesk::PageTransfers> m_pTransfers;
    std::string m_strDir;
    std::vector<int> m_handled;
};

TEST_F(TransfersTest, CommandsWithoutTransferObjectsAreIgnored) {
    // The file exists and is allowed, so the missing Prepare() is the one reason left for the
    // upload to be ignored.
    MakeFile("a.txt", 10);
    Upload(7, "a.txt");
    m_pTransfers->AddUploadFileReceiver({"7", "3"});
    m_pTransfers->CancelAllUploadFile();
    m_pTransfers->CancelAllDownloadFile();
    EXPECT_TRUE(Uploads().empty());
    EXPECT_TRUE(m_host.TakeParent().empty());
}

TEST_F(TransfersTest, ProgressIsThrottledPerFileButTheEndAlwaysComes) {
    Prepare();
    MakeFile("a.txt", 1000);
    // The file is not sent while the test drives its callbacks.
    ASSERT_TRUE(s_server->Script(R"J({"path": "/opr/conf/upload.asp", "fault": {"stall": 3}})J"));
    Upload(7, "a.txt");
    ASSERT_EQ(Uploads().size(), 1u);
    // Drops whatever adding the upload has posted, so the list below holds just the reports made
    // by hand.
    m_host.TakeSelf();
    for (double done : {0.0, 10.0, 20.0})
        PageTransfersTestAccess::OnUploadProgress(7, 1000, done, 0, m_pTransfers.get());
    PageTransfersTestAccess::OnUploadProgress(7, 1000, 1000, 0, m_pTransfers.get());
    PageTransfersTestAccess::OnUploadProgress(7, 1000, 1000, 0, m_pTransfers.get());
    const std::vector<std::string> events = Describe(m_host.TakeSelf());
    // Of the counts 0, 10 and 20 in quick succession, just the first passes; its 0 is not printed
    // by Describe. A report at full size passes every time, even twice, since the page would
    // otherwise never show the end.
    EXPECT_EQ(events, (std::vector<std::string>{"11 7 1000", "11 7 1000 1000", "11 7 1000 1000"}));
    // Sizes past 32 bits stay whole.
    wxWebBrowserWinEvent big = MakePageEvent(14500, 11, {7, 3221225472LL, 1024});
    // 3221225472 is above 2147483647, the largest signed 32-bit number, so a narrowing anywhere on
    // the way would change the text.
    m_pTransfers->HandleEvent(big);
    EXPECT_EQ(m_host.TakeScripts(),
              std::vector<std::string>{"UpdateUploadFileProgress('7','3221225472','1024');"});
    // An unknown file: no report.
    PageTransfersTestAccess::OnUploadProgress(8, 1000, 10, 0, m_pTransfers.get());
    EXPECT_TRUE(m_host.TakeSelf().empty());
}

TEST_F(TransfersTest, OnlyFilesPickedInTheWindowAreUploaded) {
    Prepare();
    MakeFile("picked.txt", 10);
    MakeFile("other.txt", 10);
    Upload(1, "picked.txt");
    m_pTransfers->AddUploadFile({"2", "other.txt", wxString::FromUTF8(m_strDir)});
    m_pTransfers->AddUploadFile({"3", "passwd", "/etc"});
    // The recv folder followed by ".." leads back to the picked file, so this is accepted: the
    // resolved path is compared, not its spelling.
    m_pTransfers->AddUploadFile({"4", "../picked.txt", wxString::FromUTF8(m_strDir + "/recv")});
    ASSERT_EQ(Uploads().size(), 2u);
    EXPECT_EQ(Uploads()[0].fileId, 1);
    EXPECT_EQ(Uploads()[1].fileId, 4);  // the same picked file, under another id
    Upload(1, "picked.txt");
    // Asking again with an id already in use adds no second entry.
    EXPECT_EQ(Uploads().size(), 2u);
}

TEST_F(TransfersTest, AnUploadIsOfferedWithItsTokenToEachReceiverOnce) {
    Prepare();
    MakeFile("a.txt", 3000);
    Upload(7, "a.txt");
    // These come before the upload has ended, so the receivers are collected and share one offer.
    // Receiver 3 is kept once, and "x" is dropped because it is no number.
    m_pTransfers->AddUploadFileReceiver({"7", "3"});
    m_pTransfers->AddUploadFileReceiver({"7", "3"});
    m_pTransfers->AddUploadFileReceiver({"7", "4"});
    m_pTransfers->AddUploadFileReceiver({"7", "x"});
    ASSERT_TRUE(PumpUntilUploaded(0));
    const std::vector<std::string> offers = Describe(m_host.TakeParent());
    ASSERT_EQ(offers.size(), 1u);
    // The token is set by the server, so the expected offer is built from the entry instead of a
    // fixed text.
    const std::string token = U8(Uploads()[0].token);
    EXPECT_FALSE(token.empty());
    EXPECT_EQ(offers[0], "10 7 3000 [a.txt] [" + token + "] r3 r4");
    EXPECT_TRUE(Has(m_host.TakeScripts(), "UpdateUploadFileProgress('7','3000','3000');"));
    // After the end: each further receiver (even a known one) gets the offer alone.
    m_pTransfers->AddUploadFileReceiver({"7", "3"});
    m_pTransfers->AddUploadFileReceiver({"7", "9"});
    EXPECT_EQ(Describe(m_host.TakeParent()),
              (std::vector<std::string>{"10 7 3000 [a.txt] [" + token + "] r3",
                                        "10 7 3000 [a.txt] [" + token + "] r9"}));
    // Receiver 3 was sent a second offer but is still listed once.
    EXPECT_EQ(Uploads()[0].receivers, (std::vector<uint16_t>{3, 4, 9}));
}

TEST_F(TransfersTest, UploadResultsContinueCancelAndFail) {
    Prepare();
    MakeFile("a.txt", 10);
    ASSERT_TRUE(s_server->Script(R"J({"path": "/opr/conf/upload.asp", "fault": {"stall": 3}})J"));
    Upload(7, "a.txt");
    m_host.TakeSelf();
    UploadResult result;
    result.nFileId = 7;
    // Each result code turns into its own event for the window: 1 gives event 14, 5 gives event
    // 12, and 3 gives event 13 with the code as its second number.
    for (int code : {1, 5, 3}) {
        result.nCode = code;
        PageTransfersTestAccess::OnUploadResult(result, m_pTransfers.get());
    }
    EXPECT_EQ(Describe(m_host.TakeSelf()), (std::vector<std::string>{"14 7", "12 7", "13 7 3"}));
    // Handled together, the three events give one cancel script, one error event for the parent
    // and one message box. Event 14 leaves no trace in any of these lists. The first argument, 1,
    // differs from the 14500 used for the transfers, and the events are handled all the same.
    for (const auto& event :
         {MakePageEvent(1, 14, {7}), MakePageEvent(1, 12, {7}), MakePageEvent(1, 13, {7, 3})})
        m_pTransfers->HandleEvent(event);
    EXPECT_EQ(m_host.TakeScripts(), std::vector<std::string>{"UploadFileCancelled('7');"});
    EXPECT_EQ(
        Describe(m_host.TakeParent()),
        std::vector<std::string>{"29 0 {Upload File Error, [ID:7, Name: a.txt, Error Code: 3]}"});
    EXPECT_EQ(
        m_host.TakeMessages(),
        std::vector<std::string>{"Upload File: Failed to upload file: " + m_strDir + "/a.txt"});
}

TEST_F(TransfersTest, DownloadsLandInTheFolderFromTheServerOnly) {
    Prepare();
    Root().Write("x", std::string(300, 'x'));
    // "../x" is received as "x" in the folder.
    ASSERT_TRUE(m_pTransfers->AddDownloadFile(Offer(12, s_server->Url("/x"), "../x", 300)));
    // The arguments are the transfer's key (0 for the first), the user, the file id, the cleaned
    // name, the size and the full path. Later progress scripts use the key, not the file id.
    EXPECT_EQ(m_host.TakeScripts(),
              std::vector<std::string>{"AddDownloadFile(\"0\",\"5\",\"12\",\"x\",\"300\",\"" +
                                       m_strDir + "/recv/x\");"});
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(m_strDir + "/recv/x"); }));
    // The file can exist before its last bytes are counted, so its existence alone does not mean
    // the download is finished.
    ASSERT_TRUE(PumpUntil([&] { return Downloads()[0].received == 300; }));
    EXPECT_TRUE(Has(m_host.TakeScripts(), "UpdateDownloadFileProgress('0','300','300');"));
    const std::vector<std::string> parent = Describe(m_host.TakeParent());
    // The parent is told the file id and user, 12 and 5, followed by the size and the bytes
    // received.
    EXPECT_EQ(parent.back(), "15 12 5 300 300");
    // Refused: a name that is no file name, another host, another scheme.
    EXPECT_FALSE(m_pTransfers->AddDownloadFile(Offer(13, s_server->Url("/x"), "..", 300)));
    EXPECT_FALSE(m_pTransfers->AddDownloadFile(
        Offer(14, "http://127.0.0.2:" + std::to_string(s_server->Port()) + "/x", "y", 300)));
    EXPECT_FALSE(m_pTransfers->AddDownloadFile(Offer(15, "file:///etc/passwd", "z", 300)));
    // Refused offers leave no entry behind, and the next line shows that no path other than /x was
    // ever requested.
    EXPECT_EQ(Downloads().size(), 1u);
    EXPECT_EQ(s_server->Count("/x"), s_server->Count());
}

TEST_F(TransfersTest, ARestartKeepsItsKeyAndCancelAllSparesFinishedDownloads) {
    Prepare();
    // The file stalls: it stays in progress while the test looks.
    ASSERT_TRUE(s_server->Script(
        R"J({"path": "/slow", "body": "0123456789", "fault": {"stall_after": 2, "stall_body": 20}})J"));
    Root().Write("done", std::string(100, 'd'));
    ASSERT_TRUE(m_pTransfers->AddDownloadFile(Offer(1, s_server->Url("/done"), "done", 100)));
    // Waits for the first download to finish before the second is added, so exactly one of the two
    // can still be cancelled.
    ASSERT_TRUE(PumpUntil([&] { return Downloads()[0].received == 100; }));
    ASSERT_TRUE(m_pTransfers->AddDownloadFile(Offer(2, s_server->Url("/slow"), "slow", 300)));
    // In progress (100 of 300): a second call does nothing.
    m_pTransfers->HandleEvent(MakePageEvent(1, 15, {1, 300, 100}));
    m_host.TakeScripts();
    // Returns true although nothing is started: a download already in progress is no error, and
    // the empty script list shows that the page is not told again.
    ASSERT_TRUE(m_pTransfers->AddDownloadFile(Offer(2, s_server->Url("/slow"), "slow", 300)));
    EXPECT_TRUE(m_host.TakeScripts().empty());
    m_pTransfers->CancelAllDownloadFile();
    const std::vector<meetingdesk::DownloadEntry> entries = Downloads();
    EXPECT_FALSE(entries[0].cancelled);
    EXPECT_TRUE(entries[1].cancelled);
    // Restarted after the cancel: the same key.
    ASSERT_TRUE(m_pTransfers->AddDownloadFile(Offer(2, s_server->Url("/slow"), "slow", 300)));
    const std::vector<std::string> scripts = m_host.TakeScripts();
    ASSERT_EQ(scripts.size(), 1u);
    // The first 20 characters reach just past the key. A key of "1" means the cancelled entry was
    // used again; a new entry would have had another key and made the list longer.
    EXPECT_EQ(scripts[0].substr(0, 20), "AddDownloadFile(\"1\",");
    EXPECT_EQ(Downloads().size(), 2u);
    EXPECT_FALSE(Downloads()[1].cancelled);
}

TEST_F(TransfersTest, RefusedDownloadsAreQueuedOnceMoreThenFail) {
    Prepare();
    Root().Write("r", "r");
    ASSERT_TRUE(m_pTransfers->AddDownloadFile(Offer(3, s_server->Url("/r"), "r", 1)));
    ASSERT_TRUE(PumpUntil([&] { return Downloads()[0].received == 1; }));
    m_host.TakeParent();
    m_host.TakeScripts();
    // The first refusal puts the download back in the queue without a report; the second gives up
    // and reports error code 2.
    for (int i = 0; i < 2; ++i) m_pTransfers->HandleEvent(MakePageEvent(1, 18, {0}));
    m_pTransfers->HandleEvent(MakePageEvent(1, 17, {0, 6}));
    m_pTransfers->HandleEvent(MakePageEvent(1, 16, {0}));
    // No download has the key 9. The page is still told of the cancel, but the parent is not,
    // hence a single "16 3 5" below.
    m_pTransfers->HandleEvent(MakePageEvent(1, 16, {9}));
    // The ID in the error texts is the transfer's key, 0, while the cancel event names the file id
    // and user, 3 and 5.
    EXPECT_EQ(Describe(m_host.TakeParent()),
              (std::vector<std::string>{"29 0 {Upload File Error, [ID:0, Name: r, Error Code: 2]}",
                                        "29 0 {Upload File Error, [ID:0, Name: r, Error Code: 6]}",
                                        "16 3 5"}));
    EXPECT_EQ(m_host.TakeScripts(), (std::vector<std::string>{"DownloadFileCancelled('0');",
                                                              "DownloadFileCancelled('9');"}));
    m_pTransfers->NotifyDownloadCancelled(3, 5);
    // A pair that was never offered is reported to the parent too, and remembered:
    // IsDownloadCancelled answers true for it.
    m_pTransfers->NotifyDownloadCancelled(99, 5);
    EXPECT_EQ(Describe(m_host.TakeParent()), (std::vector<std::string>{"16 3 5", "16 99 5"}));
    EXPECT_TRUE(m_pTransfers->IsDownloadCancelled(99, 5));
}

TEST_F(TransfersTest, ASparseFileOfThreeGibibytesShowsItsWholeSize) {
    Prepare();
    const std::string path = m_strDir + "/big.bin";
    { std::ofstream out(path, std::ios::binary); }
    // Sets the length to 3 GiB without writing any data, so the test needs hardly any disk space
    // on file systems with sparse files.
    ASSERT_EQ(::truncate(path.c_str(), 3221225472LL), 0);
    ASSERT_TRUE(s_server->Script(R"J({"path": "/opr/conf/upload.asp", "fault": {"stall": 3}})J"));
    Upload(9, "big.bin");
    ASSERT_EQ(Uploads().size(), 1u);
    m_host.TakeSelf();
    // The uploader's counts, as its thread reports them, reach the page whole.
    const double size = static_cast<double>(std::filesystem::file_size(path));
    // The first report passes the throttle and the second passes as the end, so both reach the
    // page: 1048576 (1 << 20) and then the full size.
    PageTransfersTestAccess::OnUploadProgress(9, size, 1 << 20, 0, m_pTransfers.get());
    PageTransfersTestAccess::OnUploadProgress(9, size, size, 0, m_pTransfers.get());
    for (const wxWebBrowserWinEvent& event : m_host.TakeSelf()) m_pTransfers->HandleEvent(event);
    EXPECT_EQ(
        m_host.TakeScripts(),
        (std::vector<std::string>{"UpdateUploadFileProgress('9','3221225472','1048576');",
                                  "UpdateUploadFileProgress('9','3221225472','3221225472');"}));
    // Complete() looks at the counts alone: the server is still stalling here. This is why
    // PumpUntilUploaded also waits for the token.
    EXPECT_TRUE(Uploads()[0].Complete());
}

TEST_F(TransfersTest, ALargeFileHasOneDigestAtBothEnds) {
    Prepare();
    // 200 << 20 is 209715200 bytes, which MakeFile writes in 3200 blocks.
    const size_t size = 200u << 20;
    const std::string path = MakeFile("large.bin", size);
    Upload(1, "large.bin");
    ASSERT_TRUE(PumpUntilUploaded(0, 240000));
    const std::string token = U8(Uploads()[0].token);
    // The token holds the stored file's path. The part from "/uploads/" on is joined to
    // "/upload_store", under which the server hands the same file out again.
    const size_t at = token.find("/uploads/");
    ASSERT_NE(at, std::string::npos) << token;
    ASSERT_TRUE(m_pTransfers->AddDownloadFile(
        Offer(1, s_server->Url("/upload_store" + token.substr(at)), "large.bin", size)));
    ASSERT_TRUE(
        PumpUntil([&] { return Downloads()[0].received == static_cast<int64_t>(size); }, 240000));
    // Compares the file that was sent with the one that came back, so a byte lost or changed in
    // either direction shows.
    EXPECT_EQ(v7test::FileMd5(m_strDir + "/recv/large.bin"), v7test::FileMd5(path));
}

}  // namespace
