// Descriptions of small recordings for the chapter tests: info.xml texts built from a
// few numbers, written into a work folder of the profile with the files they name.
#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

namespace player_test {

struct FixtureScene {
    long nStart = 0;
    long nEnd = 0;
    std::string strFile;  // the picture, relative to the work folder
};

struct FixtureChat {
    long nTime = 0;
    std::string strMessage;
};

struct FixtureMedia {
    std::string strFile;
    std::string strImage;  // empty: no Image element
    unsigned long nSize = 100;
};

struct FixtureChapter {
    long nId = 1;
    long nDuration = 5000;
    std::vector<FixtureMedia> media;
    std::vector<FixtureScene> scenes;
    std::vector<FixtureChat> chats;  // no Chats element without any
};

// The info.xml text of a recording with these chapters; the totals are their sums.
std::string RecordingXml(const std::vector<FixtureChapter>& chapters);

// A chapter with one medium "media/c<id>.mp4" and two scenes "index/c<id>_<n>.jpg".
FixtureChapter SimpleChapter(long id);

// Writes info.xml and a small file for every media, image and scene file the chapters
// name (names the fixture cannot place, such as "../x", are left out).
void WriteRecordingFiles(const std::string& workDir, const std::vector<FixtureChapter>& chapters);

}  // namespace player_test
