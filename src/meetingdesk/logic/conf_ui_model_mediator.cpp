#include "logic/conf_ui_model_mediator.h"

#include <cstdlib>
#include <mutex>

#include "logic/core/conf_config.h"
#include "logic/core/conferece_notification_receiver.h"
#include "logic/core/message_args.h"
#include "logic/conf_state_holder.h"
#include "logic/record_repairer.h"
#include "logic/message_custom.h"
#include "logic/message_visitor_imp.h"
#include "logic/user_collection.h"
#include "logic/view_model.h"

namespace {

struct MediatorSlot {
    std::mutex mutex;
    ConfUIModelMediator* pMediator = nullptr;
};

MediatorSlot& Slot() {
    static MediatorSlot slot;
    return slot;
}

// Layout number, layout command id; 12 and 13 are crossed on purpose.
constexpr int kLayoutTable[][2] = {
    {1, 10300},  {2, 10301},  {3, 10302},  {4, 10303},  {5, 10304},
    {6, 10305},  {7, 10306},  {8, 10307},  {9, 10308},  {10, 10309},
    {11, 10310}, {12, 10312}, {13, 10311}, {14, 10313}, {15, 10709},
};

struct ColorSpace {
    const wchar_t* name;
    int code;
};
constexpr ColorSpace kColorSpaces[] = {
    {L"YUY2", 3}, {L"UYVY", 5},  {L"RGB24", 6}, {L"MJPG", 12}, {L"I420", 1},  {L"YV12", 2},
    {L"YVYU", 4}, {L"RGB32", 7}, {L"RGB16", 8}, {L"I422", 10}, {L"I444", 11}, {L"CROP", 13},
};

constexpr const char* kTremlux = "tremlux";

}  // namespace

ConfUIModelMediator* ConfUIModelMediator::Instance() {
    MediatorSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (slot.pMediator == nullptr) {
        slot.pMediator = new ConfUIModelMediator();
        static const bool registered = (std::atexit(&ConfUIModelMediator::Release), true);
        (void)registered;
    }
    return slot.pMediator;
}

void ConfUIModelMediator::Release() {
    MediatorSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    delete slot.pMediator;
    slot.pMediator = nullptr;
}

ConfUIModelMediator::ConfUIModelMediator() {
    if (m_pVisitors == nullptr) m_pVisitors = BuildMessageVisitorChain(this);
    // Camera commands of the command helper travel as custom messages.
    InstallCustomCommandSender();
    for (const auto& pair : kLayoutTable) m_layouts[pair[0]] = pair[1];
    for (const auto& pair : kLayoutTable) m_layouts[pair[1]] = pair[0];
}

ConfUIModelMediator::~ConfUIModelMediator() {
    // At exit nobody leaves the conference: the engine only goes.
    ReleaseController();
    delete m_pReceiver;
    m_pReceiver = nullptr;
    m_models.clear();
    delete m_pVisitors;
    m_pVisitors = nullptr;
    m_pCommand = nullptr;
    m_pMedia = nullptr;
    m_pFourth = nullptr;
    m_pRecorder = nullptr;
    m_pEventSink = nullptr;
    m_nProbeHandle = 0;
    m_layouts.clear();
}

void ConfUIModelMediator::Dispatch(IMessageArgs* record) {
    if (record != nullptr) record->Accept(m_pVisitors);
}

void ConfUIModelMediator::RegisterModel(int id, IViewModel* model) {
    if (model == nullptr) return;
    m_models[id] = model;
}

void ConfUIModelMediator::UnregisterModel(int id, IViewModel* model) {
    const auto found = m_models.find(id);
    if (found != m_models.end() && found->second == model) m_models.erase(found);
}

IViewModel* ConfUIModelMediator::GetModel(int id) const {
    const auto found = m_models.find(id);
    return found == m_models.end() ? nullptr : found->second;
}

void ConfUIModelMediator::ForwardToModel(int id, ICmdArgs* args) {
    if (IViewModel* model = GetModel(id)) model->DoCooperation(args);
}

int ConfUIModelMediator::MapLayout(int key) const {
    const auto found = m_layouts.find(key);
    return found == m_layouts.end() ? 0 : found->second;
}

int ConfUIModelMediator::ColorSpaceCode(const wxString& name) {
    for (const ColorSpace& space : kColorSpaces)
        if (name == space.name) return space.code;
    return 0;
}

void ConfUIModelMediator::ReleaseController() {
    // The recording repair drives the recorder and reports through the
    // receiver: it ends before either goes.
    RecordRepairer::StopAll();
    if (m_pController == nullptr) return;
    // The collection must not keep a controller that is gone.
    UserCollection::ForgetController(m_pController);
    ReleaseConferenceController(m_pController);
    m_pController = nullptr;
}

bool ConfUIModelMediator::StartController(wxEvtHandler* sink) {
    m_pEventSink = sink;
    // A controller left from an earlier start goes without leaving; its
    // interfaces go with it.
    ReleaseController();
    m_pCommand = nullptr;
    m_pMedia = nullptr;
    m_pFourth = nullptr;
    m_pRecorder = nullptr;
    delete m_pReceiver;
    m_pReceiver = nullptr;
    m_pReceiver = new NotificationReceiverImp(sink);
    m_pController = CreateConferenceController();
    if (m_pController == nullptr) return false;

    meetingdesk::ConfigHolder* config = meetingdesk::ConfigHolder::Instance();
    const meetingdesk::CGeneralConfig& general = config->GetGeneral();
    const meetingdesk::CSessionConfig& session = config->GetSession();
    m_pController->SetRenderType(general.GetRenderType());
    m_pController->SetIgnoreAspectRatio(general.GetKeepRatio() ? 0 : 1);
    const int32_t result =
        m_pController->Start(m_pReceiver, &m_pMedia, &m_pCommand, &m_pFourth, &m_pRecorder, 0);

    if (result >= 0 && GetModel(kMiscPanelModelId) != nullptr) {
        if (m_pMedia != nullptr) {
            const int code = ColorSpaceCode(general.GetVideo1ColorSpace());
            if (code != 0) m_pMedia->SetCaptureColorSpace(1, code);
            m_pMedia->ProbeHardwareEncoder(&m_nProbeHandle, 0);
            if (m_nProbeHandle != 0) {
                const int32_t caps = m_pMedia->GetHardwareEncoderCaps(m_nProbeHandle);
                m_pMedia->ApplyHardwareEncoderCaps(caps);
                ConfStateHolder::Instance()->SetHwEncodeCaps(
                    m_pMedia->GetHardwareEncoderCaps(m_nProbeHandle));
            }
            m_pMedia->SetHDMode(session.GetHDMode());
        }
        const bool encode = general.GetHardwareEncode();
        const bool decode = general.GetHardwareDecode() && session.GetModuleType() != kTremlux;
        const int width = general.GetHardwareEncodeWidth();
        const int height = general.GetHardwareEncodeHeight();
        if (encode) {
            m_pController->EnableHardwareEncode(0, width, height);
            m_pController->DisableHardwareEncode(1);
            m_pController->EnableHardwareEncode(2, width, height);
        } else {
            for (int channel = 0; channel < 3; ++channel)
                m_pController->DisableHardwareEncode(channel);
        }
        // Decoding takes the encoder's size.
        if (decode) {
            m_pController->EnableHardwareDecode(0, width, height);
            m_pController->EnableHardwareDecode(2, width, height);
            m_pController->DisableHardwareDecode(1);
        } else {
            for (int channel = 0; channel < 3; ++channel)
                m_pController->DisableHardwareDecode(channel);
        }
        UserCollection::Instance()->SetController(m_pController);
        m_pController->SetEncryptAV(session.GetEncryptAV() != 0 ? 1 : 0);
    }
    if (m_nProbeHandle != 0) {
        if (m_pMedia != nullptr) m_pMedia->ReleaseHardwareEncoder(m_nProbeHandle);
        m_nProbeHandle = 0;
    }
    return result >= 0;
}

void ConfUIModelMediator::StopController() {
    RecordRepairer::StopAll();
    UserCollection::Instance()->SetController(nullptr);
    if (m_pMedia != nullptr && m_nProbeHandle != 0) {
        m_pMedia->ReleaseHardwareEncoder(m_nProbeHandle);
        m_nProbeHandle = 0;
    }
    if (m_pController != nullptr) {
        m_pController->Leave();
        ReleaseController();
    }
    delete m_pReceiver;
    m_pReceiver = nullptr;
    m_pCommand = nullptr;
    m_pMedia = nullptr;
    m_pFourth = nullptr;
    m_pRecorder = nullptr;
}
