// The folders tests find their files in: the checkout, the build and the folders beneath them.
//
// Their absolute names are compiled into one small source of the build (the library
// v7_test_paths that cmake/V7Helpers.cmake writes), so that no other object depends on where
// the checkout lies, and a compiler cache shared between clones serves every other object.
#pragma once

#include <cstdlib>
#include <string>

namespace v7test {

// The root of the checkout.
const std::string& SourceDir();
// The root of the build.
const std::string& BuildDir();

// The program folder: the programs with their lang/, skin/ and config/ folders.
inline std::string ProgramDir() { return BuildDir() + "/bin"; }
// The folder of the test programs and their helpers.
inline std::string TestProgramDir() { return BuildDir() + "/tests"; }
// Below which the tests leave what they made for a person to look at: the build,
// or V7_TEST_OUTPUT_DIR when set, so that copies of one test program run side by
// side (to catch a case that fails one time in many) do not read each other's pictures.
inline std::string OutputRoot() {
    const char* given = std::getenv("V7_TEST_OUTPUT_DIR");
    return given != nullptr && *given != '\0' ? std::string(given) : BuildDir();
}
// Where window tests leave their screenshots.
inline std::string ScreenshotDir() { return OutputRoot() + "/screenshots"; }
// Where one suite leaves what it made for a person to look at.
inline std::string ArtifactDir(const std::string& suite) {
    return OutputRoot() + "/artifacts/" + suite;
}

#ifdef V7_TEST_DATA_SUBDIR
// The data folder of the suite being compiled (data/ in its folder of tests/).
inline std::string TestDataDir() { return SourceDir() + "/" V7_TEST_DATA_SUBDIR "/data"; }
#endif

}  // namespace v7test
