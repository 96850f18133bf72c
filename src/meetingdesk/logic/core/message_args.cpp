#include "logic/core/message_args.h"

#include <wx/intl.h>

#include <cstring>

#include "logic/core/engine_text.h"

AbsMessageArgs::AbsMessageArgs(int id, int value) : m_nValue(value), m_nId(id) {}

AbsMessageArgs::AbsMessageArgs(int id, int value, const wxString& text)
    : m_nValue(value), m_strText(text), m_nId(id) {}

void AbsMessageArgs::Accept(IMessageArgsVisitor* visitor) {
    if (visitor != nullptr) visitor->Visit(this);
}

void ChannelConnectionMsgArg::Accept(IMessageArgsVisitor* visitor) {
    if (visitor != nullptr) visitor->Visit(this);
}

void EnterConferenceMsgArg::Accept(IMessageArgsVisitor* visitor) {
    if (visitor != nullptr) visitor->Visit(this);
}

void ParticipantStateChangedMsgArg::Accept(IMessageArgsVisitor* visitor) {
    if (visitor != nullptr) visitor->Visit(this);
}

void ParticipantStateChangedMsgArg::AddUserIds(uint16_t count, const uint16_t* ids) {
    if (count == 0 || ids == nullptr) return;
    m_userIds.insert(m_userIds.end(), ids, ids + count);
}

CustomMsgArgs::CustomMsgArgs(wxEvtHandler* sink, uint16_t firstWord, uint16_t kind, uint16_t sender,
                             const char* data, uint16_t length)
    : m_pSink(sink),
      m_wFirst(firstWord),
      m_wKind(kind),
      m_wSender(sender),
      // Without data there is nothing to copy, whatever length was claimed.
      m_wLength(data != nullptr ? length : 0),
      m_data(data != nullptr ? std::vector<char>(data, data + length) : std::vector<char>()) {}

void CustomMsgArgs::Accept(IMessageArgsVisitor* visitor) {
    if (visitor != nullptr) visitor->Visit(this);
}

ConnectionParaAdvisor::ConnectionParaAdvisor(int state, const ChannelConnectionPara* para,
                                             int channelType)
    : m_nState(state), m_nChannelType(channelType) {
    if (para != nullptr)
        std::memcpy(&m_para, para, sizeof(m_para));
    else
        std::memset(&m_para, 0, sizeof(m_para));
}

// A block holds 512 units; one without a terminator is read to its end.
wxString ConnectionParaAdvisor::GetServerText() const {
    return EngineTerminatedText(m_para.server, sizeof(m_para.server) / sizeof(m_para.server[0]));
}

wxString ConnectionParaAdvisor::GetThirdText() const {
    return EngineTerminatedText(m_para.text3, sizeof(m_para.text3) / sizeof(m_para.text3[0]));
}

wxString ConnectionParaAdvisor::GetProtocolName(unsigned kind) {
    switch (kind) {
        case 0:
        case 4:
            return wxT("UDP");
        case 1:
        case 5:
            return wxT("TCP");
        case 2:
        case 6:
            return wxT("HTTP");
        case 3:
        case 7:
            return wxT("HTTPS");
        case 8:
            return wxT("HTTP PROXY");
        case 9:
            return wxT("HTTPS PROXY");
        case 10:
            return wxT("COUNT");
        default:
            return wxString();
    }
}

wxString ConnectionParaAdvisor::GetChannelTypeName(int type) {
    switch (type) {
        case 0:
            return wxT("Unknown");
        case 1:
            return wxT("Control");
        case 2:
            return wxT("Audio");
        case 3:
            return wxT("Video");
        case 4:
            return wxT("Screen");
        default:
            return wxString();
    }
}

wxString VideoBpsMsgArg::GetRateText() const {
    return wxT(" [") + wxString::Format(wxT("%d"), static_cast<int>(m_dRate / 1024)) + wxT("k]");
}

AppShareVideoDataMsg::AppShareVideoDataMsg(const AppShareVideoFrame& frame)
    : AbsMessageArgs(kMsgAppShareVideoData, 0),
      m_pFrame(std::make_unique<AppShareVideoFrame>(frame)) {
    if (frame.picture != nullptr && frame.length > 0) {
        m_pPicture = std::make_unique<uint8_t[]>(frame.length);
        std::memcpy(m_pPicture.get(), frame.picture, frame.length);
    } else {
        m_pFrame->length = 0;
    }
    m_pFrame->picture = m_pPicture.get();
}

wxString GetEnterConferenceErrorText(int code) {
    switch (code) {
        case 2:
            return wxT("Software is out dated. Please upgrade the software from the server.");
        case 3:
            return wxT(
                "Software version is higher and not compatible. Please install the software from the server.");
        case 4:
            return wxT(" Fail to create session.");
        case 5:
            return wxT("Timeout.");
        case 6:
            return wxT("Session not found.");
        case 7:
            return wxT("Password error!");
        case 8:
            return wxT("Session has ended.");
        case 9:
            return wxT("Session has ended");
        case 10:
            return wxT("Session has not started. Please try again later");
        case 11:
            return wxT("Server timeout");
        case 12:
            return wxT("Server fails to create session");
        case 13:
            return wxT("SIP server fails to start");
        case 14:
            return wxT("Authorization failure.");
        case 15:
            return wxT("Invaid extension parameter!");
        case 16:
            return wxT("Cannot connect to server. Please contact your administrator .");
        case 17:
            return wxT("Authorization failure!");
        case 18:
            return wxT("Exceeded the maximum number of connections");
        case 19:
            return wxT("Server not found. Please contact your administrator");
        case 20:
        case 21:
            return wxT("Cannot connect to server. Please contact your administrator.");
        default:
            return wxString();
    }
}

wxString AppShareStatusMsg::GetStatusText(int status) {
    switch (status) {
        case 0:
            return _("Start application share failed.");
        case 1:
            return _("Starting application share...");
        case 2:
            return _("Initialization application share...");
        case 3:
            return _("Generating TOC...");
        case 4:
            return _("Open document has completed.");
        default:
            return _("An unknown error occurred");
    }
}
