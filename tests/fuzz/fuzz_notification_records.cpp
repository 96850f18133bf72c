// The conference engine's notifications as the receiver copies them into
// message records: any sequence of callbacks with any values, texts without
// terminators inside fixed blocks, and counts and lengths of every size. Where
// a count or length is beyond what the receiver accepts, the buffer behind it
// is one byte, so a receiver that read it anyway is caught.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "logic/core/conferece_notification_receiver.h"
#include "fuzz_support.h"

namespace {

// Deals the fuzzer's bytes out from front to back through one cursor shared by all the helpers
// below, so each value taken shifts what the next one gets. Reading past the end is allowed and
// gives zeros, which lets a step begun on the last byte still fill all its arguments.
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_at >= m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint16_t U16() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
    int32_t I32() { return static_cast<int32_t>(U16() | (static_cast<uint32_t>(U16()) << 16)); }
    // Up to `count` bytes of what is left, zero-padded to exactly `count`.
    std::vector<uint8_t> Bytes(size_t count) {
        // The whole count is allocated however little input is left, so callers keep it small: a
        // record's size, a length under 512, or a count already cut by ChooseCount.
        std::vector<uint8_t> out(count, 0);
        for (size_t i = 0; i < count && m_at < m_size; ++i) out[i] = m_data[m_at++];
        return out;
    }
    size_t Left() const { return m_size - (m_at < m_size ? m_at : m_size); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// A count the fuzzer chose: within what is left of the input, or a claim
// beyond the receiver's limit (`limit`) with nothing behind it.
int32_t ChooseCount(Input& in, size_t entrySize, long limit) {
    const int32_t claimed = in.I32();
    // Zero, negative and over-limit claims go out unchanged. Entries tests the same bounds, so
    // both must be given the same limit.
    if (claimed <= 0 || claimed > limit) return claimed;
    // Counts whole entries only: a claim of 1000 with 80 bytes left and 8-byte entries becomes 10,
    // and with 7 bytes left it becomes 0. A short input therefore cannot ask for a large buffer.
    const size_t room = in.Left() / entrySize;
    return static_cast<int32_t>(static_cast<size_t>(claimed) < room ? claimed : room);
}

// Builds the buffer that goes with a count from ChooseCount. The input is copied straight over the
// entries, so Entry must be trivially copyable.
template <typename Entry>
std::vector<Entry> Entries(Input& in, int32_t count, long limit) {
    // One zeroed entry rather than none: data() of an empty vector may be null, and null is a
    // separate case that the steps choose for themselves.
    if (count <= 0 || count > limit) return std::vector<Entry>(1);
    std::vector<Entry> entries(static_cast<size_t>(count));
    const std::vector<uint8_t> bytes = in.Bytes(entries.size() * sizeof(Entry));
    std::memcpy(entries.data(), bytes.data(), bytes.size());
    return entries;
}

// A 2-byte text of up to 510 units with its terminator, or a whole block of
// 512 units without one; `text` holds exactly what was handed over.
std::vector<char16_t> Text16(Input& in) {
    // One shape in four is the full block. Otherwise two bytes are added for the length: 200 and
    // 100 give 301 units, 300 filled and the last left zero as terminator. Once the input has run
    // out the shape reads 0, which gives 512 zero units.
    const uint8_t shape = in.Byte();
    std::vector<char16_t> text(
        shape % 4 == 0 ? 512 : static_cast<size_t>(in.Byte() + in.Byte()) + 1, u'\0');
    const size_t units = shape % 4 == 0 ? text.size() : text.size() - 1;
    for (size_t i = 0; i < units; ++i) text[i] = in.U16();
    return text;
}

// Hands the receiver one callback, or a short run of related ones. The buffers are locals of their
// case and are gone after its break, so a pointer the receiver kept beyond the call would dangle.
void Step(NotificationReceiverImp& r, Input& in) {
    // Remainders 21 to 23 have no case of their own and fall to the audio meter: a byte of 45
    // leaves 21 and lands there.
    switch (in.Byte() % 24) {
        case 0: {
            ChannelConnectionPara para;
            const std::vector<uint8_t> bytes = in.Bytes(sizeof(para));
            std::memcpy(&para, bytes.data(), sizeof(para));
            r.OnChannelConnected(in.U16(), &para);
            // Reads the same raw record back through the advisor. The results are dropped, since
            // the point is that reading the texts copes with any bytes, and naming the protocol
            // with any number.
            ConnectionParaAdvisor advisor(0, &para, 1);
            (void)advisor.GetServerText();
            (void)advisor.GetThirdText();
            (void)ConnectionParaAdvisor::GetProtocolName(
                static_cast<unsigned>(advisor.GetProtocol()));
            break;
        }
        case 1: {
            const uint16_t length = in.U16();
            // A zero length still gets one unit, so that the pointer handed over is real and only
            // the length says there is no text.
            std::vector<char16_t> text(length == 0 ? 1 : length);
            for (auto& unit : text) unit = in.U16();
            // A multiple of 8 sends null while the length stays as it was, so null can arrive
            // together with a nonzero length.
            r.OnChat(in.U16(), in.U16(), in.Byte() % 8 == 0 ? nullptr : text.data(), length);
            break;
        }
        case 2: {
            const std::vector<char16_t> name = Text16(in);
            r.OnParticipantCheck(static_cast<int16_t>(in.U16()), name.data(), in.U16());
            break;
        }
        case 3: {
            // The declarators are evaluated in order, so the name takes its bytes from the input
            // before the address does.
            const std::vector<char16_t> name = Text16(in), url = Text16(in);
            r.OnFileTransmission(in.U16(), in.I32(), name.data(), in.I32(), url.data());
            break;
        }
        case 4: {
            const int32_t length = ChooseCount(in, 1, kMaxNotificationBannerBytes);
            const std::vector<uint8_t> bytes =
                Entries<uint8_t>(in, length, kMaxNotificationBannerBytes);
            r.OnSetBanner(in.U16(), reinterpret_cast<const char*>(bytes.data()), length);
            break;
        }
        case 5: {
            const uint16_t count = static_cast<uint16_t>(in.Byte());
            std::vector<uint16_t> ids(count == 0 ? 1 : count);
            for (auto& id : ids) id = in.U16();
            r.OnParticipantsStateChanged(count, ids.data());
            break;
        }
        case 6: {
            const int32_t count =
                ChooseCount(in, sizeof(tag_MouseMsg), kMaxNotificationListEntries);
            const auto records = Entries<tag_MouseMsg>(in, count, kMaxNotificationListEntries);
            r.OnScreenShareMouse(in.U16(), records.data(), count);
            break;
        }
        case 7: {
            const int32_t count =
                ChooseCount(in, sizeof(tag_KeyboardMsg), kMaxNotificationListEntries);
            const auto records = Entries<tag_KeyboardMsg>(in, count, kMaxNotificationListEntries);
            r.OnScreenShareKeyboard(in.U16(), records.data(), count);
            break;
        }
        case 8: {
            const int32_t count =
                ChooseCount(in, sizeof(tagRotationVideoPosition), kMaxNotificationListEntries);
            const auto entries =
                Entries<tagRotationVideoPosition>(in, count, kMaxNotificationListEntries);
            r.OnRotationVideo(in.I32(), count, in.Byte() % 8 == 0 ? nullptr : entries.data());
            break;
        }
        case 9: {
            const int32_t length =
                ChooseCount(in, 1, static_cast<long>(kMaxNotificationPictureBytes));
            const auto bytes =
                Entries<uint8_t>(in, length, static_cast<long>(kMaxNotificationPictureBytes));
            // The length may be negative or over the limit here. If the picture took all the
            // remaining input, the byte that chooses the pointer reads 0 and makes it null, so
            // real data arrives only when input is left over.
            r.OnScreenShareVideoData(_ScreenShareVideoData{
                in.I32(), in.I32(), length, in.Byte() % 8 == 0 ? nullptr : bytes.data()});
            break;
        }
        case 10: {
            const int32_t length =
                ChooseCount(in, 1, static_cast<long>(kMaxNotificationPictureBytes));
            const auto bytes =
                Entries<uint8_t>(in, length, static_cast<long>(kMaxNotificationPictureBytes));
            // The field is unsigned, so a negative claim turns into a huge one: -1 arrives as
            // 4294967295, with a single byte behind it.
            AppShareVideoFrame frame{in.U16(),
                                     in.U16(),
                                     in.U16(),
                                     in.U16(),
                                     in.U16(),
                                     {0, 0},
                                     static_cast<uint32_t>(length),
                                     in.Byte() % 8 == 0 ? nullptr : bytes.data()};
            r.OnAppShareVideoData(in.Byte() % 16 == 0 ? nullptr : &frame);
            break;
        }
        case 11: {
            const int32_t length =
                ChooseCount(in, 1, static_cast<long>(kMaxNotificationPictureBytes));
            const auto bytes =
                Entries<uint8_t>(in, length, static_cast<long>(kMaxNotificationPictureBytes));
            const tagSecondEyeVideoData frame{in.Byte() % 8 == 0 ? nullptr : bytes.data(), length};
            r.OnRenderSecondEyeVideo(in.Byte() % 16 == 0 ? nullptr : &frame);
            break;
        }
        case 12: {
            // Nine bits, so 0 to 511. The buffer is exactly that long, except that length 0 gets
            // one byte, and it carries no added terminator.
            const uint16_t length = static_cast<uint16_t>(in.Byte() | ((in.Byte() & 1) << 8));
            const std::vector<uint8_t> bytes = in.Bytes(length == 0 ? 1 : length);
            const CustomMessageData message{
                in.U16(), in.U16(), in.U16(), length,
                in.Byte() % 8 == 0 ? nullptr : reinterpret_cast<const char*>(bytes.data())};
            r.OnCustomMessage(&message);
            break;
        }
        case 13: {
            // Each text is at most 255 bytes, its length byte read just before its content.
            // Building the strings from iterators keeps any zero bytes inside them.
            const std::vector<uint8_t> a = in.Bytes(in.Byte()), b = in.Bytes(in.Byte()),
                                       c = in.Bytes(in.Byte());
            r.OnRestartConference(std::string(a.begin(), a.end()), std::string(b.begin(), b.end()),
                                  std::string(c.begin(), c.end()), in.I32());
            break;
        }
        case 14: {
            tagSecondEeyHeader header;
            SecondEyeViewSideInfo info;
            RotationLayoutInfo layout;
            tagLoginHeader login;
            TocReloadInfo toc;
            tag_BannerInfo banner;
            // Overwrites a whole record with input, zeros once that runs out, so no field reaches
            // the receiver uninitialised. This holds only for trivially copyable records.
            const auto fill = [&in](auto& record) {
                const std::vector<uint8_t> bytes = in.Bytes(sizeof(record));
                std::memcpy(&record, bytes.data(), sizeof(record));
            };
            fill(header);
            fill(info);
            fill(layout);
            fill(login);
            fill(toc);
            fill(banner);
            r.OnEnableStartSecondEye(&header);
            r.OnOpenSecondEyeViewSide(&info);
            r.OnRotationLayout(&layout);
            r.OnLoginInfo(&login);
            r.OnReloadToc(&toc);
            r.OnEnableBanner(&banner);
            break;
        }
        case 15:
            r.OnVolumeChanged(in.I32(), in.I32());
            r.OnMuteChanged(in.I32(), in.I32());
            break;
        case 16:
            // The casts make the upper half of the range negative: 65535 is passed as -1.
            r.OnAppShareGoToToc(static_cast<int16_t>(in.U16()), static_cast<int16_t>(in.U16()),
                                static_cast<int16_t>(in.U16()), static_cast<int16_t>(in.U16()));
            r.OnAppShareStatus(static_cast<int16_t>(in.U16()), in.I32());
            r.OnAppShareDeleteToc(static_cast<int16_t>(in.U16()), static_cast<int16_t>(in.U16()));
            break;
        case 17:
            r.OnHardwareGraphicsAcce(in.I32(), in.I32(), in.Byte() & 1, in.I32(), in.I32());
            r.OnVideoBps(in.U16(), in.U16(), static_cast<double>(in.I32()), 0.0);
            break;
        case 18: {
            const std::vector<uint8_t> bytes = in.Bytes(in.Byte());
            r.OnMulticastConnInfo(
                tag_MulticastConnInfo{in.I32(), in.I32(), std::string(bytes.begin(), bytes.end())});
            break;
        }
        case 19:
            r.OnEnterConference(in.Byte() & 1, in.I32(), in.I32());
            break;
        case 20:
            // These three callbacks get null on every such step, whatever the input holds.
            r.OnChannelConnecting(in.U16(), nullptr);
            r.OnRotationLayout(nullptr);
            r.OnLoginInfo(nullptr);
            break;
        default:
            r.OnAudioMeter(in.U16(), in.I32());
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The receiver logs the notifications it drops into the profile's log.
    // The folder goes at exit, after the log's last flush (made later, so
    // ended sooner).
    struct Home {
        std::string path;
        Home() {
            char pattern[] = "/tmp/v7-fuzz-notifications-XXXXXX";
            if (const char* made = ::mkdtemp(pattern)) {
                // The path is set only when the folder was made. Otherwise HOME keeps its value,
                // and the empty path stops the destructor from removing anything.
                path = made;
                ::setenv("HOME", made, 1);
            }
        }
        ~Home() {
            std::error_code ignored;
            // The overload with an error code is used because a failed removal would otherwise
            // throw out of a destructor and end the process.
            if (!path.empty()) std::filesystem::remove_all(path, ignored);
        }
    };
    // Static, so one folder serves every input of the process, and HOME is already changed when
    // the first receiver is made.
    static const Home s_home;
    Input in(data, size);
    // No sink: each record is built and dropped with everything it owns.
    NotificationReceiverImp receiver(nullptr);
    // One receiver takes all the steps of an input, so state left by one callback meets the next.
    // Each step uses up at least the byte that chooses it, and the cap of 64 bounds the time a
    // long input can take.
    for (int steps = 0; steps < 64 && !in.Empty(); ++steps) Step(receiver, in);
    return 0;
}
