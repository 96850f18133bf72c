#include "video_session_fixtures.h"

#include <dirent.h>
#include <unistd.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <cstring>
#include <fstream>

#include "media/capture/capture_nodes.h"
#include "media/picture/picture_format.h"
#include "media/render/video_render_manager.h"
#include "wx_test_app.h"

namespace v7test {

namespace {
// Every stream of the tests at once (four captures with their previews and
// three remote streams, twice over for renderers on their way back).
constexpr int kRenderPool = 16;
}  // namespace

void RenderPoolEnvironment::SetUp() {
    CVideoRenderManagerImp* manager = GetVideoRenderManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->Start(kRenderPool));
    // The start's reference keeps it; the look-up's goes.
    manager->Release();
    RunUntil([&] { return manager->FreeCount() >= kRenderPool; });
}

void RenderPoolEnvironment::TearDown() {
    // Drops references one by one, whoever took them, until no manager is current. Release does
    // not delete, so the caller that brings the count to zero must.
    while (CVideoRenderManagerImp* current = CVideoRenderManagerImp::Current()) {
        if (current->Release() == 0) delete current;
    }
    RunEvents(100);
}

void RecordingEventSink::OnEncodedFrame(int16_t id, int16_t subId, const uint8_t* data, int size,
                                        int frameType, int width, int height) {
    EncodedFrame frame;
    frame.id = id;
    frame.subId = subId;
    frame.data.assign(data, data + size);
    frame.type = frameType;
    frame.width = width;
    frame.height = height;
    // The clock is a test's callback, so it runs before the lock is taken and may itself read this
    // sink.
    if (clockUs) frame.clockUs = clockUs();
    std::lock_guard<std::mutex> hold(m_lock);
    m_frames.push_back(std::move(frame));
}

size_t RecordingEventSink::Count() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_frames.size();
}

// Returns a copy, so the caller can walk the frames while the session goes on adding more.
std::vector<EncodedFrame> RecordingEventSink::Frames() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_frames;
}

void RecordingFrameSink::OnLocalFrame(int16_t, int16_t, const uint8_t* data, int size) {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_nCount;
    m_last.assign(data, data + size);
}

int RecordingFrameSink::Count() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_nCount;
}

int RecordingFrameSink::LastSize() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return int(m_last.size());
}

std::vector<uint8_t> RecordingFrameSink::Last() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_last;
}

bool CheckingEncoder::Open(int width, int height, int bitrateKbps, int inputFormat, int frameRate,
                           int keyIntervalSeconds, int, bool, int, int) {
    ++m_log->opens;
    // Encoders are numbered from 1 as they are made: with 2 here the first opens and every later
    // one fails. A failed open is still counted.
    const int failFrom = m_log->failFromEncoder;
    if (failFrom > 0 && m_nNumber >= failFrom) return false;
    m_nWidth = width;
    m_nHeight = height;
    m_nBitrate = bitrateKbps;
    m_nInputFormat = inputFormat;
    m_nFrameRate = frameRate;
    m_nKeyInterval = keyIntervalSeconds;
    // The length every later picture must have, for example 320 x 240 in I420: 76800 luma and
    // 38400 chroma bytes, 115200 in all.
    m_nExpected = GetPictureSize(inputFormat, width, height);
    m_bOpen = true;
    return true;
}

int CheckingEncoder::Encode(const uint8_t* input, int inputLength, uint8_t* output,
                            int outputCapacity, int& frameType) {
    ++m_log->encodes;
    if (!m_bOpen || input == nullptr || outputCapacity < 1) return -1;
    if (inputLength != m_nExpected) {
        ++m_log->wrongSize;
        return -1;
    }
    // Every byte of the announced picture is read, as a real encoder does: a
    // shorter picture is an overrun the address sanitizer reports.
    unsigned sum = 0;
    for (int64_t i = 0; i < m_nExpected; ++i) sum += input[i];
    // Writing the sum out gives the reads a visible result, so the loop cannot be optimised away.
    output[0] = uint8_t(sum);
    frameType = 1;
    return 1;
}

bool CheckingEncoder::Reset(int bitrateKbps, int frameRate, int keyIntervalSeconds) {
    ++m_log->resets;
    m_nBitrate = bitrateKbps;
    m_nFrameRate = frameRate;
    m_nKeyInterval = keyIntervalSeconds;
    return true;
}

CheckingEncoders::CheckingEncoders() {
    // The factory and its encoders hold the log by their own shared pointers, so an encoder that
    // outlives this object still has somewhere to count.
    std::shared_ptr<EncoderLog> shared = log;
    SetLocalEncoderFactory([shared](int codecId) -> CVideoEncoder* {
        if (codecId < 1 || codecId > 4) return nullptr;
        const int number = ++shared->made;
        return new CheckingEncoder(shared, number);
    });
}

CheckingEncoders::~CheckingEncoders() { SetLocalEncoderFactory(nullptr); }

SessionFixture::SessionFixture() { v7::media::SetTestCameraEnabled(true); }

SessionFixture::~SessionFixture() {
    // The session goes first, while the camera is still on and the sinks it points to, members of
    // this fixture, still exist.
    Destroy();
    v7::media::SetTestCameraEnabled(false);
}

// `init` matters only on the call that makes the session; later calls return the same one until
// Destroy, after which the next call makes a new one.
CVelVideoSession& SessionFixture::Session(bool init) {
    if (m_pSession == nullptr) {
        m_pSession = static_cast<CVelVideoSession*>(CreateVideoSession());
        if (init) {
            EXPECT_TRUE(m_pSession->Init());
        }
        m_pSession->SetEventSink(&events);
        m_pSession->SetFrameSink(&frames);
    }
    return *m_pSession;
}

void SessionFixture::Destroy() {
    if (m_pSession != nullptr) DestroyVideoSession(m_pSession);
    m_pSession = nullptr;
}

// Asks twice, first with no array for the count, then with room for that many. An unknown name, an
// empty list or a failed call gives a default record.
VideoDeviceInfo SessionFixture::Device(const std::string& name) {
    VideoDeviceInfo found;
    uint16_t count = 0;
    CVelVideoSession& session = Session();
    if (!session.GetDevices(count, nullptr) || count == 0) return found;
    std::vector<VideoDeviceInfo> devices(count);
    if (!session.GetDevices(count, devices.data())) return found;
    for (const VideoDeviceInfo& device : devices) {
        if (name == device.szFriendlyName) return device;
    }
    return found;
}

bool SessionFixture::StartTester(int16_t id, int16_t subId, VideoDeviceInfo& device, int width,
                                 int height, bool noEncoder, int bitrate) {
    VideoSize size{width, height};
    return Session().StartLocalVideo(id, subId, &device, &size, 2, bitrate, 15, nullptr, 2, true,
                                     320, 240, noEncoder, 4);
}

std::vector<std::vector<uint8_t>> PatternStream(int width, int height, int count) {
    std::vector<std::vector<uint8_t>> frames;
    CVideoEncoder* encoder = CreateVideoEncoder(2);
    if (encoder == nullptr) return frames;
    if (encoder->Open(width, height, 800, kPictureI420, 15, 2, 2, true, 0, 0)) {
        std::vector<uint8_t> picture;
        std::vector<uint8_t> out(size_t(width) * height * 2 + 4096);
        // An encoder may take a picture and return no bytes, so up to four pictures are drawn for
        // each frame wanted: 6 frames allow 24 tries. The result can hold fewer than `count`, or
        // none if the encoder cannot be made or opened.
        for (int i = 0; i < count * 4 && int(frames.size()) < count; ++i) {
            v7::media::DrawTestPattern(picture, width, height, uint32_t(i));
            int type = 3;
            const int written = encoder->Encode(picture.data(), int(picture.size()), out.data(),
                                                int(out.size()), type);
            if (written > 0) frames.emplace_back(out.begin(), out.begin() + written);
        }
    }
    DestroyVideoEncoder(encoder);
    return frames;
}

PanelWindow::PanelWindow(const std::string& title, int count, int width, int height, int x, int y) {
    frame = new wxFrame(nullptr, wxID_ANY, title, wxPoint(x, y), wxDefaultSize,
                        wxDEFAULT_FRAME_STYLE & ~wxRESIZE_BORDER);
    // The frame owns its panels, and the pointers kept here are only for access. Two panels of 320
    // start at x = 0 and 328, and the client area is 2 * 328 - 8 = 648 wide, with no gap after the
    // last.
    for (int i = 0; i < count; ++i)
        panels.push_back(
            new wxPanel(frame, wxID_ANY, wxPoint(i * (width + 8), 0), wxSize(width, height)));
    frame->SetClientSize(count * (width + 8) - 8, height);
    frame->Show();
    // Showing and sizing finish in the event loop; a grab taken earlier could miss a panel or get
    // another size.
    RunUntil([&] {
        for (wxPanel* panel : panels)
            if (!panel->IsShownOnScreen() || panel->GetClientSize() != wxSize(width, height))
                return false;
        return true;
    });
}

PanelWindow::~PanelWindow() {
    // A top-level window is only marked for deletion here; the events run next let the toolkit
    // delete it and its panels.
    frame->Destroy();
    RunEvents(50);
}

// Each thread has a numbered directory here, and "." and ".." are skipped. A thread that ends
// before its name is read has an empty name and still counts. Returns 0 if the directory cannot be
// opened.
int ThreadCount() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            // GLib's pool threads come and go on their own.
            count += name.rfind("pool-", 0) != 0;
        }
        closedir(dir);
    }
    return count;
}

// The second field is the resident size in pages: 2500 pages of 4096 bytes give 10240000. An
// unreadable file gives 0.
int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0;
    int64_t resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

}  // namespace v7test
