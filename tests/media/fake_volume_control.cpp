/*
 * Backs a fake system volume control with one mutex-guarded set of lines, shared by the test and
 * the controls under test. The test's setters change a line without counting, while a control's
 * setters also raise that line's counters, so a test can tell the session's calls from its own.
 * The installed maker function hands each new control the same shared lines.
 */
#include "fake_volume_control.h"

namespace v7test {

FakeVolumeLines::Line FakeVolumeLines::Get(int line) const {
    std::lock_guard<std::mutex> lock(m_lock);
    // at() throws for a line outside 0 to 2; -1 cast to size_t becomes huge and throws too.
    return m_lines.at(size_t(line));
}

FakeVolumeLines::Record FakeVolumeLines::Made() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_record;
}

void FakeVolumeLines::SetVolume(int line, short volume) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_lines.at(size_t(line)).volume = volume;
}

void FakeVolumeLines::SetMute(int line, char mute) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_lines.at(size_t(line)).mute = mute;
}

void FakeVolumeLines::SetOpens(int line, bool opens) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_lines.at(size_t(line)).opens = opens;
}

FakeVolumeControl::~FakeVolumeControl() {
    // The lines outlive this body: m_pLines is released only after it ends, when the guard has
    // already unlocked.
    std::lock_guard<std::mutex> lock(m_pLines->m_lock);
    ++m_pLines->m_record.destroyed;
    m_pLines->m_record.kindAtDestruction = GetKind();
}

bool FakeVolumeControl::Open(int line) {
    std::lock_guard<std::mutex> lock(m_pLines->m_lock);
    // Nothing is remembered here, so the other calls work on a line whether or not it was opened.
    return m_pLines->m_lines.at(size_t(line)).opens;
}

void FakeVolumeControl::SetVolume(int volume, int line) {
    std::lock_guard<std::mutex> lock(m_pLines->m_lock);
    FakeVolumeLines::Line& l = m_pLines->m_lines.at(size_t(line));
    // Narrowed without clamping: with a 16-bit short, 65535 reads back as -1.
    l.volume = short(volume);
    ++l.volumeSets;
}

void FakeVolumeControl::GetVolume(short* volume, int line) {
    std::lock_guard<std::mutex> lock(m_pLines->m_lock);
    *volume = m_pLines->m_lines.at(size_t(line)).volume;
}

void FakeVolumeControl::SetMute(char mute, int line) {
    std::lock_guard<std::mutex> lock(m_pLines->m_lock);
    FakeVolumeLines::Line& l = m_pLines->m_lines.at(size_t(line));
    l.mute = mute;
    ++l.muteSets;
}

void FakeVolumeControl::GetMute(char* mute, int line) {
    std::lock_guard<std::mutex> lock(m_pLines->m_lock);
    FakeVolumeLines::Line& l = m_pLines->m_lines.at(size_t(line));
    *mute = l.mute;
    ++l.muteReads;
}

void FakeVolumeControl::SetCaptureName(const char* name) {
    std::lock_guard<std::mutex> lock(m_pLines->m_lock);
    // A std::string can't be built from null; the marker also keeps a null name apart from an
    // empty one.
    m_pLines->m_record.captureName = name ? name : "(null)";
}

void FakeVolumeControl::SetPlaybackName(const char* name) {
    std::lock_guard<std::mutex> lock(m_pLines->m_lock);
    m_pLines->m_record.playbackName = name ? name : "(null)";
}

FakeVolumeControlMaker::FakeVolumeControlMaker() {
    // The lambda captures this copy instead of the maker, so controls still in use keep the lines
    // alive after the maker is gone.
    std::shared_ptr<FakeVolumeLines> lines = m_pLines;
    SetAudioVolumeControlMaker(
        [lines](bool newerSystem, const char* captureName) -> IVelAudioVolumeControl* {
            {
                std::lock_guard<std::mutex> lock(lines->m_lock);
                ++lines->m_record.made;
                // Overwritten by each creation, so only the latest arguments remain, whereas made
                // adds up.
                lines->m_record.newerSystem = newerSystem;
                lines->m_record.makerCaptureName = captureName ? captureName : "(null)";
            }
            return new FakeVolumeControl(lines);
        });
}

FakeVolumeControlMaker::~FakeVolumeControlMaker() { SetAudioVolumeControlMaker({}); }

}  // namespace v7test
