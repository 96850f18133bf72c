// ptz.ini's store: groups named by the device identifiers exactly, the keys'
// order and defaults, odd files read as crudini reads them, saves that fail
// (the file untouched, the store still dirty) and saves cut short by a kill.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "logic/ptz/ptz_config_store.h"
#include "ptz_settings_text.h"
#include "test_temp.h"

namespace {

// Binary mode keeps CR LF as written, so the tests can compare saved files byte for byte. A file
// that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Truncates the file in place and keeps the mode of one that exists. The stream closes on return,
// so the bytes can be read by whoever opens the file next.
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

using ptz_test::Describe;
using ptz_test::Record;

// Keyed by name, so comparisons do not depend on the records' order and a mismatch prints as
// readable text. A later record of the same name would replace the earlier one.
std::map<std::string, std::string> Described(
    const std::vector<std::pair<std::string, PtzCameraSettings>>& records) {
    std::map<std::string, std::string> out;
    for (const auto& record : records) out[record.first] = Describe(record.second);
    return out;
}

// Gives each test a folder of its own with m_path in a "config" folder below it. That folder does
// not exist at the start: a test calls MakeFile, makes it by hand, or leaves it to Save.
class PtzStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string folder = v7test::RunTempPath("ptz_store_XXXXXX");
        // mkdtemp writes the real name over the X's in the buffer, so the string can be kept only
        // after the call.
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        ::chmod(m_folder.c_str(), 0755);
        m_path = m_folder + "/config/ptz.ini";
    }
    void TearDown() override {
        // Write permission comes back first: a test may have ended while its folder was read-only,
        // and rm could not empty it then.
        std::system(("chmod -R u+rwx " + m_folder + "; rm -rf " + m_folder).c_str());
    }
    // The result of mkdir is not checked because tests call this repeatedly and the folder is
    // there from the second call on.
    void MakeFile(const std::string& bytes) {
        ::mkdir((m_folder + "/config").c_str(), 0700);
        WriteAll(m_path, bytes);
    }
    std::string m_folder, m_path;
};

const char kChineseDevice[] = "USB2.0 摄像头 (中文)";

TEST_F(PtzStoreTest, GroupsLoadAsRecordsAndSaveBackWholeInKeyOrder) {
    // The first group ends its lines with CR LF and has Speed before Priority; the second uses LF
    // alone and lacks three keys. The save further down must bring both into one form.
    MakeFile(
        "[/dev/video0]\r\nType=10\r\nPort=2\r\nSerialNumber=3\r\nSpeed=40\r\nPriority=7\r\nPostion=0\r\n"
        "[" +
        std::string(kChineseDevice) + "]\nPostion=0\nSpeed=60\nType=11\n");
    PtzConfigStore store(m_path);
    store.Load();
    // Loading groups is enough to make the store dirty, without any Set. The Save below depends on
    // this to rewrite the file.
    EXPECT_TRUE(store.IsDirty());
    PtzCameraSettings found;
    ASSERT_TRUE(store.Find("/dev/video0", &found));
    // Describe puts Speed before Priority (Type, Port, SerialNumber, Speed, Priority, Postion),
    // while the file has Priority before Speed. Here 40 is the speed and 7 the priority.
    EXPECT_EQ(Describe(found), "10,2,3,40,7,0");
    // FromUTF8 is needed because wxString converts a plain char string by the current locale,
    // which need not be UTF-8.
    ASSERT_TRUE(store.Find(wxString::FromUTF8(kChineseDevice), &found));
    // Missing keys take their defaults (Port 1, SerialNumber 1, Priority 5).
    EXPECT_EQ(Describe(found), "11,1,1,60,5,0");
    // Slashes at either end count as part of the name. A null second argument asks only whether
    // the record exists.
    EXPECT_FALSE(store.Find("dev/video0", nullptr));
    EXPECT_FALSE(store.Find("/dev/video0/", nullptr));

    // Nothing changed, yet the next save writes both groups back, every key in
    // its order, Priority included.
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(store.IsDirty());
    EXPECT_EQ(
        ReadAll(m_path),
        "[/dev/video0]\r\nType=10\r\nPort=2\r\nSerialNumber=3\r\nPriority=7\r\nSpeed=40\r\nPostion=0\r\n"
        "[" +
            std::string(kChineseDevice) +
            "]\r\nType=11\r\nPort=1\r\nSerialNumber=1\r\nPriority=5\r\nSpeed=60\r\nPostion=0\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(m_path.c_str(), &info), 0);
    // WriteAll made the file with whatever mode the umask left; after Save it must be readable and
    // writable by its owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A clean store does not write again.
    WriteAll(m_path, "changed outside");
    // With nothing to write, Save still reports success, and the outside text survives.
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadAll(m_path), "changed outside");
}

TEST_F(PtzStoreTest, AGroupWithoutKeysHasTheDefaults) {
    MakeFile("[cam]\n");
    PtzConfigStore store(m_path);
    store.Load();
    PtzCameraSettings found;
    ASSERT_TRUE(store.Find("cam", &found));
    EXPECT_EQ(Describe(found), "1,1,1,1,5,1");
    // Ties the defaults of a loaded group to the struct's own initial values, which
    // ExpectedFromCrudini also starts from.
    EXPECT_EQ(found, PtzCameraSettings{});
}

TEST_F(PtzStoreTest, MissingOrUndecodableFilesLeaveTheStoreEmpty) {
    PtzConfigStore missing(m_path);
    missing.Load();
    EXPECT_TRUE(missing.Records().empty());
    EXPECT_FALSE(missing.IsDirty());
    // The length is given because the text holds a zero byte, where a plain literal would end.
    // After the little-endian mark comes the unit D800, a high surrogate without its partner.
    MakeFile(std::string("\xff\xfe\x00\xd8", 4));  // UTF-16 with a broken surrogate
    PtzConfigStore broken(m_path);
    broken.Load();
    EXPECT_TRUE(broken.Records().empty());
}

TEST_F(PtzStoreTest, TheFirstSaveMakesAPrivateFolder) {
    // MakeFile is not used here, as it would create the folder with mode 0700 itself and the check
    // below would prove nothing about Save.
    PtzConfigStore store(m_path);
    store.Set("/dev/video2", Record(11, 0, 0, 50, 0, 0));
    ASSERT_TRUE(store.Save());
    struct stat info {};
    ASSERT_EQ(::stat((m_folder + "/config").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    PtzConfigStore again(m_path);
    again.Load();
    PtzCameraSettings found;
    ASSERT_TRUE(again.Find("/dev/video2", &found));
    // The zeros must come back as zeros: a stored 0 is a value and does not turn into the default,
    // such as 5 for Priority.
    EXPECT_EQ(found, Record(11, 0, 0, 50, 0, 0));
    EXPECT_EQ(again.Records().size(), 1u);
}

// The record of "no device" (the empty identifier) and identifiers that no
// group line can hold stay in memory; the others are saved.
TEST_F(PtzStoreTest, IdentifiersThatCannotBeGroupNamesAreKeptInMemoryOnly) {
    PtzConfigStore store(m_path);
    store.Set("", Record(11, 0, 0, 50, 0, 0));
    // The bracket would end the group line after "bad", and the line break in the next name would
    // split it over two lines.
    store.Set("bad]name", Record(1, 1, 1, 1, 5, 1));
    store.Set("two\nlines", Record(1, 1, 1, 1, 5, 1));
    // Blanks inside the brackets belong to the name, so this one is written and found again with
    // both spaces.
    store.Set(" spaced ", Record(3, 0, 0, 9, 5, 1));
    store.Set("DEFAULT",
              Record(1, 1, 1, 1, 5, 1));  // the group every group takes missing keys from
    // Save succeeds although four of the five records are left out of the file: a name that cannot
    // be written is no failure.
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(store.Find("", nullptr));
    EXPECT_EQ(
        ReadAll(m_path),
        "[ spaced ]\r\nType=3\r\nPort=0\r\nSerialNumber=0\r\nPriority=5\r\nSpeed=9\r\nPostion=1\r\n");
    PtzConfigStore again(m_path);
    again.Load();
    EXPECT_TRUE(again.Find(" spaced ", nullptr));
    EXPECT_EQ(again.Records().size(), 1u);
}

// ---- Odd files, beside crudini ---------------------------------------------------------------

bool HaveCrudini() { return std::system("crudini --version >/dev/null 2>&1") == 0; }

// crudini's values ("crudini --get --format=lines"): section -> key (lower case) -> value; false
// when crudini refuses the file.
bool CrudiniValues(const std::string& file,
                   std::map<std::string, std::map<std::string, std::string>>* out) {
    // The path stands in single quotes for the shell, so it must not contain one itself.
    FILE* pipe = ::popen(("crudini --get --format=lines '" + file + "' 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return false;
    std::string text;
    char buffer[1024];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    // pclose waits for crudini and returns its wait status, so it comes after the output has been
    // read to its end.
    const int status = ::pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // A line looks like "[ a ] type = 3": " ] " is found at 3, which gives the section "a" and
        // the rest "type = 3". Lines of another shape are passed over.
        const size_t close = line.find(" ] ");
        if (line.rfind("[ ", 0) != 0 || close == std::string::npos) continue;
        const std::string section = line.substr(2, close - 2);
        const std::string rest = line.substr(close + 3);
        // The first " = " divides key and value, so a value may contain another. A key without it
        // gets a marker text that is no number and later leads to the default.
        const size_t eq = rest.find(" = ");
        std::string key = eq == std::string::npos ? rest : rest.substr(0, eq);
        // ExpectedFromCrudini looks keys up in lower case. The cast to unsigned char is needed
        // because tolower is undefined for negative values other than EOF.
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        (*out)[section][key] =
            eq == std::string::npos ? std::string("\x01no value") : rest.substr(eq + 3);
    }
    return true;
}

// What the record should be by crudini's values: a whole number, or the default.
std::string ExpectedFromCrudini(const std::map<std::string, std::string>& values) {
    // Starts from the defaults; the pointers below let a usable value overwrite its field, so
    // missing and unusable values leave the default standing.
    PtzCameraSettings s;
    const std::pair<const char*, int32_t*> keys[] = {
        {"type", &s.Type},         {"port", &s.Port},   {"serialnumber", &s.SerialNumber},
        {"priority", &s.Priority}, {"speed", &s.Speed}, {"postion", &s.Postion}};
    for (const auto& key : keys) {
        const auto it = values.find(key.first);
        if (it == values.end()) continue;
        const std::string& text = it->second;
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so an old error would
        // otherwise spoil a good number.
        errno = 0;
        // Base 10 stops "0x10" at the x, which leaves the default, while "+3" gives 3. 99999999999
        // fits a long long but fails the 32-bit range below.
        const long long v = std::strtoll(text.c_str(), &end, 10);
        // strtoll skips leading blanks and accepts an empty text with end at the terminator, so
        // both need their own check. A continued value such as "3\n4" stops at the line break and
        // is not whole.
        const bool whole = !text.empty() && !std::isspace(static_cast<unsigned char>(text[0])) &&
                           *end == '\0' && errno == 0 && v >= INT32_MIN && v <= INT32_MAX;
        if (whole) *key.second = static_cast<int32_t>(v);
    }
    return Describe(s);
}

TEST_F(PtzStoreTest, OddFilesReadAsCrudiniReadsThem) {
    if (!HaveCrudini()) GTEST_SKIP() << "crudini is not installed";
    // These are files crudini accepts, as the ASSERT in the loop demands. Files it refuses belong
    // in the next test, which states its expected records by hand.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated in a key", "[/dev/video0]\nType=3\nPort=2\nSer"},
        {"truncated after the separator", "[/dev/video0]\nType=3\nPort="},
        {"truncated in a value", "[/dev/video0]\nType=3\nSpeed=4"},
        {"byte-order mark", "\xef\xbb\xbf[/dev/video0]\r\nType=4\r\nPort=0\r\n"},
        {"byte-order mark and Chinese", "\xef\xbb\xbf[摄像头]\nType=9\n[/dev/video1]\nSpeed=30\n"},
        {"section written twice", "[a]\nType=3\n[b]\nType=4\n[a]\nPort=6\n"},
        {"key written twice, other case", "[a]\ntype=3\nTYPE=5\nSPEED=70\n"},
        {"comments",
         "[a]\n;Type=9\n#Port=3\nSpeed=3\t;slow\nPostion=2;x\nPort=4 #c\n[b] ; the second\nType=2\n"},
        {"values that are no numbers",
         "[a]\nType=0x10\nPort=+3\nSerialNumber= 12abc\nSpeed=99999999999\nPriority=-7\nPostion=\n"},
        {"a key without value", "[a]\nType\nbroken line\nPort=3\n"},
        {"continued value", "[a]\nType=3\n  4\nPort=2\n\n  5\nSpeed=6\n"},
        {"colon separator and blanks", "[ a b ]\nType : 4\nPort\t=\t5\t\n"},
        {"blank lines and CR LF", "\r\n\r\n[a]\r\n\r\nType=7\r\n\r\n"},
        {"nested-looking names",
         "[dev/video0]\nType=1\n[/dev/video0]\nType=2\n[/dev//video0/]\nType=3\n"},
        {"keys before the first group", "Type=7\nSpeed=20\n[a]\nPort=2\n[b]\nType=3\n"},
        {"a DEFAULT group", "[a]\nPort=2\n[DEFAULT]\nPriority=9\nPort=4\n[b]\nType=3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // crudini reads no byte-order mark: it gets the text without it.
        std::string plain = c.bytes;
        if (plain.rfind("\xef\xbb\xbf", 0) == 0) plain.erase(0, 3);
        MakeFile(plain);
        std::map<std::string, std::map<std::string, std::string>> crudini;
        ASSERT_TRUE(CrudiniValues(m_path, &crudini)) << "crudini refuses the case";
        // crudini lists the DEFAULT section's keys once; every section takes those it lacks.
        std::map<std::string, std::string> expected;
        for (const auto& section : crudini) {
            if (section.first == "DEFAULT") continue;
            // The DEFAULT values go in first and the section's own overwrite them. With DEFAULT
            // Priority=9 and Port=4, [a] with Port=2 becomes "1,2,1,1,9,1" and [b] with Type=3
            // becomes "3,4,1,1,9,1". The lookup may insert an empty DEFAULT during the loop, which
            // leaves a std::map's iterators valid.
            std::map<std::string, std::string> values = crudini["DEFAULT"];
            for (const auto& value : section.second) values[value.first] = value.second;
            expected[section.first] = ExpectedFromCrudini(values);
        }
        std::vector<int> skipped;
        const auto ours = PtzConfigStore::Parse(c.bytes, &skipped);
        // crudini leaves out sections without keys; every one of ours with keys is in its list.
        std::map<std::string, std::string> ourWithKeys;
        for (const auto& record : ours)
            if (expected.count(record.first) != 0)
                ourWithKeys[record.first] = Describe(record.second);
        EXPECT_EQ(ourWithKeys, expected);
        // Odd lines that crudini accepts must not be reported, such as "broken line", which counts
        // as a key without a value.
        EXPECT_TRUE(skipped.empty());
    }
}

// Lines that crudini refuses a whole file for: we skip the line, say which,
// and read the rest.
TEST_F(PtzStoreTest, LinesNoRuleReadsAreSkippedAndTheRestIsRead) {
    const struct {
        const char* name;
        std::string bytes;
        // Line numbers count from 1 and name just the unreadable line: for "[b x" that is 3, while
        // the Type=9 below it is dropped without being listed.
        std::vector<int> skipped;
        std::map<std::string, std::string> records;
    } cases[] = {
        {"a cut-off group line", "[a]\nType=3\n[/dev/vid", {3}, {{"a", "3,1,1,1,5,1"}}},
        // Keys under a group line that cannot be read belong to no group.
        {"keys under a broken group line",
         "[a]\nType=3\n[b x\nType=9\n",
         {3},
         {{"a", "3,1,1,1,5,1"}}},
        {"an empty group name", "[]\nType=4\n[b]\nType=5\n", {1}, {{"b", "5,1,1,1,5,1"}}},
        {"text after a group line", "[a] x\nType=4\n[b]\nType=5\n", {1}, {{"b", "5,1,1,1,5,1"}}},
        {"a key without a name", "[a]\n=3\n:4\nType=6\n", {2, 3}, {{"a", "6,1,1,1,5,1"}}},
        {"an indented first line", "[a]\n Type=3\nPort=2\n", {2}, {{"a", "1,2,1,1,5,1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> skipped;
        // The whole map is compared, so a group made up from an unreadable line would fail as well
        // as a lost one. An indented line right after a group line has no value to continue and is
        // skipped.
        EXPECT_EQ(Described(PtzConfigStore::Parse(c.bytes, &skipped)), c.records);
        EXPECT_EQ(skipped, c.skipped);
    }
}

// A file with a group on every line reads in one pass (a search through the
// groups read so far for each line would take minutes here, and hours at the
// size limit).
TEST_F(PtzStoreTest, AFileOfManyGroupsReadsInOnePass) {
    std::string bytes;
    // A line takes the number's digits plus three bytes, so the first 100000 groups fill 788890
    // bytes and the text reaches 1 MiB with 128854 groups.
    for (int i = 0; bytes.size() < (1u << 20); ++i) bytes += "[" + std::to_string(i) + "]\n";
    MakeFile(bytes);
    PtzConfigStore store(m_path);
    store.Load();
    const size_t count = store.Records().size();
    EXPECT_GT(count, 100000u);
    EXPECT_TRUE(store.Find("0", nullptr));
    // The names run from 0 without gaps, so the last one equals the count less one only if no
    // group was lost.
    EXPECT_TRUE(store.Find(std::to_string(count - 1), nullptr));

    // And a value continued on every line grows in place.
    std::string continued = "[cam]\nType=3\n";
    while (continued.size() < (1u << 20)) continued += " 4\n";
    // A line without indentation ends the long value; Port must be read as a key again.
    continued += "Port=2\n";
    MakeFile(continued);
    PtzConfigStore again(m_path);
    again.Load();
    PtzCameraSettings found;
    ASSERT_TRUE(again.Find("cam", &found));
    // Type's value is now 3 followed by a great many lines, which is no whole number, so Type
    // falls back to 1 while Port keeps its 2.
    EXPECT_EQ(Describe(found), "1,2,1,1,5,1");
}

// ---- Saves that fail, saves cut short --------------------------------------------------------

TEST_F(PtzStoreTest, ASaveThatFailsLeavesTheFileAndTheStoreDirty) {
    MakeFile("[cam]\nType=2\n");
    const std::string before = ReadAll(m_path);
    PtzConfigStore store(m_path);
    store.Load();
    store.Set("cam", Record(12, 0, 0, 50, 0, 0));
    ::chmod(m_path.c_str(), 0400);  // its owner made it read-only
    // The file's read-only mode alone must stop the save, though its folder is still writable. The
    // test makes no exception for root.
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.IsDirty());
    EXPECT_EQ(ReadAll(m_path), before);
    ::chmod(m_path.c_str(), 0600);
    // No new Set is needed before the retry: the store stayed dirty and still holds the change.
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(store.IsDirty());
    PtzConfigStore again(m_path);
    again.Load();
    PtzCameraSettings found;
    ASSERT_TRUE(again.Find("cam", &found));
    EXPECT_EQ(found.Type, 12);
}

// A folder without write right: as root the rule binds nobody, so the save
// runs in a child under an unprivileged user that owns the folder.
TEST_F(PtzStoreTest, ASaveIntoAReadOnlyFolderStaysDirtyAndSucceedsLater) {
    const std::string config = m_folder + "/config";
    // Made here because Save would otherwise create the folder itself, with write permission.
    ASSERT_EQ(::mkdir(config.c_str(), 0700), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        // The child must own the folder, since it changes the folder's mode itself after giving up
        // root. The 0755 set in SetUp lets it pass through the parent folder.
        ASSERT_EQ(::chown(config.c_str(), 65534, 65534), 0);
    }
    // Without root there is no fork: child is 0 and the block below runs in the test process
    // itself.
    const pid_t child = root ? ::fork() : 0;
    if (child == 0) {
        // Failures are counted because gtest results recorded in a forked child never reach the
        // parent; the exit status carries the number, at most 5, so 90 stays distinct.
        int failures = 0;
        // The group goes first: once the user is changed, the process no longer has the right to
        // change its group.
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
        ::chmod(config.c_str(), 0500);
        {
            PtzConfigStore store(m_path);
            store.Set("/dev/video0", Record(11, 0, 0, 50, 0, 0));
            if (store.Save()) ++failures;
            if (!store.IsDirty()) ++failures;
            // The failed save must not leave even an empty ptz.ini behind.
            if (::access(m_path.c_str(), F_OK) == 0) ++failures;
            ::chmod(config.c_str(), 0700);
            if (!store.Save()) ++failures;
            if (store.IsDirty()) ++failures;
        }
        // _exit skips the exit handlers and buffered output copied from the parent, which would
        // otherwise run or print twice.
        if (root) ::_exit(failures);
        EXPECT_EQ(failures, 0);
    }
    if (root) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_NE(ReadAll(m_path).find("[/dev/video0]\r\nType=11\r\n"), std::string::npos);
}

TEST_F(PtzStoreTest, AKillDuringSaveLeavesTheOldOrTheNewFileWhole) {
    // Two versions of many records, told apart by their speed.
    const auto version = [](int speed) {
        std::vector<std::pair<std::string, PtzCameraSettings>> records;
        // The other fields vary with the index so that mixed-up records show: number 100 is
        // "16,4,36,10,5,1" in the old version and "16,4,36,20,5,1" in the new.
        for (int i = 0; i < 3000; ++i)
            records.emplace_back("/dev/video" + std::to_string(i),
                                 Record(i % 21, i % 8, i % 64, speed, 5, 1));
        return records;
    };
    const auto old = Described(version(10)), fresh = Described(version(20));
    // The fixed seed repeats the same series of delays in each run.
    std::mt19937 random(59);
    int kills = 0;
    for (int round = 0; round < 12; ++round) {
        // Puts the old version back, as the previous round may have left the new one.
        MakeFile(PtzConfigStore::Format(version(10)));
        const pid_t child = ::fork();
        if (child == 0) {
            PtzConfigStore store(m_path);
            for (;;) {
                // All 3000 records are set before Save is called, so the store never offers a
                // mixture of its own. The loop has no exit; the child ends by the signal.
                for (const auto& record : version(20))
                    store.Set(wxString::FromUTF8(record.first), record.second);
                (void)store.Save();
            }
        }
        // Must hold before the kill: a failed fork gives -1, and kill with -1 signals every
        // process the user may signal.
        ASSERT_GT(child, 0);
        // Waits between 2 and about 42 milliseconds, so the kills land at different points of the
        // child's work.
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 40000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        kills += WIFSIGNALED(status) ? 1 : 0;
        // A file cut short would lack records or have defaults in its last group, and one with
        // both speeds would match neither version.
        const auto now = Described(PtzConfigStore::Parse(ReadAll(m_path)));
        EXPECT_TRUE(now == old || now == fresh)
            << "round " << round << ": " << now.size() << " records";
    }
    // A child that exited by itself would not count, so 12 shows that a signal ended the child in
    // each round.
    EXPECT_EQ(kills, 12);
}

}  // namespace
