// The conference client's general.ini: a new profile's file, reading with its
// defaults and derived values, saving beside other programs' keys, and the
// file's agreement with another ini reader.

#include <gtest/gtest.h>
#include <wx/colour.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "conf_test_support.h"
#include "logic/core/conf_config.h"
#include "platform/process/child_program.h"

namespace {

using conf_test::ModeOf;
using conf_test::ReadBytes;
using conf_test::Wx;
using meetingdesk::CGeneralConfig;
using meetingdesk::ConfigHolder;

// A new profile's file without a template: the keys in the order they are
// generated, groups as the image writes them.
const char kGeneratedGeneralIni[] =
    "[Proxy]\r\n"
    "ProxyServer=\r\n"
    "ProxyPort=0\r\n"
    "ProxyUserName=\r\n"
    "ProxyPassword=\r\n"
    "ProxyUseType=1\r\n"
    "[Conference]\r\n"
    "ShowAVWizard=1\r\n"
    "VideoDisabled=1\r\n"
    "UseUDP=1\r\n"
    "UseTCP=1\r\n"
    "UseHTTP=1\r\n"
    "HTTP_MaxRetryCount=6\r\n"
    "HTTP_ExchangeDataDelay=150\r\n"
    "HTTP_ExchangeDataTimeout=30000\r\n"
    "HTTP_ExchangeDataMaxSize=8\r\n"
    "HTTP_MaxHeaderLength=4\r\n"
    "SaveLastConType=1\r\n"
    "LastConType=-1\r\n"
    "ConTimeOut=20000\r\n"
    "RememberLastView=1\r\n"
    "LastView=4\r\n"
    "SyncLayout=1\r\n"
    "OprTimeOut=30000\r\n"
    "SendBufferLength=8\r\n"
    "RecvBufferLength=8\r\n"
    "ControlBufferLength=64\r\n"
    "AudioSendBuffer=8\r\n"
    "AudioRecvBuffer=80\r\n"
    "VideoSendBuffer=16\r\n"
    "VideoRecvBuffer=32\r\n"
    "MaxSendAudioPacketCount=2\r\n"
    "MaxSendControlPacketCount=2\r\n"
    "MaxSendVideoPacketCount=1\r\n"
    "ChatFontHeight=-12\r\n"
    "ChatFontWeight=400\r\n"
    "ChatFontStrikeOut=0\r\n"
    "ChatFontUnderLine=0\r\n"
    "ChatFontColor=0\r\n"
    "PlayNotifySound=1\r\n"
    "Outlook=1\r\n"
    "FMRP0=1\r\n"
    "FMRP1=1\r\n"
    "FMRP2=1\r\n"
    "FMRP3=1\r\n"
    "FMRP4=1\r\n"
    "FMRP5=1\r\n"
    "TipWnd=1\r\n"
    "IntelligentControl=1\r\n"
    "KeepRatio=1\r\n"
    "AGCFactor=1\r\n"
    "AGCDefault=1\r\n"
    "AudioDelay=0\r\n"
    "AEC_Ratio=1\r\n"
    "RenderType=6\r\n"
    "TagName=\r\n"
    "TagNameForeClr=255\r\n"
    "TagNameBackClr=16777215\r\n"
    "TagNameBackAlpha=255\r\n"
    "[Paths]\r\n"
    "AutoSavePath=@PROFILE@/autosave\r\n"
    "AutoRecvPath=@PROFILE@/download\r\n"
    "AutoConfPath=@PROFILE@/autosave\r\n";

// Replaces each occurrence of `from` and resumes the search behind the inserted text, so a `to`
// that itself contains `from` is not expanded again and the loop ends. `from` must not be empty,
// since an empty text is found at every position.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string Profile() { return GetPellinord7ProfileDir(); }

// The text of one group, from its header to the next header or the end.
std::string GroupText(const std::string& file, const std::string& header) {
    const size_t start = file.find(header);
    // A missing header gives an empty text, which cannot equal the non-empty group a test compares
    // it with.
    if (start == std::string::npos) return std::string();
    // The search for the next header includes its line break, so a bracket inside a value does not
    // end the group. Adding 1 to `end` keeps that line break in the result: the group comes back
    // with its last line and any blank lines before the next header.
    const size_t end = file.find("\n[", start + 1);
    return file.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

// One run of Python's configparser: every "group/key=value" of each of
// `ours` as it reads them (strict: a repeated group or key is an error, and
// nothing is printed), then for each of `theirs` ("encoding:path") a file of
// its own, written by its writer, which spells every key in lower case.
std::vector<std::vector<std::string>> RunPython(const std::vector<std::string>& ours,
                                                const std::vector<std::string>& theirs) {
    // Python's own escapes have doubled backslashes here, so they reach the script as written and
    // Python decodes them. The reader sets `optionxform` to `str` to keep the case of the keys;
    // the writer `w` leaves the default, which lowers them. Splitting at the first colon only
    // leaves later colons in the path.
    const char* script =
        "import configparser, sys\n"
        "n = int(sys.argv[1])\n"
        "for path in sys.argv[2:2 + n]:\n"
        "    p = configparser.RawConfigParser(strict=True)\n"
        "    p.optionxform = str\n"
        "    p.read(path, encoding='utf-8-sig')\n"
        "    sys.stdout.write('#\\n')\n"
        "    for s in p.sections():\n"
        "        for k, v in p.items(s):\n"
        "            sys.stdout.write(s + '/' + k + '=' + v + '\\n')\n"
        "w = configparser.RawConfigParser()\n"
        "w['Conference'] = {'TagName': '\\u00c5sa', 'RenderType': '3', 'AGCFactor': '2.50', 'UseTCP': '0'}\n"
        "w['Paths'] = {'AutoConfPath': '/data/conf/'}\n"
        "for a in sys.argv[2 + n:]:\n"
        "    encoding, path = a.split(':', 1)\n"
        "    with open(path, 'w', encoding=encoding) as f:\n"
        "        w.write(f)\n";
    // With `-c`, the arguments after the script start at `sys.argv[1]`. The count goes first
    // because it is what tells the script where the files to read stop and the files to write
    // begin.
    std::vector<std::string> argv = {"python3", "-c", script, std::to_string(ours.size())};
    argv.insert(argv.end(), ours.begin(), ours.end());
    argv.insert(argv.end(), theirs.begin(), theirs.end());
    const auto result = v7::platform::RunProgramForOutput(argv, std::chrono::seconds(60), 1 << 20);
    std::vector<std::vector<std::string>> files;
    // A program that did not run and a script that ended in an error, such as a repeated key, both
    // give an empty result. Callers have to compare the number of files before they index into it.
    if (!result || result->nExitCode != 0) return files;
    std::istringstream out(result->strOut);
    for (std::string line; std::getline(out, line);) {
        // A line holding only "#" opens the next file's list, even if that file has no values. It
        // cannot be confused with a value, because each value line has at least a "/" and a "=" in
        // it.
        if (line == "#")
            files.emplace_back();
        else if (!files.empty())
            files.back().push_back(line);
    }
    return files;
}

// The same, read line by line from a file this code wrote (CR LF, no quoting).
std::vector<std::string> LineValues(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string group;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
        // `getline` takes away only the LF, so the CR is dropped here; otherwise each value would
        // end in a character that Python's text reading has already removed.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            // The length is the position of the bracket less one: in "[Proxy]" the bracket is at
            // 6, so five characters are taken from position 1.
            group = line.substr(1, line.find(']') - 1);
            continue;
        }
        // The line is taken as it is, with nothing trimmed. Spaces around the first "=" or a
        // byte-order mark before the first header would therefore show up as a difference from
        // what Python read.
        lines.push_back(group + "/" + line);
    }
    return lines;
}

class GeneralConfigTest : public conf_test::ConfTest {
protected:
    // A general settings object on a file of the case's folder.
    std::string GeneralPath() const { return Path("profile/config/general.ini"); }
};

// Both halves go through `ReadConfig` on a path with no file, which has to create the file before
// reading it. The first half has a template beside the program, the second has none.
TEST_F(GeneralConfigTest, ANewProfileGetsTheTemplateByteForByteOrAGeneratedFile) {
    // The template: whatever it holds, the profile gets exactly its bytes.
    const std::string templateBytes =
        "; shipped settings\r\n[Conference]\r\nRenderType=2\r\n\r\n[Lumora]\r\nKey5=F9\n";
    // The comment, the unknown group and the last line's lone LF would be likely to change if the
    // template were parsed and written again, so comparing bytes shows a plain copy.
    Write("program/config/general.ini", templateBytes);
    {
        CGeneralConfig general;
        general.SetFilePath(Wx(GeneralPath()));
        ASSERT_TRUE(general.ReadConfig());
        EXPECT_EQ(ReadBytes(GeneralPath()), templateBytes);
        // The new file is for its owner alone, and so is the folder it lies in, whatever rights
        // the template has.
        EXPECT_EQ(ModeOf(GeneralPath()), 0600u);
        EXPECT_EQ(ModeOf(Path("profile/config")), 0700u);
        // The value 2 can only come from the template, as a generated file holds 6 for this key.
        EXPECT_EQ(general.GetRenderType(), 2);
    }

    // Without the template: the generated file, which turns the camera off,
    // although a file without the key reads it as on.
    std::filesystem::remove(GeneralPath());
    // Both files have to go: with the profile's file still there it would simply be read, and with
    // the template still there it would be copied again.
    std::filesystem::remove(Path("program/config/general.ini"));
    CGeneralConfig general;
    general.SetFilePath(Wx(GeneralPath()));
    ASSERT_TRUE(general.ReadConfig());
    // The expected text has a mark where the profile folder belongs, because that folder is known
    // only at run time. It is filled in before the comparison, which covers the order of the keys
    // and the line ends too.
    EXPECT_EQ(ReadBytes(GeneralPath()), Replace(kGeneratedGeneralIni, "@PROFILE@", Profile()));
    EXPECT_EQ(ModeOf(GeneralPath()), 0600u);
    EXPECT_TRUE(general.GetVideoDisabled());
    CGeneralConfig bare;
    // `UseUDP=0` differs from its default, so the last check shows that the file was really read
    // and that the camera value came from the missing key.
    bare.SetFilePath(Wx(Write("bare.ini", "[Conference]\r\nUseUDP=0\r\n")));
    ASSERT_TRUE(bare.ReadConfig());
    EXPECT_FALSE(bare.GetVideoDisabled());
    EXPECT_FALSE(bare.GetUseUDP());
}

// For both cases `ReadConfig` has to return false and leave the object alone, so a caller can go
// on with the values it had.
TEST_F(GeneralConfigTest, AFileThatCannotBeMadeOrReadLeavesTheValuesAsTheyWere) {
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        // Its folder would have to be made under a file.
        {"folder under a file", Write("plain.txt", "x") + "/config/general.ini"},
        // Too many NUL bytes to be any text.
        {"binary",
         Write("binary.ini", std::string("\0\0\0\x01\0\0\0\x02", 8) + std::string(64, '\0'))},
    };
    for (const auto& c : cases) {
        CGeneralConfig general;
        // 4 is set before the failing read and is not the value a generated file has, so a
        // fallback to generated settings would be noticed. The index interval is compared with a
        // fresh object's to cover a value nobody set.
        general.SetRenderType(4);
        general.SetFilePath(Wx(c.path));
        EXPECT_FALSE(general.ReadConfig()) << c.name;
        EXPECT_EQ(general.GetRenderType(), 4) << c.name;
        EXPECT_EQ(general.GetIndexInterval(), CGeneralConfig().GetIndexInterval()) << c.name;
    }
    // The failed attempt must not leave a folder behind or turn the plain file into one.
    EXPECT_FALSE(std::filesystem::exists(Path("plain.txt/config")));
    CGeneralConfig general;
    EXPECT_FALSE(general.GenDefaultFile(wxString()));
    EXPECT_FALSE(general.Save());  // no path
}

// `Save` merges into the file on disk: it replaces the keys it writes and leaves other groups,
// their comments and blank lines as they are. The case follows one file through reading, saving,
// reading again and two refused saves.
TEST_F(GeneralConfigTest, SaveKeepsWhatItDoesNotWriteAndPacksItsValues) {
    const std::string lumora =
        "[Lumora]\r\n; the recorder's hot keys\r\nKey5=F9\r\nKey5UseCtrl=1\r\n\r\n";
    const std::string path =
        Write("general.ini", "[Proxy]\r\nProxyServer=old.proxy\r\nProxyPort=8080\r\n" + lumora +
                                 "[Conference]\r\nViewHitFreq3=7\r\nUseUDP=0\r\n");
    // The file starts out readable by everyone, so the later check for 0600 shows that saving
    // narrows the rights of an existing file and not just of a new one.
    std::filesystem::permissions(path, std::filesystem::perms(0644));
    CGeneralConfig general;
    general.SetFilePath(Wx(path));
    ASSERT_TRUE(general.ReadConfig());
    EXPECT_EQ(general.GetProxyServer(), "old.proxy");
    ASSERT_EQ(general.GetViewHitFreq().size(), 14u);
    EXPECT_EQ(general.GetViewHitFreq()[3], 7);
    // An empty text is skipped when saving, so clearing the server does not clear it in the file:
    // `old.proxy` is expected to be there still, while the port beside it changes to 3128.
    general.SetProxyServer(wxString());
    general.SetProxyPort(3128);
    // 13 is the last index, as the list has 14 entries. Together with the 7 read at index 3 it
    // shows that values read from the file and values set later are both saved.
    general.SetViewHitFreq(13, 2);
    general.SetTagName(Wx("K\xc3\xa4the"));
    general.SetNameTagColours(wxColour(1, 2, 3), wxColour(255, 128, 0), 90);
    general.SetAudioTuning(1.5f, 0.25f, 40, 0.5f);
    ASSERT_TRUE(general.Save());

    const std::string saved = ReadBytes(path);
    // The whole group is compared, from its header to the blank line before the next one, so a
    // lost comment or an added line would fail here.
    EXPECT_EQ(GroupText(saved, "[Lumora]"), lumora);
    EXPECT_NE(saved.find("ProxyServer=old.proxy\r\n"), std::string::npos);
    EXPECT_NE(saved.find("ProxyPort=3128\r\n"), std::string::npos);
    EXPECT_EQ(saved.find("ProxyUserName"), std::string::npos) << "empty texts are not written";
    for (int i = 0; i < 14; ++i) {
        const std::string line = "ViewHitFreq" + std::to_string(i) + "=" +
                                 (i == 3    ? "7"
                                  : i == 13 ? "2"
                                            : "0");
        // The leading line break and the closing CR LF tie the match to a whole line, so neither a
        // longer key nor a longer value can satisfy it.
        EXPECT_NE(saved.find("\n" + line + "\r\n"), std::string::npos) << line;
    }
    EXPECT_EQ(saved.find("ViewHitFreq14"), std::string::npos);
    EXPECT_NE(saved.find("TagName=K\xc3\xa4the\r\n"), std::string::npos);
    // A colour is stored as one decimal number with red in the lowest byte, then green, then blue.
    // The alpha value is not part of it and has its own key.
    EXPECT_NE(saved.find("TagNameForeClr=197121\r\n"), std::string::npos);  // 1 + 2*256 + 3*65536
    EXPECT_NE(saved.find("TagNameBackClr=33023\r\n"), std::string::npos);   // 255 + 128*256
    EXPECT_NE(saved.find("TagNameBackAlpha=90\r\n"), std::string::npos);
    EXPECT_NE(
        saved.find("AGCFactor=1.50\r\nAGCDefault=0.25\r\nAudioDelay=40\r\nAEC_Ratio=0.50\r\n"),
        std::string::npos);
    EXPECT_EQ(ModeOf(path), 0600u);
    // A temporary file left behind by `Save` would raise this count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_strDir), {}), 2)
        << "nothing beside the file";

    // The colours come back as they went.
    CGeneralConfig again;
    again.SetFilePath(Wx(path));
    ASSERT_TRUE(again.ReadConfig());
    wxColour fore;
    wxColour back;
    int alpha = 0;
    EXPECT_EQ(again.GetNameTag(&fore, &back, &alpha), Wx("K\xc3\xa4the"));
    EXPECT_EQ(fore, wxColour(1, 2, 3));
    EXPECT_EQ(back, wxColour(255, 128, 0));
    EXPECT_EQ(alpha, 90);
    EXPECT_FALSE(again.GetUseUDP());

    // A file its owner made read-only is not replaced: false, and it stays whole.
    std::filesystem::permissions(path, std::filesystem::perms(0400));
    again.SetProxyPort(1);
    EXPECT_FALSE(again.Save());
    EXPECT_EQ(ReadBytes(path), saved);
    // Nor is a file whose folder is gone.
    again.SetFilePath(Wx(Path("gone/general.ini")));
    // `Save` does not create a missing folder; it reports failure.
    EXPECT_FALSE(again.Save());
}

// The tuning texts carry a point whatever the process's locale says.
TEST_F(GeneralConfigTest, ACommaLocaleStillWritesAndReadsAPoint) {
    const std::string path = Write("general.ini", "[Conference]\r\nAEC_Ratio=0.75\r\n");
    struct LocaleScope {
        // The locale belongs to the whole process. The destructor puts "C" back even when an
        // `ASSERT` leaves the test early, so the cases that run later do not inherit the comma.
        LocaleScope() { ok = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr; }
        ~LocaleScope() { std::setlocale(LC_ALL, "C"); }
        bool ok = false;
    } locale;
    ASSERT_TRUE(locale.ok) << "the locale de_DE.UTF-8 is missing (package locales-all)";
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.2f", 1.0);
    // Without this check the case could pass under a locale that uses a point and would prove
    // nothing.
    ASSERT_STREQ(printed, "1,00") << "the locale does not use a comma";

    CGeneralConfig general;
    general.SetFilePath(Wx(path));
    ASSERT_TRUE(general.ReadConfig());
    // A parser that followed the locale would stop at the point in "0.75" and give 0.
    EXPECT_DOUBLE_EQ(general.GetAECRatio(), 0.75);
    ASSERT_TRUE(general.Save());
    const std::string saved = ReadBytes(path);
    // The file had no such key, so this line is the default written out by `Save`, which covers
    // formatting apart from any text that was read.
    EXPECT_NE(saved.find("AGCFactor=1.00\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("AEC_Ratio=0.75\r\n"), std::string::npos) << saved;
}

TEST_F(GeneralConfigTest, PythonsIniReaderAgreesOnWhatEitherSideWrote) {
    // Ours (general.ini generated, then saved, and a tmp.ini) as Python reads
    // them; Python's, with and without a byte-order mark, as we read them.
    CGeneralConfig general;
    general.SetFilePath(Wx(Path("general.ini")));
    ASSERT_TRUE(general.ReadConfig());
    // The copy is taken before the save, so Python sees both the freshly generated file and the
    // saved one.
    std::filesystem::copy_file(Path("general.ini"), Path("generated.ini"));
    // The name has a letter outside ASCII and a second "=". Both readers have to split the line at
    // the first "=" and keep the rest as the value.
    general.SetTagName(Wx("\xce\xa9mega = one"));
    general.SetProxyServer(wxT("proxy.example"));
    ASSERT_TRUE(general.Save());
    meetingdesk::RecordTraceOption trace;
    trace.MP4Folder = u"/data/conf";
    trace.SaveDestFolder = u"/tmp/r\u00e4c";
    ASSERT_TRUE(meetingdesk::RecordTraceCfg().Save(Wx(Path("tmp.ini")), trace));

    const std::vector<std::string> ours = {Path("generated.ini"), Path("general.ini"),
                                           Path("tmp.ini")};
    const std::vector<std::string> encodings = {"utf-8", "utf-8-sig"};
    std::vector<std::string> theirs;
    for (const std::string& encoding : encodings)
        theirs.push_back(encoding + ":" + Path("python-" + encoding + ".ini"));
    const std::vector<std::vector<std::string>> python = RunPython(ours, theirs);
    // This has to stop the test, because an empty result from a failed Python run would make the
    // indexing below go out of range.
    ASSERT_EQ(python.size(), ours.size());
    // The lists are compared in order, so the two readers must agree on the sequence of the keys
    // as well as on their values.
    for (size_t i = 0; i < ours.size(); ++i)
        EXPECT_EQ(python[i], LineValues(ReadBytes(ours[i]))) << ours[i];
    const std::vector<std::string>& saved = python[1];
    EXPECT_NE(std::find(saved.begin(), saved.end(), "Conference/TagName=\xce\xa9mega = one"),
              saved.end());
    EXPECT_NE(std::find(saved.begin(), saved.end(), "Conference/AGCFactor=1.00"), saved.end());
    EXPECT_NE(std::find(python[2].begin(), python[2].end(), "Option/SaveDestFolder=/tmp/r\u00e4c"),
              python[2].end());

    for (const std::string& encoding : encodings) {
        SCOPED_TRACE(encoding);
        const std::string path = Path("python-" + encoding + ".ini");
        // `rfind` with position 0 tests only the start of the text. It confirms that Python wrote
        // the mark for one encoding and not for the other, so the two rounds really differ.
        EXPECT_EQ(ReadBytes(path).rfind("\xef\xbb\xbf", 0) == 0, encoding == "utf-8-sig");
        CGeneralConfig read;
        read.SetFilePath(Wx(path));
        ASSERT_TRUE(read.ReadConfig());
        // Python wrote this key as "tagname = ", in lower case and with spaces around the sign, so
        // reading it needs a match that ignores case and a value without the outer spaces.
        EXPECT_EQ(read.GetNameTag(), Wx("\xc3\x85sa"));
        EXPECT_EQ(read.GetRenderType(), 3);
        EXPECT_DOUBLE_EQ(read.GetAGCFactor(), 2.5);
        EXPECT_FALSE(read.GetUseTCP());
        // The file has "/data/conf/"; the trailing slash is dropped on reading.
        EXPECT_EQ(read.GetAutoConfPath(), "/data/conf");
    }
}

// Each reading rule and operation with the values that show it.
TEST_F(GeneralConfigTest, ReadingRulesAndOperations) {
    const std::string face40(40, 'f');
    const struct Case {
        const char* name;
        std::string conference;  // the /Conference lines; null check: none
        std::function<void(CGeneralConfig&)> check;
    } cases[] = {
        {"last view", "",
         [](CGeneralConfig& g) {
             // Each pair is a value set and the value then returned: 10, 12, -3 and 0 fall back to
             // 4, while 5 is kept.
             for (const auto& [stored, used] :
                  std::vector<std::pair<int, int>>{{10, 4}, {12, 4}, {-3, 4}, {0, 4}, {5, 5}}) {
                 g.SetLastView(stored);
                 EXPECT_EQ(g.GetLastView(), used) << stored;
             }
         }},
        {"AGC factor", "",
         [](CGeneralConfig& g) {
             // The limits themselves are refused: 0.01 and 50 leave the factor unchanged, 0.02 and
             // 49.9 are taken. Setting 3.0 before each value makes a refusal visible as 3.0.
             for (const auto& [value, stored] : std::vector<std::pair<double, bool>>{
                      {0.01, false}, {50, false}, {0, false}, {0.02, true}, {49.9, true}}) {
                 g.SetAGCFactor(3.0);
                 g.SetAGCFactor(value);
                 EXPECT_DOUBLE_EQ(g.GetAGCFactor(), stored ? value : 3.0) << value;
             }
         }},
        {"custom quality missing", "HDMode=0\r\n",
         [](CGeneralConfig& g) {
             // The quality stays at the 2 that the loop below puts into the session before
             // reading, so a missing key leaves it alone and turns the automatic size on.
             EXPECT_EQ(g.GetVideoAutoSize(), 1);
             EXPECT_EQ(ConfigHolder::Instance()->GetVideoQuality(), 2);
         }},
        {"custom quality -1", "CustomVideoQuality=-1\r\nvideo_auto_size=0\r\n",
         [](CGeneralConfig& g) {
             // The file asks for `video_auto_size=0` and still gets 1: the result follows from the
             // custom quality and not from that key.
             EXPECT_EQ(g.GetVideoAutoSize(), 1);
             EXPECT_EQ(ConfigHolder::Instance()->GetVideoQuality(), 2);
         }},
        {"custom quality 3", "CustomVideoQuality=3\r\nvideo_auto_size=1\r\n",
         [](CGeneralConfig& g) {
             // A quality of 3 is taken over into the session and turns the automatic size off,
             // although the file says 1.
             EXPECT_EQ(g.GetVideoAutoSize(), 0);
             EXPECT_EQ(ConfigHolder::Instance()->GetVideoQuality(), 3);
         }},
        {"custom quality 4", "CustomVideoQuality=4\r\n",
         [](CGeneralConfig& g) {
             // 4 is already out of range and is treated like a missing key.
             EXPECT_EQ(g.GetVideoAutoSize(), 1);
             EXPECT_EQ(ConfigHolder::Instance()->GetVideoQuality(), 2);
         }},
        {"conference folder with a trailing slash", "[Paths]\r\nAutoConfPath=/data/conf/\r\n",
         [](CGeneralConfig& g) { EXPECT_EQ(g.GetAutoConfPath(), "/data/conf"); }},
        {"chat face of 40 characters",
         "ChatFontFace=" + face40 + "\r\nChatFontWeight=700\r\nChatFontColor=65280\r\n",
         [&face40](CGeneralConfig& g) {
             // The setting keeps all 40 characters, and only the font built from it is cut to 31.
             // Colour 65280 is 255*256, which is full green with no red or blue.
             EXPECT_EQ(g.GetChatFontFace(), face40);
             ASSERT_TRUE(g.GetChatFont().font.IsOk());
             EXPECT_EQ(g.GetChatFont().font.GetFaceName(), std::string(31, 'f'));
             EXPECT_EQ(g.GetChatFont().face, std::string(31, 'f'));
             EXPECT_EQ(g.GetChatFont().font.GetNumericWeight(), 700);
             EXPECT_EQ(g.GetChatFont().colour, wxColour(0, 255, 0));
         }},
        {"tuning texts", "AGCFactor=nan\r\nAGCDefault=0.5 dB\r\nAudioDelay=12\r\n",
         [](CGeneralConfig& g) {
             // A missing echo ratio reads as 1.0, the constructor's is 0.0.
             EXPECT_DOUBLE_EQ(CGeneralConfig().GetAECRatio(), 0.0);
             // The three texts show the parsing rules: a missing key and "nan" both give 1.0, and
             // "0.5 dB" gives its leading number.
             EXPECT_DOUBLE_EQ(g.GetAECRatio(), 1.0);
             EXPECT_DOUBLE_EQ(g.GetAGCFactor(), 1.0);
             EXPECT_DOUBLE_EQ(g.GetAGCDefault(), 0.5);
             float factor = 0, fallback = 0, ratio = 0;
             int delay = 0;
             g.GetAudioTuning(&factor, &fallback, &delay, &ratio);
             EXPECT_EQ(delay, 12);
             EXPECT_FLOAT_EQ(fallback, 0.5f);
         }},
        {"prompts while requests are accepted automatically", "FMRP2=0\r\n",
         [](CGeneralConfig& g) {
             // Flags missing from the file count as on, so only flag 2 is off. Index 6 is past the
             // last flag and gives false.
             for (int i = 0; i < 6; ++i) EXPECT_EQ(g.GetFMRPFlag(i), i != 2) << i;
             EXPECT_FALSE(g.GetFMRPFlag(6));
             // The session is changed after the file was read, and the flags still answer false at
             // once, so the getter looks at the session on each call.
             ConfigHolder::Instance()->GetSession().SetAutoAccept(1);
             for (int i = 0; i < 6; ++i) EXPECT_FALSE(g.GetFMRPFlag(i)) << i;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a new holder, so quality, automatic acceptance or settings from an
        // earlier case cannot leak in. The session's quality must be set before `ReadConfig`,
        // because reading may replace it.
        ConfigHolder::Release();
        ConfigHolder* holder = ConfigHolder::Instance();
        holder->GetSession().SetVideoQuality(2);
        CGeneralConfig& general = holder->GetGeneral();
        const std::string& lines = c.conference;
        // Lines that bring their own group header are used as they stand; others are put under
        // "[Conference]". An empty text therefore gives a file with just that header, where each
        // key is missing.
        general.SetFilePath(Wx(
            Write("general.ini", lines.rfind("[", 0) == 0 ? lines : "[Conference]\r\n" + lines)));
        ASSERT_TRUE(general.ReadConfig());
        c.check(general);
    }
}

// The result of `ReloadTransport` says whether UDP, TCP or HTTP changed, not whether the reload
// worked, so false is also the answer for a good file that changes only other values.
TEST_F(GeneralConfigTest, ReloadingTellsWhetherATransportChanged) {
    const struct {
        const char* file;
        bool changed;
    } cases[] = {
        {"[Conference]\r\nUseUDP=1\r\nUseTCP=1\r\nUseHTTP=1\r\nRenderType=1\r\n", false},
        {"[Conference]\r\nUseUDP=0\r\n", true},
        {"[Conference]\r\nUseTCP=0\r\n", true},
        {"[Conference]\r\nUseHTTP=0\r\n", true},
        {"[Conference]\r\nLastConType=2\r\nProxyPort=1\r\n", false},
    };
    // Every file also holds a value outside the transports, which shows it was read again.
    const std::string reread = "FixedCaptureWidth=320\r\n";
    for (const auto& c : cases) {
        CGeneralConfig general;
        // The first file sets nothing, so the three transports start from their defaults, which
        // are on. That is why writing 1 for all of them counts as no change and a single 0 as one.
        general.SetFilePath(Wx(Write("general.ini", "[Conference]\r\n")));
        ASSERT_TRUE(general.ReadConfig());
        Write("general.ini", c.file + reread);
        EXPECT_EQ(general.ReloadTransport(), c.changed) << c.file;
        int width = 0;
        // The height is not needed here, and a null pointer is accepted for it.
        general.GetFixedCaptureSize(&width, nullptr);
        EXPECT_EQ(width, 320) << c.file;
    }
}

}  // namespace
