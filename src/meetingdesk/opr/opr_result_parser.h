#pragma once
// The replies of the stream-server requests: UTF-8 "VelMsg" documents read
// into result buffers, one parser class per request, and the reader of the
// check_gateway reply.
//
// Replies come from the network: they are loaded with the envelope's limits
// (size, nesting, no document type declarations), and the stream list keeps
// at most kMaxStreamRecords servers.

#include <wx/string.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class wxXmlDocument;
class wxXmlNode;

namespace meetingdesk {

// Stream servers one opr_conf reply may list; later ones are dropped.
inline constexpr std::size_t kMaxStreamRecords = 256;
// The wait time a stream server is asked for when its record names none.
inline constexpr int kDefaultStreamWaitTime = 15000;

// One stream server.
struct _stream_info {
    wxString mStreamIP;                      // the stream server's address (IP)
    wxString mGatewayIP;                     // the gateway clients reach it through (GatewayIP)
    wxString mStreamType;                    // access type, "qms" or "as" (AccessType)
    int mWatiTime = kDefaultStreamWaitTime;  // ms, sent as waittime (WaitTime)
    int mLocalWaitTime = 0;                  // ms before this server is probed (DelayTime)

    // Same gateway and same address, letter case counting.
    bool operator==(const _stream_info& other) const {
        return mGatewayIP == other.mGatewayIP && mStreamIP == other.mStreamIP;
    }
    bool operator!=(const _stream_info& other) const { return !(*this == other); }
};

class resultBuffer {
public:
    virtual ~resultBuffer() = default;
    int GetRetCode() const { return RetCode; }

    int RetCode = 0;
};

class opr_conf_resultBuffer : public resultBuffer {
public:
    const wxString& GetModuleName() const { return ModuleName; }
    int GetSessionStatus() const { return SessionStatus; }
    int GetQMSStatus() const { return QMSStatus; }
    const _stream_info& GetQMS() const { return QMS; }
    const _stream_info& GetMainAS() const { return MainAS; }
    const std::vector<_stream_info>& GetASs() const { return ASs; }
    // Appends `stream` unless an equal record is listed already or the list is full.
    void AddAS(const _stream_info& stream);

    wxString ModuleName;
    int SessionStatus = 0;
    int QMSStatus = 0;
    _stream_info QMS;
    _stream_info MainAS;
    std::vector<_stream_info> ASs;
};

class choose_main_as_resultBuffer : public resultBuffer {
public:
    const wxString& GetPrefix() const { return Prefix; }
    const wxString& GetGatewayIP() const { return GatewayIP; }
    const wxString& GetGateway() const { return Gateway; }

    wxString Prefix;
    wxString GatewayIP;
    wxString Gateway;
};

class opr_conf_image_resultBuffer : public resultBuffer {
public:
    const wxString& GetStatus() const { return Status; }

    wxString Status;
};

// State: 0 ready, 2 reading (left there when reading failed), 1 read to the
// end, 3 a parser of no kind.
class BaseParser {
public:
    BaseParser() = default;
    virtual ~BaseParser() = default;
    virtual void Parse(const wxString& reply, resultBuffer* buffer) = 0;
    virtual wxString GetErrorText() const = 0;

    int GetState() const { return m_nState; }
    bool IsUninitialized() const { return m_nState == 3; }
    bool IsBusy() const { return m_nState != 0; }
    bool HasFailed() const { return m_nState == 2; }
    void SetFinished() { m_nState = 1; }
    void SetFailed() { m_nState = 2; }
    void SetState(int state) { m_nState = state; }

protected:
    explicit BaseParser(int state) : m_nState(state) {}

private:
    int m_nState = 3;
};

// What the three parsers share: the state steps, the buffer class check, the
// loading with its error texts and the walk over the root's children.
class CVelMsgResultParser : public BaseParser {
public:
    void Parse(const wxString& reply, resultBuffer* buffer) final;
    wxString GetErrorText() const override { return m_strError; }

protected:
    explicit CVelMsgResultParser(const char* functionId)
        : BaseParser(0), m_szFunctionId(functionId) {}
    // True when `buffer` is of the parser's own class.
    virtual bool Accepts(const resultBuffer* buffer) const = 0;
    // One child of a record whose Index is "0".
    virtual void ReadRecordChild(const wxXmlNode* child, resultBuffer* buffer) = 0;

private:
    const char* m_szFunctionId;
    wxString m_strError;
};

class COPRConfResultPaser : public CVelMsgResultParser {
public:
    COPRConfResultPaser() : CVelMsgResultParser("opr_conf") {}

    enum class StreamKind { QMS, MainAS, AS };
    static void ReadStreamElement(const wxXmlNode* element, opr_conf_resultBuffer* buffer,
                                  StreamKind kind);

protected:
    bool Accepts(const resultBuffer* buffer) const override;
    void ReadRecordChild(const wxXmlNode* child, resultBuffer* buffer) override;
};

class CChooseMainASResultPaser : public CVelMsgResultParser {
public:
    CChooseMainASResultPaser() : CVelMsgResultParser("choose_main_as") {}

protected:
    bool Accepts(const resultBuffer* buffer) const override;
    void ReadRecordChild(const wxXmlNode* child, resultBuffer* buffer) override;
};

class COPRConfImageResultPaser : public CVelMsgResultParser {
public:
    COPRConfImageResultPaser() : CVelMsgResultParser("opr_conf_image") {}

protected:
    bool Accepts(const resultBuffer* buffer) const override;
    void ReadRecordChild(const wxXmlNode* child, resultBuffer* buffer) override;
};

// The check_gateway reply.
class CCheckGatewayResult {
public:
    // The raw UTF-8 body; false for an empty or unloadable one.
    [[nodiscard]] bool ParseText(const std::string& body);
    // False unless the document holds every value (root, RetCode, Desc,
    // Records/Record with Index 0, Status).
    [[nodiscard]] bool ParseDocument(const wxXmlDocument& document);

    const wxString& GetDesc() const { return Desc; }
    int GetRetCode() const { return RetCode; }
    int GetStatus() const { return Status; }

    wxString Desc;
    int RetCode = 0;
    int Status = 0;
};

// LoadReplyDocument for replies read on several threads at once: one at a
// time. The toolkit's per-thread log switch that it uses builds its shared
// bookkeeping lazily, without a lock, when two threads first meet there.
std::unique_ptr<wxXmlDocument> LoadOprReply(const std::string& text, std::string& diagnostic);

// The element's first text or CDATA child without blanks, tabs and line ends
// at either end.
wxString OprValueText(const wxXmlNode* element);
// That text as a whole decimal number; 0 for anything else.
int OprValueInt(const wxXmlNode* element);
// The leading decimal number of a text (blanks before it and a sign allowed);
// 0 when it starts with none or does not fit.
int LeadingDecimal(const std::string& text);

}  // namespace meetingdesk
