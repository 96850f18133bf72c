// Which page the viewer opens for a command line and a program file name.
#include "child_process.h"
#include "sorbity_page.h"

#include <gtest/gtest.h>

#include <wx/init.h>

#include <filesystem>

namespace {

// Keeps wxWidgets initialised for the whole run, since the functions under test work on wxString
// and are called without a wx application.
class WxBaseEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(wxInitialize()); }
    void TearDown() override { wxUninitialize(); }
};
// Initialising this variable is what registers the environment, before main starts the tests.
// GoogleTest takes ownership of the object, so nothing here deletes it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new WxBaseEnvironment);

// Only the first character decides: a lone dash is an option, while a leading slash marks a path
// and the empty string is not an option.
TEST(PageResolution, OptionsBeginWithADashAndAbsolutePathsAreNames) {
    EXPECT_TRUE(sorbity::IsOption("-x"));
    EXPECT_TRUE(sorbity::IsOption("--full"));
    EXPECT_TRUE(sorbity::IsOption("-"));
    EXPECT_FALSE(sorbity::IsOption("/home/u/talk.htm"));
    EXPECT_FALSE(sorbity::IsOption("talk.htm"));
    EXPECT_FALSE(sorbity::IsOption(""));
}

TEST(PageResolution, FindsOnlyAnExistingFile) {
    v7test::TempDir root;
    ASSERT_FALSE(root.Path().empty());
    const std::string folder = root.Path() + "/program folder";
    const std::string lecture = root.Write("program folder/lecture.htm", "<html></html>");
    const std::string a = root.Write("program folder/a.htm", "<html></html>");
    const std::string other = root.Write("elsewhere/b.htm", "<html></html>");
    // Blanks, #, % and letters outside ASCII have a meaning or an escaped form in a URL, so these
    // names show that they are matched as plain file names.
    const std::string blanks = root.Write("program folder/my talk #1.htm", "<html></html>");
    const std::string letters = root.Write(u8"program folder/Übung 100%.htm", "<html></html>");
    // Two entries with the right ending that are not files: a folder, and a link whose target does
    // not exist.
    std::filesystem::create_directories(folder + "/sub.htm");
    std::filesystem::create_symlink(folder + "/nothing.htm", folder + "/dangling.htm");

    struct Case {
        std::vector<wxString> args;
        std::string programName;
        std::string expected;  // empty: nothing to show
    };
    // The first argument that is not an option decides, and without one the program's own name
    // does. A relative name loses its folder part, so "pages/a.htm" and "../a.htm" both become
    // a.htm in the program folder, while an absolute path is used as given. Names that end in a
    // slash or are just ".." leave no file to show.
    const Case cases[] = {
        {{}, "lecture", lecture},
        {{}, "lecture.exe", lecture},
        {{"-x"}, "lecture", lecture},
        {{}, "other", ""},
        {{"a.htm"}, "Sorbity", a},
        {{"pages/a.htm"}, "Sorbity", a},
        {{"../a.htm"}, "Sorbity", a},
        {{"-x", "a.htm", "lecture.htm"}, "Sorbity", a},
        {{wxString::FromUTF8(other)}, "Sorbity", other},
        {{wxString::FromUTF8(root.Path() + "/elsewhere/gone.htm")}, "Sorbity", ""},
        {{"my talk #1.htm"}, "Sorbity", blanks},
        {{wxString::FromUTF8(u8"Übung 100%.htm")}, "Sorbity", letters},
        {{"gone.htm"}, "Sorbity", ""},
        {{"sub.htm"}, "Sorbity", ""},
        {{wxString::FromUTF8(folder + "/sub.htm")}, "Sorbity", ""},
        {{"dangling.htm"}, "Sorbity", ""},
        {{"pages/"}, "Sorbity", ""},
        {{".."}, "Sorbity", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.args.empty() ? wxString("(none)") : c.args.back()).utf8_string() + " for " +
                     c.programName);
        // No program file is created under this path: only its folder and name matter to the
        // search.
        const wxString program = wxString::FromUTF8(folder + "/" + c.programName);
        EXPECT_EQ(sorbity::FindPageToShow(c.args, program).utf8_string(), c.expected);
    }
}

// The extension is replaced, not added to, so lecture.exe gives lecture.htm. Options do not count
// as a page name.
TEST(PageResolution, TheOwnNameIsTheProgramFileWithoutFolderAndExtension) {
    EXPECT_EQ(sorbity::PageNameFromArguments({}, "/opt/v7/cdr/Sorbity"), "Sorbity.htm");
    EXPECT_EQ(sorbity::PageNameFromArguments({}, "/pub/lecture.exe"), "lecture.htm");
    EXPECT_EQ(sorbity::PageNameFromArguments({"-a"}, "/pub/week 1.exe"), "week 1.htm");
}

// The viewer stays within the start address: same scheme, host and port.
TEST(PageResolution, OriginsCompareSchemeHostAndPort) {
    // File addresses have no host or port, so another file matches and the fragment is ignored.
    const wxString page = "file:///home/u/pub/talk.htm";
    EXPECT_TRUE(sorbity::IsSameOrigin("file:///home/u/pub/other.htm#x", page));
    EXPECT_FALSE(sorbity::IsSameOrigin("http://example.org/", page));
    EXPECT_FALSE(sorbity::IsSameOrigin("about:blank", page));
    EXPECT_FALSE(sorbity::IsSameOrigin("", page));
    EXPECT_FALSE(sorbity::IsSameOrigin("javascript:alert(1)", page));

    const wxString site = "https://Conf.Example/pub/talk.htm";
    // A port that is not written counts as the default of the scheme, here 443, and the case of
    // scheme and host does not matter.
    EXPECT_TRUE(sorbity::IsSameOrigin("https://conf.example:443/other?q=1", site));
    // User name and password are not part of the origin.
    EXPECT_TRUE(sorbity::IsSameOrigin("HTTPS://user:pw@conf.example/x", site));
    EXPECT_FALSE(sorbity::IsSameOrigin("http://conf.example/pub/talk.htm", site))
        << "another scheme";
    EXPECT_FALSE(sorbity::IsSameOrigin("https://conf.example:8443/", site)) << "another port";
    // The whole host must match, not just its beginning.
    EXPECT_FALSE(sorbity::IsSameOrigin("https://conf.example.evil/", site));
    // The host is what follows the @, so this one is other.example.
    EXPECT_FALSE(sorbity::IsSameOrigin("https://evil@other.example/", site));
    // Readers of URLs disagree on whether the backslash ends the host, so the address must not
    // count as the same origin.
    EXPECT_FALSE(sorbity::IsSameOrigin("https://conf.example\\@evil/", site));
    // The colons inside the brackets belong to the IPv6 address; only the number after the closing
    // bracket is a port, and 80 is the default for http.
    EXPECT_TRUE(sorbity::IsSameOrigin("http://[::1]:80/a", "http://[::1]/b"));
    EXPECT_FALSE(sorbity::IsSameOrigin("http://[::1]:81/a", "http://[::1]/b"));

    EXPECT_TRUE(sorbity::IsWebAddress("http://other.example:8080/x"));
    EXPECT_TRUE(sorbity::IsWebAddress("HTTPS://other.example"));
    EXPECT_FALSE(sorbity::IsWebAddress("ftp://other.example/"));
    EXPECT_FALSE(sorbity::IsWebAddress("file:///etc/passwd"));
    EXPECT_FALSE(sorbity::IsWebAddress("http:///nohost"));
    EXPECT_FALSE(sorbity::IsWebAddress("javascript:location='http://x'"));
}

}  // namespace
