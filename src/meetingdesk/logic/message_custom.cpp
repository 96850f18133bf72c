/*
 * Carries small typed commands between the clients of one conference through the engine's custom
 * messages. On the way out the Send functions lay their values out as little-endian bytes, and
 * SendCustomMessage turns these into text characters and hands the engine one filled record. On
 * the way in HandleCustomMessage first has RefusalOf check type, sender, role and length, and only
 * then acts on the black list, the conference state, the camera or the frame. The byte layout
 * written by a Send function and the one read in HandleCustomMessage have to change together.
 */
#include "logic/message_custom.h"

#include <wx/event.h>
#include <wx/intl.h>

#include <cstring>
#include <limits>

#include "conference_engine/conference_controller.h"
#include "logic/ptz/ptz_control.h"
#include "logic/auto_accept.h"
#include "logic/black_list.h"
#include "logic/conf_command_helper.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/frame_model.h"
#include "logic/frame_presentation.h"
#include "logic/user_collection.h"
#include "logic/view_model.h"
#include "popups/log_engine.h"

namespace {

constexpr char kSource[] = "./ui_logic_layer/message_custom";
// What the engine's record can say of a payload's length.
constexpr int kMaxEncodedLength = std::numeric_limits<uint16_t>::max();
// Camera and video-window commands carry two 32-bit values.
constexpr uint16_t kTwoValuesLength = 8;

// Writes the lowest byte first, whatever the machine's byte order: 0x1234 in 2 bytes gives 0x34,
// 0x12. Bits above the requested number of bytes are dropped.
void AppendLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Inverse of AppendLittleEndian. The caller must have checked that count bytes are there, and
// count may be at most 4, since a shift by 32 or more is undefined for this type.
uint32_t ReadLittleEndian(const uint8_t* bytes, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    return value;
}

int32_t ReadInt32(const uint8_t* bytes) { return static_cast<int32_t>(ReadLittleEndian(bytes, 4)); }

// The local user's id as the engine has it; 0 without a conference.
int OwnId() {
    IConferenceController* controller = ConfUIModelMediator::Instance()->GetController();
    int32_t id = 0;
    if (controller == nullptr || controller->GetOwnId(&id) < 0) return 0;
    // Participant ids travel as 16-bit values, so the upper half of the engine's 32-bit answer is
    // cut off before it is compared with a sender's id.
    return id & 0xFFFF;
}

// Why a received command must not run, or null when it may. The roles are
// read afresh from the engine: a command acts on them at once.
const char* RefusalOf(int type, int sender, uint16_t length) {
    if (type < kCustomNoEffect || type > kCustomUserFlags) return "unknown command type";
    if (sender <= 0 || sender > 0xFFFF) return "no sender";
    const int own = OwnId();
    if (own == 0) return "no conference";
    if (sender == own) return "sent by the local user";
    UserCollection* users = UserCollection::Instance();
    users->EnsureLoaded();
    const std::shared_ptr<IUser> from = users->GetUserById(sender);
    // The id is compared as well, so that an object with another id is not taken for the sender.
    if (!from->IsValid() || from->GetId() != sender) return "sender is not in the conference";
    switch (type) {
        case kCustomBlackList:
        case kCustomUserFlags:
            // Only the boss the list is handed to takes it.
            if (!users->GetSelf()->IsBoss()) return "the local user is not the boss";
            // One entry is a 2-byte id for the black list and a 4-byte word for the flags, so an
            // empty payload is refused here and cannot replace what the local user holds with
            // nothing.
            return length < (type == kCustomBlackList ? 2 : 4) ? "payload shorter than one entry"
                                                               : nullptr;
        case kCustomScreenShareRequest:
            return from->IsHost() ? nullptr : "sender is not the host";
        case kCustomCameraControl:
            if (!from->IsHost()) return "sender is not the host";
            return length < kTwoValuesLength ? "payload shorter than two values" : nullptr;
        case kCustomVideoWindow:
            if (!from->IsHost() && !from->IsPresenter() && !from->IsBoss())
                return "sender is neither host, presenter nor boss";
            return length < kTwoValuesLength ? "payload shorter than two values" : nullptr;
        default:
            return nullptr;
    }
}

void AskForScreenControl(int sender) {
    auto* frame =
        dynamic_cast<FrameModel*>(ConfUIModelMediator::Instance()->GetModel(kFrameModelId));
    FramePresentation* presentation = frame != nullptr ? frame->GetPresentation() : nullptr;
    if (presentation == nullptr) {
        HxLogWrite(kHxLogDetail, kSource, __LINE__,
                   "Drop Custom Command:[nCommandType=%d, nSender=%d, reason=%s]",
                   kCustomScreenShareRequest, sender, "no frame to ask");
        return;
    }
    // The same question as any request to control; AutoAccept may answer it.
    presentation->ShowInvitation(2, ScreenControlQuestion(ParticipantLabel(sender)), sender);
}

}  // namespace

// Each byte becomes two characters, low nibble first: 0xA7 gives '7' and then ':' (48 + 10).
// Characters are appended, so what out already holds stays.
bool EncodeCustomPayload(const uint8_t* data, int length, std::vector<char>& out) {
    if (data == nullptr || length <= 0) return false;
    out.reserve(out.size() + 2 * static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        out.push_back(static_cast<char>('0' + (data[i] & 15)));
        out.push_back(static_cast<char>('0' + (data[i] >> 4)));
    }
    return true;
}

bool DecodeCustomPayload(const char* text, int length, std::vector<uint8_t>& out) {
    if (text == nullptr || length <= 0) return false;
    out.reserve(out.size() + static_cast<size_t>(length) / 2);
    for (int i = 0; i + 1 < length; i += 2) {
        const int low = static_cast<unsigned char>(text[i]) - '0';
        // No '0' is subtracted here because the narrowing to a byte removes it: ':' is 0x3A,
        // shifted 0x3A0, joined with 7 it is 0x3A7, and the cast leaves 0xA7.
        const int high = static_cast<unsigned char>(text[i + 1]) << 4;
        out.push_back(static_cast<uint8_t>(low | high));
    }
    return true;
}

bool SendCustomMessage(int type, const uint16_t* receivers, uint16_t count, const void* data,
                       int length) {
    IConferenceCommand* command = ConfUIModelMediator::Instance()->GetCommand();
    if (command == nullptr || receivers == nullptr || count == 0) return false;
    // Every byte takes two characters and the record counts them in 16 bits, so 32767 bytes (65534
    // characters) still fit; one byte more would wrap the count to 0.
    if (length > kMaxEncodedLength / 2) {
        HxLogWrite(kHxLogDetail, kSource, __LINE__,
                   "Send Custom Command refused:[nCommand=%d, DataLen=%d]", type, length);
        return false;
    }
    std::vector<char> encoded;
    // An empty payload goes out as "01", which the receiver decodes to the single byte 0x10; a
    // command without values therefore arrives with length 1, not 0.
    if (!EncodeCustomPayload(static_cast<const uint8_t*>(data), length, encoded))
        encoded = {'0', '1'};

    CustomMessageOut record;
    std::memset(&record, 0, sizeof(record));
    record.kind = static_cast<uint16_t>(type + kCustomKindBase);
    record.sender = static_cast<uint16_t>(UserCollection::Instance()->GetSelf()->GetId());
    record.receiverCount = count;
    record.receivers = receivers;
    record.payloadLength = static_cast<uint16_t>(encoded.size());
    // The record only points at the encoded characters and at the receivers, so both have to stay
    // alive during the call below.
    record.payload = encoded.data();
    if (command->SendCustomMessage(&record) < 0) return false;
    HxLogWrite(kHxLogDetail, kSource, __LINE__,
               "Send Custom Command:[nCommand=%d, id=%d, DataLen=%d]", type, receivers[0],
               static_cast<int>(encoded.size()));
    return true;
}

bool CustomMessage::Send(int type, uint16_t receiver, const void* data, int length) {
    return SendCustomMessage(type, &receiver, 1, data, length);
}

bool SendBlackList(uint16_t receiver) {
    std::vector<uint16_t> ids;
    if (BlackList::Instance()->GetIds(ids) == 0) return false;
    std::vector<uint8_t> payload;
    for (uint16_t id : ids) AppendLittleEndian(payload, id, 2);
    return CustomMessage::Send(kCustomBlackList, receiver, payload.data(),
                               static_cast<int>(payload.size()));
}

bool SendUserFlags(uint16_t receiver) {
    std::vector<uint32_t> words;
    ConfStateHolder::Instance()->ExportUserFlags(words);
    std::vector<uint8_t> payload;
    for (uint32_t word : words) AppendLittleEndian(payload, word, 4);
    return CustomMessage::Send(kCustomUserFlags, receiver, payload.data(),
                               static_cast<int>(payload.size()));
}

bool SendCustomCommand(uint16_t receiver, int action, int selector) {
    std::vector<uint8_t> payload;
    // The action has to come first and the selector second: HandleCustomMessage reads them at
    // offsets 0 and 4.
    AppendLittleEndian(payload, static_cast<uint32_t>(action), 4);
    AppendLittleEndian(payload, static_cast<uint32_t>(selector), 4);
    return CustomMessage::Send(kCustomCameraControl, receiver, payload.data(),
                               static_cast<int>(payload.size()));
}

void InstallCustomCommandSender() {
    // The range is checked before the cast; an id such as 65537 would otherwise be cut to 1 and
    // the command would go to another participant.
    ConfCommandHelper::SetCustomSender([](int receiver, int action, int selector) {
        return receiver > 0 && receiver <= 0xFFFF &&
               SendCustomCommand(static_cast<uint16_t>(receiver), action, selector);
    });
}

void HandleCustomMessage(int type, int sender, const uint8_t* data, uint16_t length,
                         wxEvtHandler* sink) {
    HxLogWrite(kHxLogDetail, kSource, __LINE__,
               "Recv Custom Command:[nCommandType=%d, nSender=%d, DataLen=%d]", type, sender,
               length);
    // With the length forced to 0, the length checks in RefusalOf also cover a null pointer for
    // the commands that read a payload.
    if (data == nullptr) length = 0;
    if (const char* refusal = RefusalOf(type, sender, length)) {
        HxLogWrite(kHxLogDetail, kSource, __LINE__,
                   "Drop Custom Command:[nCommandType=%d, nSender=%d, reason=%s]", type, sender,
                   refusal);
        return;
    }
    switch (type) {
        case kCustomNoEffect:
            BlackList::Instance();
            break;
        case kCustomBlackList: {
            std::vector<uint16_t> ids;
            // An odd last byte is ignored: 5 bytes give two ids.
            for (int i = 0; i + 1 < length; i += 2)
                ids.push_back(static_cast<uint16_t>(ReadLittleEndian(data + i, 2)));
            BlackList::Instance()->SetIds(ids.data(), static_cast<int>(ids.size()));
            break;
        }
        case kCustomScreenShareRequest:
            AskForScreenControl(sender);
            break;
        case kCustomCameraControl: {
            // The camera's record of its running move is kept across commands,
            // so that the next move stops this one first.
            const int camera = ReadInt32(data + 4);
            PtzControlCamera(PtzCameraMoves(camera), ReadInt32(data), camera);
            break;
        }
        case kCustomVideoWindow: {
            if (sink == nullptr) break;
            wxCommandEvent event(wxEVT_MENU, kVideoWindowMenuCommand);
            event.SetInt(ReadInt32(data + 4));
            // Packs the user id into the upper 16 bits and 1 into the lower ones: id 5 gives
            // 0x50001.
            event.SetExtraLong(static_cast<long>((ReadLittleEndian(data, 4) << 16) | 1u));
            // Posted, not processed: the event is copied into the sink's queue and its handler
            // runs from the event loop after this function has returned.
            wxPostEvent(sink, event);
            break;
        }
        case kCustomUserFlags: {
            std::vector<uint32_t> words;
            for (int i = 0; i + 3 < length; i += 4) words.push_back(ReadLittleEndian(data + i, 4));
            ConfStateHolder::Instance()->ImportUserFlags(words.data(),
                                                         static_cast<int>(words.size()));
            break;
        }
        default:
            break;
    }
}

wxString ScreenControlQuestion(const wxString& name) {
    return name + _(" is asking to control your computer screen, approve?");
}
