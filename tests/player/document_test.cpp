// The description in memory: element lookups, loading and saving info.xml, the way
// writers store values, the work folder's name, removal and the files it holds.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "document/info_xml.h"
#include "document/pl7_info_profile.h"
#include "document/random_string_helper.h"
#include "document/work_dir.h"
#include "platform/core/random_text.h"
#include "player_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace player;
using player_test::CapturedLog;
using player_test::Listing;
using player_test::ReadFile;
using player_test::RunCommand;
using player_test::TempFolder;
using player_test::WriteFile;

// The course's ID comes before the chapters' and a Note stands between the two chapters, so a
// lookup that ignored the path or stopped at the next sibling would return something else.
const char kDescription[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Info>\n"
    "  <Course><ID>{B2}</ID><Description>about</Description></Course>\n"
    "  <Recording><TotalChapter>2</TotalChapter>\n"
    "    <Chapter><ID>1</ID></Chapter><Note/><Chapter><ID>2</ID></Chapter>\n"
    "  </Recording>\n"
    "</Info>\n";

// What a lookup found: "" for nothing, else the element's name with its text, or
// with its ID child's text when it has one.
std::string Describe(wxXmlNode* node) {
    // With kDescription, the first chapter reads "Chapter#1" and the description
    // "Description=about". The "#" form shows which of several elements of one name was found.
    if (!node) return "";
    wxString id;
    if (GetSiblingElementText(node->GetChildren(), "ID", id))
        return std::string((node->GetName() + "#" + id).utf8_str());
    return std::string((node->GetName() + "=" + GetElementText(node)).utf8_str());
}

class InfoProfileTest : public ::testing::Test {
protected:
    // Writing under a name already used replaces that file, which the table tests rely on for a
    // fresh start in each case.
    std::string WriteInfo(const std::string& name, const std::string& text) {
        WriteFile(m_dir.Path() / name, text);
        return m_dir / name;
    }

    TempFolder m_dir;
    PL7InfoProfile m_profile;
};

TEST_F(InfoProfileTest, PathsFindTheFirstElementOfEachNameFromTheRoot) {
    struct Case {
        const char* path;
        const char* found;
    };
    // One slash at the end is accepted, but an empty step ("//"), a trailing space, a different
    // case or a path that does not start at the root finds nothing.
    const Case cases[] = {
        {"Info/", "Info="},
        {"Info", "Info="},
        {"Info/Course/Description", "Description=about"},
        {"Info/Course/Description ", ""},
        {"Course/ID", ""},
        {"Info//Course", ""},
        {"Info/Course//", ""},
        {"", ""},
        {"Info/Recording/Chapter", "Chapter#1"},
        {"Info/Recording/Chapter/ID", "ID=1"},  // the first chapter's, not the course's
        {"Info/Recording/Note", "Note="},
        {"info/Course", ""},
    };
    EXPECT_EQ(m_profile.FindNode("Info/"), nullptr);  // nothing loaded
    ASSERT_TRUE(m_profile.Load(WriteInfo("info.xml", kDescription)));
    for (const Case& c : cases)
        EXPECT_EQ(Describe(m_profile.FindNode(c.path)), c.found) << '"' << c.path << '"';
    // The first chapter leads to the second through its siblings.
    wxXmlNode* first = m_profile.FindNode("Info/Recording/Chapter");
    // The search starts behind the first chapter, or it could return that one again, and passes
    // over the Note in between.
    EXPECT_EQ(Describe(FindSiblingElement(first->GetNext(), "Chapter")), "Chapter#2");
}

// A missing file leaves the loaded document and its path alone; a file that cannot be parsed drops
// the document. The two halves must run in this order, as the second ends with nothing loaded.
TEST_F(InfoProfileTest, AFailedLoadKeepsOrDropsTheDocumentAsItsCauseRequires) {
    const std::string good = WriteInfo("info.xml", kDescription);
    const std::string missing = m_dir / "none.xml";
    const std::string broken = WriteInfo("broken.xml", "<Info><Course></Info>");
    ASSERT_TRUE(m_profile.Load(good));
    {
        // The block gives this load a log of its own, so the message compared comes from this call
        // alone.
        CapturedLog log;
        EXPECT_FALSE(m_profile.Load(missing));
        EXPECT_EQ(log.m_messages,
                  std::vector<std::string>{"The file '" + missing + "' does not exist."});
    }
    EXPECT_TRUE(m_profile.IsLoaded());
    EXPECT_EQ(Describe(m_profile.FindNode("Info/Course/Description")), "Description=about");
    // The failed load must not have switched the path: the save succeeds, and the next line checks
    // that it did not create the missing file.
    EXPECT_TRUE(m_profile.Save());  // still to the file it came from
    EXPECT_FALSE(fs::exists(missing));

    {
        CapturedLog log;  // the parser's own report
        EXPECT_FALSE(m_profile.Load(broken));
        EXPECT_FALSE(log.m_messages.empty());
    }
    EXPECT_FALSE(m_profile.IsLoaded());
    EXPECT_EQ(m_profile.FindNode("Info/"), nullptr);
    // With nothing loaded SaveIfLoaded reports success, having nothing to do, while Save reports
    // failure. Neither may write, so the broken file keeps its text.
    EXPECT_TRUE(m_profile.SaveIfLoaded());
    EXPECT_FALSE(m_profile.Save());
    EXPECT_EQ(ReadFile(broken), "<Info><Course></Info>");
}

// A scene's title, keywords or notes up to the limit loads; one character more
// refuses the description at open with the element and its line, the file as it was.
TEST_F(InfoProfileTest, ASceneTextLongerThanTheLimitRefusesTheDescription) {
    // Taken from the class, so the lengths and the expected messages follow if the limit changes.
    constexpr size_t limit = PL7InfoProfile::kMaxSceneTextLength;
    const std::string word(limit, 'w');
    std::string wide;
    // The result has limit characters but three times as many bytes, so a check that counted bytes
    // would refuse it.
    for (size_t n = 0; n < limit; ++n) wide += "\xE4\xB8\xAD";  // three bytes each
    // The second scene's texts as given; the chapter's own title, longer than the
    // limit, is no scene's.
    const auto description = [](const std::string& title, const std::string& keywords,
                                const std::string& notes) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Info>\n<Recording><Chapter><ID>1</ID>\n"
               "<Title>" +
               std::string(limit + 1, 'c') +
               "</Title>\n<Scenes>\n"
               "<Scene><ID>1</ID><Title>t</Title><Keywords>k</Keywords><Notes>n</Notes></Scene>\n"
               "<Scene><ID>2</ID>\n<Title>" +
               title + "</Title>\n<Keywords>" + keywords + "</Keywords>\n<Notes>" + notes +
               "</Notes></Scene>\n</Scenes></Chapter></Recording>\n</Info>\n";
    };
    // "&amp;&#xA;" is ten characters in the file but two in the text, so with two letters fewer in
    // front the title is exactly at the limit. In the last case the CDATA section alone is at the
    // limit, and the one character after it tips the sum.
    struct Case {
        const char* name;
        std::string bytes;
        const char* element;  // the text refused, nullptr when the description loads
        int line;
    } cases[] = {
        {"every text at the limit", description(word, word, word), nullptr, 0},
        {"three-byte characters at the limit", description(wide, wide, wide), nullptr, 0},
        {"references count as one character", description(word.substr(2) + "&amp;&#xA;", "k", "n"),
         nullptr, 0},
        {"a title one over", description(word + "w", "k", "n"), "Title", 8},
        {"keywords one over", description("t", wide + "w", "n"), "Keywords", 9},
        {"notes of 100 KiB", description("t", "k", std::string(100 << 10, 'w')), "Notes", 10},
        {"notes over the limit in pieces",
         description("t", "k", "<![CDATA[" + word + "]]>" + "&#xA;"), "Notes", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteInfo("info.xml", c.bytes);
        wxString why;
        // CheckDescription looks at the file without a loaded profile and returns its reason; Load
        // must come to the same verdict and log the same words.
        EXPECT_EQ(PL7InfoProfile::CheckDescription(path, &why), c.element == nullptr);
        CapturedLog log;
        EXPECT_EQ(m_profile.Load(path), c.element == nullptr);
        if (c.element) {
            const std::string expected =
                "The file 'info.xml' holds a scene's " + std::string(c.element) + " longer than " +
                std::to_string(limit) + " characters (line " + std::to_string(c.line) + ").";
            EXPECT_EQ(why.utf8_string(), expected);
            EXPECT_EQ(log.m_messages, std::vector<std::string>{expected});
            // The same profile is used for every case, so this also shows that a refused load
            // drops the document an earlier case had loaded.
            EXPECT_FALSE(m_profile.IsLoaded());
        } else {
            EXPECT_TRUE(why.empty()) << why;
            EXPECT_TRUE(log.m_messages.empty());
        }
        // Neither the check nor the load may change the file, whether it was accepted or refused.
        EXPECT_EQ(ReadFile(path), c.bytes);
    }
}

// Save writes no description that Load would refuse: a scene text set longer than
// the limit by any road leaves the file as it was and says why; at the limit, and
// a longer text that is no scene's, the file is written and opens again.
TEST_F(InfoProfileTest, SaveRefusesASceneTextTheReaderWouldRefuse) {
    constexpr size_t limit = PL7InfoProfile::kMaxSceneTextLength;
    const std::string original =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Info><Recording><Chapter><ID>1</ID><Title>c</Title><Scenes>"
        "<Scene><ID>1</ID><Title>t</Title><Keywords>k</Keywords><Notes>n</Notes></Scene>"
        "</Scenes></Chapter></Recording></Info>\n";
    struct Case {
        // The last part of the path is the name the message reports. The bare "Title" is the
        // chapter's own, which may exceed the limit.
        const char* element;  // a slash path below Info/Recording/Chapter
        size_t length;
        bool saved;
    } cases[] = {
        {"Scenes/Scene/Title", limit, true},      {"Scenes/Scene/Keywords", limit, true},
        {"Scenes/Scene/Notes", limit, true},      {"Title", limit + 1, true},
        {"Scenes/Scene/Title", limit + 1, false}, {"Scenes/Scene/Keywords", limit + 1, false},
        {"Scenes/Scene/Notes", 100 << 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " of " + std::to_string(c.length));
        const std::string path = WriteInfo("info.xml", original);
        ASSERT_TRUE(m_profile.Load(path));
        const wxString text(std::string(c.length, 'w'));
        // Setting the text applies no limit; the refusal comes from Save, which therefore covers a
        // text however it got into the tree.
        SetElementText(m_profile.FindNode("Info/Recording/Chapter/" + wxString(c.element)), text);
        CapturedLog log;
        EXPECT_EQ(m_profile.Save(), c.saved);
        if (c.saved) {
            EXPECT_TRUE(log.m_messages.empty());
            // A second profile reads the file back, so the text compared comes from the disk and
            // not from the tree just saved.
            PL7InfoProfile reopened;
            ASSERT_TRUE(reopened.Load(path));
            EXPECT_EQ(
                GetElementText(reopened.FindNode("Info/Recording/Chapter/" + wxString(c.element))),
                text);
        } else {
            // "Scenes/Scene/Keywords" becomes "Keywords", the way the message names it.
            const std::string name = wxString(c.element).AfterLast('/').utf8_string();
            EXPECT_EQ(log.m_messages,
                      std::vector<std::string>{"The file 'info.xml' is not saved: a scene's " +
                                               name + " is longer than " + std::to_string(limit) +
                                               " characters."});
            EXPECT_EQ(ReadFile(path), original);
        }
    }
}

TEST_F(InfoProfileTest, SavingKeepsTheDeclaredEncodingOfTheFile) {
    // \xE9 is é as a single byte in ISO-8859-1. On its own it is not valid UTF-8, so reading it
    // properly depends on the declaration.
    const std::string latin =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Info><Course><Title>Caf\xE9</Title></Course></Info>\n";
    const std::string path = WriteInfo("latin.xml", latin);
    ASSERT_TRUE(m_profile.Load(path));
    EXPECT_EQ(GetElementText(m_profile.FindNode("Info/Course/Title")),
              wxString::FromUTF8("Caf\xC3\xA9"));
    // The course has no Description yet, so this adds one: the new element must be written in the
    // file's encoding as well, not just the text that was read from it.
    WriteChildElement(m_profile.FindNode("Info/Course"), "Description",
                      wxString::FromUTF8("r\xC3\xA9sum\xC3\xA9"));
    ASSERT_TRUE(m_profile.Save());
    const std::string saved = ReadFile(path);
    // rfind with position 0 can match at the very start alone, so this asks whether the file
    // begins with the declaration.
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 0), 0u) << saved;
    EXPECT_NE(saved.find("<Title>Caf\xE9</Title>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<Description>r\xE9sum\xE9</Description>"), std::string::npos) << saved;
    // xmllint is an independent reader: it fails when the bytes do not fit the declared encoding,
    // which a search for strings could miss.
    const player_test::CommandResult lint = RunCommand("xmllint --noout '" + path + "'");
    EXPECT_EQ(lint.nStatus, 0) << lint.strOutput;

    // A character ISO-8859-1 has no code for: the file becomes UTF-8 rather than losing it.
    SetElementText(m_profile.FindNode("Info/Course/Description"),
                   wxString::FromUTF8("\xE4\xB8\xAD"));
    ASSERT_TRUE(m_profile.Save());
    const std::string widened = ReadFile(path);
    EXPECT_EQ(widened.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << widened;
    // The é read from the old file must now take two bytes. Changing the declaration without
    // converting the rest would leave the lone \xE9 in place.
    EXPECT_NE(widened.find("<Title>Caf\xC3\xA9</Title>"), std::string::npos) << widened;
    EXPECT_NE(widened.find("<Description>\xE4\xB8\xAD</Description>"), std::string::npos)
        << widened;
    EXPECT_EQ(RunCommand("xmllint --noout '" + path + "'").nStatus, 0);

    // A file without a declaration is written as UTF-8.
    const std::string plain =
        WriteInfo("plain.xml", "<Info><Course><Title>x</Title></Course></Info>");
    ASSERT_TRUE(m_profile.Load(plain));
    SetElementText(m_profile.FindNode("Info/Course/Title"), wxString::FromUTF8("\xE4\xB8\xAD"));
    ASSERT_TRUE(m_profile.Save());
    EXPECT_NE(ReadFile(plain).find("encoding=\"UTF-8\""), std::string::npos);
    EXPECT_NE(ReadFile(plain).find("<Title>\xE4\xB8\xAD</Title>"), std::string::npos);

    // A save that cannot write leaves the file as it was.
    const std::string before = ReadFile(plain);
    SetElementText(m_profile.FindNode("Info/Course/Title"), "lost");
    // The folder stays writable, so replacing the file by a rename would still be possible; Save
    // is expected to respect the file's own permissions and refuse.
    fs::permissions(plain, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_FALSE(m_profile.Save());
    EXPECT_EQ(ReadFile(plain), before);
    // The exact listing shows that none of the saves, the failed one included, left another file
    // beside these two.
    EXPECT_EQ(Listing(m_dir.Path()), (std::set<std::string>{"latin.xml", "plain.xml"}));
}

// Every node of two trees, with its type, name, text, line and attributes, in order:
// "" when they are the same, else where they first differ.
std::string TreeDifference(const wxXmlNode* ours, const wxXmlNode* theirs,
                           const std::string& path) {
    // Two null nodes count as equal; if just one is null the trees have different lengths here.
    if (!ours || !theirs) return ours == theirs ? "" : path + ": one tree ends";
    // The path grows by one name per level, so the message leads from the document node to the
    // place of the difference.
    const std::string here = path + "/" + std::string(theirs->GetName().utf8_str());
    if (ours->GetType() != theirs->GetType() || ours->GetName() != theirs->GetName() ||
        ours->GetContent() != theirs->GetContent() ||
        ours->GetLineNumber() != theirs->GetLineNumber()) {
        return here + ": '" + std::string(ours->GetContent().utf8_str()) + "' line " +
               std::to_string(ours->GetLineNumber()) + " against '" +
               std::string(theirs->GetContent().utf8_str()) + "' line " +
               std::to_string(theirs->GetLineNumber());
    }
    const wxXmlAttribute* a = ours->GetAttributes();
    const wxXmlAttribute* b = theirs->GetAttributes();
    // Both lists are walked in step, so the same attributes in another order count as a
    // difference. Whatever is left in either list afterwards means the counts differ.
    for (; a && b; a = a->GetNext(), b = b->GetNext()) {
        if (a->GetName() != b->GetName() || a->GetValue() != b->GetValue())
            return here + ": attributes";
    }
    if (a || b) return here + ": attribute count";
    const wxXmlNode* x = ours->GetChildren();
    const wxXmlNode* y = theirs->GetChildren();
    // Depth first, and the first difference found is returned unchanged through all levels. A
    // longer list of children is noticed only after the shared part has matched.
    for (; x && y; x = x->GetNext(), y = y->GetNext()) {
        const std::string difference = TreeDifference(x, y, here);
        if (!difference.empty()) return difference;
    }
    return x || y ? here + ": child count" : "";
}

// The reader walks the bytes once and builds the tree itself: the tree the toolkit's
// own load makes of the same bytes, node for node (the pieces of white space it drops,
// also where a text crosses one of its 1 KiB reads), with its version and encoding.
TEST_F(InfoProfileTest, TheReaderBuildsTheTreeTheToolkitsLoadBuilds) {
    // Each text is loaded by the profile and by wxXmlDocument, and the two results are compared in
    // two ways: node by node, and as saved text.
    std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", kDescription},
        {"no declaration", "<Info><Course><Title>x</Title></Course></Info>"},
        {"markup of every kind",
         "<?xml version=\"1.1\" encoding='UTF-8' standalone=\"yes\"?>\n<!-- before -->\n<?first data here?>\n"
         "<Info a=\"1\" b=\"&amp;x&#x4E2D;\" c='q\"'>\n  <T>a<![CDATA[<b> & ]]>  <!--in-->\n tail &lt; more\n"
         "  lines\n</T><E/>\n  <S>\n  lead</S><C><![CDATA[]]></C><D><![CDATA[x]]>\n</D><?pi?>\n"
         "  <W>   </W><M>&#65;&#x42;&gt;\n\n   z</M>\r\n</Info>\n<!-- after -->\n"},
        {"latin-1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Info><T>Caf\xE9 \xE9t\xE9</T></Info>\n"},
    };
    // A text that starts with white space, at each place around the first read's end.
    for (size_t pad = 990; pad < 1030; pad += 3) {
        // The text of T begins 17 bytes after the padding's length: 10 for "<Info><!--", 4 for the
        // comment's end and line break, 3 for the tag. That is offset 1007 to 1046, so byte 1024
        // falls in turn into the words, the seven characters of white space before them, and the
        // comment. Steps of 3 can't jump over that white space.
        cases.emplace_back("across 1 KiB at " + std::to_string(pad),
                           "<Info><!--" + std::string(pad, 'c') +
                               "-->\n<T>\n      words\n"
                               "   and more</T>  \n\n  <U>  \xE4\xB8\xAD  </U></Info>\n");
    }
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const std::string path = WriteInfo("tree.xml", text);
        ASSERT_TRUE(m_profile.Load(path));
        wxXmlDocument theirs;
        // wxXMLDOC_NONE is the load without the flag that keeps white-space nodes, so the toolkit
        // drops them and the profile's tree must lack the same ones.
        ASSERT_TRUE(theirs.Load(path, "UTF-8", wxXMLDOC_NONE));
        // Has to be an ASSERT: the next statement calls GetParent() on the result.
        ASSERT_NE(m_profile.FindNode("Info"), nullptr);
        // Starts at the parent of the root element, the document node, so comments and processing
        // instructions before and after Info are compared too.
        EXPECT_EQ(
            TreeDifference(m_profile.FindNode("Info")->GetParent(), theirs.GetDocumentNode(), ""),
            "");
        // The version and the encoding belong to the document and not to a node, so TreeDifference
        // can't see them. They appear in the declaration of the saved text.
        wxMemoryOutputStream saved;
        ASSERT_TRUE(theirs.Save(saved, wxXML_NO_INDENTATION));
        // The string is given its full size first, because CopyTo fills an existing buffer and
        // does not enlarge it.
        std::string expected(saved.GetLength(), '\0');
        saved.CopyTo(expected.data(), expected.size());
        EXPECT_EQ(m_profile.Snapshot(), expected) << "the version, the encoding and every node";
    }
}

TEST_F(InfoProfileTest, WritersPutNewElementsFirstAndValuesIntoTheFirstTextChild) {
    // The comment in front of the CDATA section tests that a writer passes over children that hold
    // no text and reuses the first one that does.
    const std::string path = WriteInfo(
        "info.xml", "<Info><Author><Name><!--kept--><![CDATA[old]]></Name></Author></Info>");
    ASSERT_TRUE(m_profile.Load(path));
    wxXmlNode* info = m_profile.FindNode("Info");
    // Each new element goes in front of the others, so writing A, B, C leaves C, B, A ahead of
    // Author.
    WriteChildElement(info, "A", "1");
    WriteChildElement(info, "B", "2");
    WriteChildElement(info, "C", "3");
    WriteChildElement(info, "A", "changed");  // an existing element keeps its place
    wxXmlNode* name = m_profile.FindNode("Info/Author/Name");
    SetElementText(name, "new");
    wxXmlNode* empty = InsertFirstElement(m_profile.FindNode("Info/Author"), "Email");
    // The element was just made and has no text child, so here one must be created, whereas Name
    // above had one to reuse.
    SetElementText(empty, "a@b.c");
    ASSERT_TRUE(m_profile.Save());

    const std::string saved = ReadFile(path);
    const size_t c = saved.find("<C>3</C>"), b = saved.find("<B>2</B>"),
                 a = saved.find("<A>changed</A>");
    // npos is the largest size_t, so a missing A would let "b before a" pass; it is ruled out
    // first. A missing B or C makes its own comparison fail.
    ASSERT_NE(a, std::string::npos) << saved;
    EXPECT_LT(c, b);
    EXPECT_LT(b, a);
    EXPECT_LT(a, saved.find("<Author>"));
    EXPECT_LT(saved.find("<Email>a@b.c</Email>"), saved.find("<Name>"));
    // The new value sits in the same CDATA section: the node kept its type and just its content
    // changed.
    EXPECT_NE(saved.find("<![CDATA[new]]>"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("old"), std::string::npos);
    EXPECT_EQ(GetElementText(m_profile.FindNode("Info/Author/Name")), "new");
}

TEST(RandomStringHelper, GivesNamesOfTheSixtyTwoLettersAndDigitsThatDoNotRepeat) {
    CRandomStringHelper* helper = CRandomStringHelper::GetInstance();
    // GetInstance hands out one shared object, the same pointer for each call here.
    EXPECT_EQ(helper, CRandomStringHelper::GetInstance());
    const wxString name = helper->GetRandomString(15);
    ASSERT_EQ(name.length(), 15u);
    for (wxUniChar c : name)
        EXPECT_NE(std::strchr(v7::platform::kRandomTextAlphabet, static_cast<char>(c)), nullptr);
    EXPECT_EQ(helper->GetRandomString(0), "");
    EXPECT_EQ(helper->GetRandomString(62).length(), 62u);
    // A length may go up to 62, the number of characters in the alphabet. Beyond that the result
    // is empty, as for 0, so a caller has to be ready for an empty name.
    EXPECT_EQ(helper->GetRandomString(63), "");
    // Names asked for in quick succession (all within the same second) differ.
    std::set<wxString> names;
    // The set drops equal names, so a single repetition would leave fewer than 10,000.
    for (int i = 0; i < 10000; ++i) names.insert(helper->GetRandomString(15));
    EXPECT_EQ(names.size(), 10000u);
}

TEST(WorkDir, NamedOnceUnderThePlayerFolderAndAgainAfterClose) {
    PL7InfoProfile profile;
    // The first call chooses a name and later calls repeat it until Close. Naming creates nothing
    // on the disk; CreateNewWorkDir below does that.
    const wxString first = profile.GetWorkDir();
    EXPECT_EQ(profile.GetWorkDir(), first);
    EXPECT_EQ(first.BeforeLast('/'), GetPlayerFolder());
    EXPECT_EQ(first.AfterLast('/').length(), kRandomNameLength);
    EXPECT_FALSE(wxDirExists(first));  // only named
    profile.SetFilePath("/somewhere/a.zyph");
    profile.Close();
    EXPECT_EQ(profile.GetFilePath(), "");
    // Close forgets the folder's name along with the file path, so the next recording opened with
    // this profile gets a different folder.
    EXPECT_NE(profile.GetWorkDir(), first);

    wxString made;
    ASSERT_TRUE(CreateNewWorkDir(made));
    struct stat status;
    ASSERT_EQ(::stat(made.utf8_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // The parent is checked as well: with 0700 on the player folder other users can't even list
    // the names of the work folders.
    ASSERT_EQ(::stat(GetPlayerFolder().utf8_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // fs::remove deletes a folder only when it is empty, which is enough for one just made.
    fs::remove(std::string(made.utf8_str()));
}

TEST(WorkDir, RemovalTakesEverythingInsideAndNothingALinkLeadsTo) {
    TempFolder outside;
    // Stands for a user's own file that links inside the work folder lead to; it is read again
    // after each stage.
    WriteFile(outside.Path() / "keep/me.txt", "outside");
    wxString work;
    ASSERT_TRUE(CreateNewWorkDir(work));
    const fs::path root(std::string(work.utf8_str()));
    WriteFile(root / "info.xml", "<Info/>");
    WriteFile(root / "media/deep/er/a.mp4", "m");
    WriteFile(root / ".hidden", "h");
    // A hidden name with a space, inside a folder that has other content: missing it would make
    // the removal of "media" fail.
    WriteFile(root / "media/.also hidden", "h");
    fs::create_directories(root / "empty/.hidden folder");
    // Removal must delete this link itself. Going through it would empty the folder outside.
    fs::create_directory_symlink(outside.Path() / "keep", root / "media/to-outside");
    fs::create_symlink(outside.Path() / "keep/me.txt", root / "file-link");

    PL7InfoProfile profile;
    profile.RemoveWorkDir();  // no work folder: nothing happens
    // The slash at the end must not stop the removal, and GetWorkDir returns it as given.
    profile.SetWorkDir(work + "/");
    profile.RemoveWorkDir();
    // symlink_status does not follow links, so this also fails if a link of that name were left.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
    EXPECT_EQ(ReadFile(outside.Path() / "keep/me.txt"), "outside");
    // A name from GetWorkDir is therefore no proof that the folder still exists.
    EXPECT_EQ(profile.GetWorkDir(), work + "/");  // the text stays

    // A work folder that is itself a link loses the link alone.
    const fs::path link = fs::path(std::string(GetPlayerFolder().utf8_str())) / "linked";
    // The link's own path lies below the player folder, so the check on the location accepts it;
    // what must hold here is that its target is not entered.
    fs::create_directory_symlink(outside.Path() / "keep", link);
    profile.SetWorkDir(wxString::FromUTF8(link.string()));
    profile.RemoveWorkDir();
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_EQ(ReadFile(outside.Path() / "keep/me.txt"), "outside");

    // Folders that do not lie below the player folder are left alone.
    for (const std::string& elsewhere :
         {outside.Path().string(), outside.Path().string() + "/keep",
          std::string(GetPlayerFolder().utf8_str()),
          std::string(GetPlayerFolder().utf8_str()) + "/../player", std::string("keep")}) {
        profile.SetWorkDir(wxString::FromUTF8(elsewhere));
        profile.RemoveWorkDir();
    }
    EXPECT_EQ(ReadFile(outside.Path() / "keep/me.txt"), "outside");
    // Removing the player folder itself would take every other open recording's work folder with
    // it.
    EXPECT_TRUE(wxDirExists(GetPlayerFolder()));
}

TEST(WorkDir, FilesADescriptionNamesResolveOnlyInsideTheWorkFolder) {
    TempFolder dir;
    const fs::path work = dir.Path() / "work";
    WriteFile(work / "media/a.mp4", "m");
    // Lies beside the work folder, where the paths with ".." and the link "up" would lead.
    WriteFile(dir.Path() / "secret", "s");
    // "up/secret" looks as if it stayed inside and has no ".." in it. It can be refused only by
    // following the link to where it really goes.
    fs::create_directory_symlink(dir.Path(), work / "up");
    const wxString workDir = wxString::FromUTF8(work.string());
    struct Case {
        const char* relative;
        std::string expected;  // empty: refused
    };
    // Backslashes count as separators, so "media\a.mp4" is found and "..\secret" is refused like
    // its slash form. A file that does not exist yet still resolves, which lets a caller ask for a
    // path before creating it.
    const Case cases[] = {
        {"media/a.mp4", (work / "media/a.mp4").string()},
        {"media\\a.mp4", (work / "media/a.mp4").string()},
        {"mp3\\a.mp3", (work / "mp3/a.mp3").string()},  // not made yet
        {"/etc/passwd", ""},
        {"C:\\media\\a.mp4", ""},
        {"..\\secret", ""},
        {"media/../../secret", ""},
        {"up/secret", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const std::optional<wxString> full =
            ResolveInWorkDir(workDir, wxString::FromUTF8(c.relative));
        // A refusal has no value and is turned into an empty string, so one column of the table
        // can describe both outcomes.
        EXPECT_EQ(full ? std::string(full->utf8_str()) : std::string(), c.expected) << c.relative;
    }
    // Without a work folder there is nothing for the path to stay inside, so even a harmless
    // relative name is refused.
    EXPECT_EQ(ResolveInWorkDir("", "media/a.mp4"), std::nullopt);
}

}  // namespace
