/*
 * Builds the info.xml text of a recording from FixtureChapter values and lays it out in a work
 * folder with the files it names. WriteRecordingFiles writes the text from RecordingXml first,
 * then creates a small file for each usable name. SimpleChapter gives a chapter whose names all
 * pass that check. Nothing is kept between calls, so the result depends on the arguments and on
 * what the folder already holds.
 */
#include "recording_fixture.h"

#include <filesystem>
#include <sstream>

#include "player_test_support.h"

namespace player_test {

namespace fs = std::filesystem;

// Runs over the chapters twice, because the totals stand before the first Chapter element and must
// be summed before it is written.
std::string RecordingXml(const std::vector<FixtureChapter>& chapters) {
    long duration = 0;
    long scenes = 0;
    unsigned long size = 0;
    for (const FixtureChapter& chapter : chapters) {
        duration += chapter.nDuration;
        scenes += static_cast<long>(chapter.scenes.size());
        for (const FixtureMedia& media : chapter.media) size += media.nSize;
    }
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Info>\n  <Title>Fixture</Title>\n  <Recording>\n"
        << "    <TotalDuration>" << duration << "</TotalDuration>\n"
        << "    <TotalScene>" << scenes << "</TotalScene>\n"
        << "    <TotalChapter>" << chapters.size() << "</TotalChapter>\n"
        << "    <TotalSize>" << size << "</TotalSize>\n";
    for (const FixtureChapter& chapter : chapters) {
        xml << "    <Chapter>\n      <ID>" << chapter.nId << "</ID>\n      <Duration>"
            << chapter.nDuration << "</Duration>\n      <SceneCount>" << chapter.scenes.size()
            << "</SceneCount>\n      <FileCount>" << chapter.media.size()
            << "</FileCount>\n      <MP4Source>1</MP4Source>\n      <MP3Source>0</MP3Source>\n"
            << "      <Media>\n";
        // Media and scene ids are positions that start again at 1 in each chapter; the chapter's
        // own ID comes from nId.
        int mediaId = 1;
        for (const FixtureMedia& media : chapter.media) {
            xml << "        <MediaFile>\n          <ID>" << mediaId++
                << "</ID>\n          <HasVideo>1</HasVideo>\n"
                << "          <HasAudio>1</HasAudio>\n          <VideoWidth>640</VideoWidth>\n"
                << "          <VideoHeight>480</VideoHeight>\n          <AudioBitRate>64</AudioBitRate>\n"
                << "          <VideoBitRate>512</VideoBitRate>\n          <FrameRate>25</FrameRate>\n"
                << "          <KeyFrameRate>2</KeyFrameRate>\n          <File>" << media.strFile
                << "</File>\n";
            if (!media.strImage.empty())
                xml << "          <Image>" << media.strImage << "</Image>\n";
            xml << "          <Size>" << media.nSize << "</Size>\n        </MediaFile>\n";
        }
        xml << "      </Media>\n      <Scenes>\n";
        int sceneId = 1;
        for (const FixtureScene& scene : chapter.scenes) {
            xml << "        <Scene>\n          <ID>" << sceneId << "</ID>\n          <Title>Scene "
                << sceneId << "</Title>\n          <File>" << scene.strFile
                << "</File>\n          <Size>10</Size>\n"
                << "          <StartTime>" << scene.nStart << "</StartTime>\n          <EndTime>"
                << scene.nEnd
                << "</EndTime>\n          <Keywords>k</Keywords>\n          <Notes>n</Notes>\n        </Scene>\n";
            // Raised only here because the number is written twice above, as the ID and in the
            // title.
            ++sceneId;
        }
        xml << "      </Scenes>\n";
        if (!chapter.chats.empty()) {
            xml << "      <Chats>\n";
            int chatId = 1;
            for (const FixtureChat& chat : chapter.chats) {
                xml << "        <Chat>\n          <ID>" << chatId++ << "</ID>\n          <Time>"
                    << chat.nTime
                    << "</Time>\n          <Sender>a</Sender>\n          <Receiver>b</Receiver>\n          <Message>"
                    << chat.strMessage << "</Message>\n        </Chat>\n";
            }
            xml << "      </Chats>\n";
        }
        xml << "    </Chapter>\n";
    }
    xml << "  </Recording>\n</Info>\n";
    return xml.str();
}

FixtureChapter SimpleChapter(long id) {
    FixtureChapter chapter;
    chapter.nId = id;
    const std::string stem = "c" + std::to_string(id);
    chapter.media = {{"media/" + stem + ".mp4", "", 100}};
    // The scenes split the default duration of 5000 in two without sharing an instant: 0 to 2499
    // and 2500 to 4999. For id 3 the pictures are index/c3_1.jpg and index/c3_2.jpg.
    chapter.scenes = {{0, 2499, "index/" + stem + "_1.jpg"},
                      {2500, 4999, "index/" + stem + "_2.jpg"}};
    return chapter;
}

void WriteRecordingFiles(const std::string& workDir, const std::vector<FixtureChapter>& chapters) {
    WriteFile(fs::path(workDir) / "info.xml", RecordingXml(chapters));
    // Takes only relative names that contain a dot and have no "..", backslash or leading slash:
    // "index/c1_1.jpg" is written, "../x.jpg" and "cover" are not. A skipped name still stands in
    // info.xml.
    const auto place = [&](const std::string& relative) {
        if (relative.empty() || relative.find("..") != std::string::npos || relative[0] == '/' ||
            relative.find('\\') != std::string::npos || relative.find('.') == std::string::npos)
            return;
        // symlink_status does not follow links, so even a dangling link counts as present. A file
        // or link the test put there beforehand is kept, and a name used twice is written once.
        if (fs::exists(fs::symlink_status(fs::path(workDir) / relative))) return;
        // The content repeats the name, so a reader can tell which file it got.
        WriteFile(fs::path(workDir) / relative, "bytes of " + relative);
    };
    for (const FixtureChapter& chapter : chapters) {
        for (const FixtureMedia& media : chapter.media) {
            place(media.strFile);
            place(media.strImage);
        }
        for (const FixtureScene& scene : chapter.scenes) place(scene.strFile);
    }
}

}  // namespace player_test
