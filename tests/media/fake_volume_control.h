#pragma once
// A system volume control for the audio session's tests: three lines whose
// volume and mute the test reads and changes (as the user would elsewhere), each
// with a switch for whether Open finds it. FakeVolumeControlMaker installs it as
// what CreateAudioVolumeControl makes for as long as the maker lives; every
// control it makes works on the maker's one set of lines.

#include <array>
#include <memory>
#include <mutex>
#include <string>

#include "media/volume/volume_control.h"

namespace v7test {

// The lines and what the session did with them; safe from any thread.
class FakeVolumeLines {
public:
    struct Line {
        bool opens = true;
        short volume = 0;
        char mute = 0;
        int volumeSets = 0;  // SetVolume calls of the session
        int muteSets = 0;
        int muteReads = 0;
    };
    struct Record {
        int made = 0;
        int destroyed = 0;
        bool newerSystem = false;
        int kindAtDestruction = -2;
        std::string captureName;  // as the session named them
        std::string playbackName;
        std::string makerCaptureName;
    };

    Line Get(int line) const;
    Record Made() const;
    // Changes made elsewhere, or what the next Open finds.
    void SetVolume(int line, short volume);
    void SetMute(int line, char mute);
    void SetOpens(int line, bool opens);

private:
    friend class FakeVolumeControl;
    friend class FakeVolumeControlMaker;
    mutable std::mutex m_lock;  // guards both below
    std::array<Line, 3> m_lines;
    Record m_record;
};

class FakeVolumeControl final : public IVelAudioVolumeControl {
public:
    explicit FakeVolumeControl(std::shared_ptr<FakeVolumeLines> lines)
        : m_pLines(std::move(lines)) {}
    ~FakeVolumeControl() override;
    bool Open(int line) override;
    void SetVolume(int volume, int line) override;
    void GetVolume(short* volume, int line) override;
    void SetMute(char mute, int line) override;
    void GetMute(char* mute, int line) override;
    void SetCaptureName(const char* name) override;
    void SetPlaybackName(const char* name) override;

private:
    std::shared_ptr<FakeVolumeLines> m_pLines;
};

class FakeVolumeControlMaker {
public:
    FakeVolumeControlMaker();
    ~FakeVolumeControlMaker();
    FakeVolumeControlMaker(const FakeVolumeControlMaker&) = delete;
    FakeVolumeControlMaker& operator=(const FakeVolumeControlMaker&) = delete;

    FakeVolumeLines& Lines() { return *m_pLines; }

private:
    std::shared_ptr<FakeVolumeLines> m_pLines = std::make_shared<FakeVolumeLines>();
};

}  // namespace v7test
