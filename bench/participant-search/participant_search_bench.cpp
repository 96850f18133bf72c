// The user panel's search over a room of 1000 participants (about six in ten
// with Chinese names, the rest Latin), as it runs on every keystroke of a
// typed query: name matches plus pinyin-initial matches, each name turned to
// GBK and its initials. Prints the median time per keystroke, beside the
// iconv program converting the same names (less its start on an empty file)
// and the conversion alone in-process.
//
// Usage: participant_search_bench [--rounds N] [participants] [rounds]   (default 1000 and 15)

#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_tools.h"
#include "participant_list/search_panel.h"
#include "participant_list/user_panel.h"
#include "platform/core/ansi_code_page.h"
#include "logic/user_collection.h"

namespace {

// Fills the record through Record() on a local user and copies that user to the heap, so the
// caller gets an object of its own.
std::unique_ptr<UserImp> MakeUser(int id, const wxString& name) {
    UserImp user;
    UserRecord& record = *user.Record();
    // Main holds the participant count to 65535 and passes i + 1, so ids run from 1 to 65535 and
    // fit without wrapping.
    record.id = static_cast<uint16_t>(id);
    record.role = kRoleThree;
    const std::wstring wide = name.ToStdWstring();
    size_t i = 0;
    // Stops one slot short of the array so the terminator below has room; a longer name is cut.
    // The cast to 16 bits suffices for the Latin letters and GB2312 characters made here.
    for (; i < wide.size() && i + 1 < std::size(record.name); ++i)
        record.name[i] = static_cast<char16_t>(wide[i]);
    record.name[i] = 0;
    return std::make_unique<UserImp>(user);
}

// A first-level GB2312 character (rows 16-55) as UTF-8.
std::string ChineseCharacter(std::mt19937& random) {
    // Row 55 is left out because its last five cells hold no character; up to row 54 any column
    // from 1 to 94 is assigned.
    std::uniform_int_distribution<int> row(16, 54), column(1, 94);
    // Adding 0xA0 to row and column gives the two bytes of the EUC form, which code page 936
    // shares: row 16, column 1 becomes B0 A1. The braces fix the order of the draws, row first.
    const std::string bytes{static_cast<char>(row(random) + 0xA0),
                            static_cast<char>(column(random) + 0xA0)};
    return v7::platform::DecodeAnsi(bytes, 936).value_or("?");
}

}  // namespace

int main(int argc, char** argv) {
    const int roundsOption = v7bench::TakeRounds(argc, argv, 0, 1, 200);
    // The upper bound matches the 16-bit id in the record; text that is no number reads as 0 and
    // becomes 1.
    const int participants = argc > 1 ? std::max(1, std::min(std::atoi(argv[1]), 65535)) : 1000;
    // A positive --rounds wins over the second positional argument, which is held to 1..200.
    const int rounds = roundsOption > 0 ? roundsOption
                       : argc > 2       ? std::max(1, std::min(std::atoi(argv[2]), 200))
                                        : 15;
    wxInitializer init;
    if (!init.IsOk()) return 1;

    // A fixed seed repeats the same names from run to run, so timings can be compared.
    std::mt19937 random(5489);
    const char* latin[] = {"Anna",  "Bob",   "Zhang Wei", "Daniel", "Hannah",
                           "Li Na", "Oscar", "Mei",       "Sandra"};
    // Owns the users; the vector below holds bare pointers to them, which stay valid while this
    // one grows because each user has its own heap block.
    std::vector<std::unique_ptr<UserImp>> owned;
    std::vector<IUser*> users;
    std::string allNames;
    for (int i = 0; i < participants; ++i) {
        std::string name;
        // Remainders 0, 1 and 2 of five get a Chinese name, of two characters for even i and three
        // for odd i.
        if (i % 5 < 3) {
            const int length = 2 + i % 2;
            for (int c = 0; c < length; ++c) name += ChineseCharacter(random);
        } else {
            // The number keeps repeated Latin names apart: i = 3 gives "Daniel 3", i = 29 gives
            // "Zhang Wei 29".
            name = std::string(latin[i % 9]) + " " + std::to_string(i);
        }
        owned.push_back(MakeUser(i + 1, wxString::FromUTF8(name)));
        users.push_back(owned.back().get());
        allNames += name + "\n";
    }

    // The panel without a window: its search needs only the list.
    wxUserPanel panel;
    // The panel gets the vector's address, so the vector has to stay in place while searches run.
    panel.SetUserList(&users);
    const wxString query = wxT("zhang");
    std::vector<double> perKey;
    std::vector<double> conversion;
    size_t found = 0;
    for (int round = 0; round < rounds; ++round) {
        double searchTime = 0;
        // Five prefixes, from "z" to "zhang", each searched into a new vector that is made before
        // the clock starts.
        for (size_t length = 1; length <= query.length(); ++length) {
            std::vector<IUser*> result;
            const double start = v7bench::ThreadCpuSeconds();
            found += static_cast<size_t>(panel.DoSearch(result, query.Left(length), true, false));
            searchTime += v7bench::ThreadCpuSeconds() - start;
        }
        perKey.push_back(searchTime / static_cast<double>(query.length()));
        const double start = v7bench::ThreadCpuSeconds();
        for (const IUser* user : users) {
            wxString name;
            user->GetDisplayName(name);
            // Adding to found keeps the conversion's result in use, so the compiler can't drop the
            // work; a name that converts adds 0.
            found +=
                v7::platform::EncodeAnsi(name.utf8_string(), 936).value_or("").size() > 0 ? 0 : 1;
        }
        conversion.push_back(v7bench::ThreadCpuSeconds() - start);
    }

    char namesPath[] = "/tmp/participant_search_bench_XXXXXX";
    const int fd = mkstemp(namesPath);
    if (fd < 0) return 1;
    close(fd);
    // The temporary stream is flushed and closed at the end of this statement, before iconv opens
    // the file by name.
    std::ofstream(namesPath, std::ios::binary) << allNames;
    char emptyPath[] = "/tmp/participant_search_bench_empty_XXXXXX";
    const int emptyFd = mkstemp(emptyPath);
    if (emptyFd < 0) return 1;
    close(emptyFd);
    std::vector<double> iconvTimes;
    for (int round = 0; round < rounds; ++round) {
        const double full =
            v7bench::RunForCpu({"iconv", "-f", "UTF-8", "-t", "GBK", "-o", "/dev/null", namesPath});
        const double bare =
            v7bench::RunForCpu({"iconv", "-f", "UTF-8", "-t", "GBK", "-o", "/dev/null", emptyPath});
        // A round counts when both runs succeeded. The floor of 0 covers noise that makes the
        // empty run the slower one.
        if (full >= 0 && bare >= 0) iconvTimes.push_back(std::max(full - bare, 0.0));
    }
    unlink(namesPath);
    unlink(emptyPath);

    std::printf(
        "participants %d, query \"%s\" typed letter by letter, %d rounds (%zu matches in all)\n",
        participants, query.utf8_string().c_str(), rounds, found);
    std::printf("search per keystroke (names, initials, sort): %.3f ms median CPU\n",
                v7bench::Median(perKey) * 1e3);
    std::printf("the names to GBK in-process, once:             %.3f ms median CPU\n",
                v7bench::Median(conversion) * 1e3);
    if (iconvTimes.empty())
        std::printf("iconv: not run (missing, or it failed)\n");
    else
        std::printf(
            "iconv -t GBK over the same names:              %.3f ms median CPU (its start left out)\n",
            v7bench::Median(iconvTimes) * 1e3);
    return 0;
}
