// The attendance report's export: a report of N participants (10,000 by
// default, a third with Chinese names) read into rows and written as an .xls
// workbook, beside LibreOffice Calc converting the same table from CSV to
// .xls (a whole process; its start on a one-line CSV is measured too and left
// out of the ratio). Rounds alternate between the two; medians are printed.
//
// Usage: bench_xls_export [--rounds N] [rows] [rounds]   (default 10000 and 5)

#include <wx/init.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "frame/dialogs/sign_in_table.h"

using v7bench::Median;
using v7bench::RunForWall;

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The soffice launcher is shared by the whole office suite and can be present without Calc, so the
// Calc library is looked for as well as the command on the PATH.
bool HasCalc() {
    return access("/usr/lib/libreoffice/program/libsclo.so", F_OK) == 0 &&
           system("command -v soffice >/dev/null") == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A result of 0 means no round count came from the option; the second positional argument is
    // then used, and 5 if that is absent too.
    const int roundsOption = v7bench::TakeRounds(argc, argv, 0, 1, 50);
    // An .xls sheet holds at most 65536 rows, so a request for 100000 becomes 65535. atoi gives 0
    // for text that is not a number, which the lower bound turns into 1.
    const int count = argc > 1 ? std::max(1, std::min(std::atoi(argv[1]), 65535)) : 10000;
    const int rounds = roundsOption > 0 ? roundsOption
                       : argc > 2       ? std::max(1, std::min(std::atoi(argv[2]), 50))
                                        : 5;
    wxInitializer init;
    if (!init.IsOk()) return 1;
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array, not a
    // pointer to a literal.
    char folderTemplate[] = "/tmp/bench-xls-XXXXXX";
    const std::string folder = mkdtemp(folderTemplate);

    std::string report = "<report><detail>";
    std::string csv;
    SignInRows rows;
    for (int i = 0; i < count; ++i) {
        // Indexes 0, 3, 6 and so on take the UTF-8 name, 3334 of the default 10000; the index
        // appended to it keeps every name distinct.
        const std::string name = i % 3 == 0 ? "\xE5\xBC\xA0\xE4\xB8\x89" + std::to_string(i)
                                            : "user" + std::to_string(i);
        report += "<item name=\"" + name + "\" num=\"" + std::to_string(i % 7) + "\" time=\"" +
                  std::to_string(1420000000000LL + i * 1000LL) + "\" seconds=\"" +
                  std::to_string(i * 3) + "\"/>";
    }
    report += "</detail></report>";
    std::string error;
    if (!rows.Parse(report, error)) return 1;
    for (const auto& row : rows.Rows()) {
        // The CSV is built from the parsed rows' own formatted text, not from the generator's
        // values.
        const std::vector<wxString> texts = SignInRows::Format(*row);
        csv += std::string(texts[0].utf8_str()) + "," + std::string(texts[1].utf8_str()) + "," +
               std::string(texts[2].utf8_str()) + "," + std::string(texts[3].utf8_str()) + "\n";
    }
    const std::string csvPath = folder + "/table.csv";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before soffice reads it.
    std::ofstream(csvPath) << csv;
    const std::string tinyPath = folder + "/tiny.csv";
    std::ofstream(tinyPath) << "a,b\n";
    const bool calc = HasCalc();
    const std::string home = "HOME=" + folder;
    // putenv keeps the pointer instead of copying the text, so `home` must stay alive and
    // unchanged while the environment is in use. The soffice processes inherit this HOME.
    putenv(const_cast<char*>(home.c_str()));

    std::vector<double> ours, theirs, start;
    for (int round = 0; round < rounds; ++round) {
        const double begin = Now();
        if (!rows.ExportXls(folder + "/ours.xls", error)) {
            std::fprintf(stderr, "export failed: %s\n", error.c_str());
            return 1;
        }
        ours.push_back(Now() - begin);
        if (calc) {
            theirs.push_back(RunForWall(
                {"soffice", "--headless", "--convert-to", "xls", "--outdir", folder, csvPath}));
            start.push_back(RunForWall(
                {"soffice", "--headless", "--convert-to", "xls", "--outdir", folder, tinyPath}));
        }
    }
    struct stat info {};
    // Every round writes to the same path, so this is the size of the last round's workbook.
    stat((folder + "/ours.xls").c_str(), &info);
    std::printf("rows %d, rounds %d, our workbook %lld bytes\n", count, rounds,
                static_cast<long long>(info.st_size));
    std::printf("ours (report read beforehand, rows written): median %.3f s\n", Median(ours));
    if (calc) {
        // With medians of 2.0 s and 0.8 s the net is 1.2 s, and 0.3 s of ours gives a ratio of
        // 0.25. Timing noise can leave a net of zero or less; the ratio is then printed as 0.00.
        const double net = Median(theirs) - Median(start);
        std::printf(
            "LibreOffice Calc csv -> xls: median %.3f s, its start %.3f s, without it %.3f s; ratio ours/theirs %.2f\n",
            Median(theirs), Median(start), net, net > 0 ? Median(ours) / net : 0.0);
    } else {
        std::printf("LibreOffice Calc is not installed (libreoffice-calc-nogui): no comparison\n");
    }
    system(("rm -rf " + folder).c_str());
    return 0;
}
