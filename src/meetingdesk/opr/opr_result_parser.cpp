/*
 * Turns the servers' VelMsg replies into result buffers. The three request parsers share one walk:
 * Parse checks its own state and the buffer's class, loads the document, then hands the element
 * children of each Record with Index "0" to the subclass's ReadRecordChild in document order. That
 * order matters for opr_conf, where QMSStatus decides what happens to a QMS element after it. The
 * check_gateway reply takes a stricter path of its own, which stores nothing until the whole
 * document has passed. Both paths load through one process-wide lock.
 */
#include "opr/opr_result_parser.h"

#include <wx/xml/xml.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>

#include "account/session/server_request.h"
#include "platform/core/text_encoding.h"
#include "popups/log_engine.h"

namespace meetingdesk {

namespace {

// An error text carries at most this much of the reply.
constexpr std::size_t kMaxErrorReplyChars = 4096;

// The toolkit's own conversion asserts on a character it cannot encode, and a
// reply's text may hold any value a wide character can: what is no Unicode
// character (a surrogate, a value past U+10FFFF) becomes U+FFFD.
std::string Utf8(const wxString& text) {
    std::string out;
    out.reserve(text.length());
    for (const wxUniChar ch : text) {
        const auto code = static_cast<char32_t>(ch.GetValue());
        // Surrogates run from 0xD800 to 0xDFFF, so a lone 0xD83D is written as U+FFFD while 0xE000
        // passes unchanged.
        const bool character = code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        v7::platform::AppendUtf8(out, character ? code : char32_t{0xFFFD});
    }
    return out;
}

bool Named(const wxXmlNode* node, const char* name) { return server_reply::IsElement(node, name); }

// The limit counts characters, not bytes; a cut text ends in "..." and so is three characters
// longer than the limit.
wxString ReplyForError(const wxString& reply) {
    if (reply.length() <= kMaxErrorReplyChars) return reply;
    return reply.Left(kMaxErrorReplyChars) + wxT("...");
}

}  // namespace

std::unique_ptr<wxXmlDocument> LoadOprReply(const std::string& text, std::string& diagnostic) {
    // Being static in the function, the mutex is one for all callers. It covers the loading only:
    // each caller owns the document it gets and walks it without the lock.
    static std::mutex s_loadMutex;
    std::lock_guard<std::mutex> lock(s_loadMutex);
    return LoadReplyDocument(text, diagnostic);
}

wxString OprValueText(const wxXmlNode* element) {
    wxString text = wxString::FromUTF8(server_reply::TextOf(element));
    const wxString blanks = wxT(" \t\r\n");
    const size_t first = text.find_first_not_of(blanks);
    // A text of blanks alone ends here, so the search from the end below is sure to find a
    // character.
    if (first == wxString::npos) return wxString();
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// A caller cannot tell a real 0 from an absent or unreadable number.
int OprValueInt(const wxXmlNode* element) {
    int value = 0;
    if (!server_reply::ParseDecimal(Utf8(OprValueText(element)), value)) return 0;
    return value;
}

int LeadingDecimal(const std::string& text) {
    size_t i = 0;
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    // For " -12ab" start is 1 and digits is 2; the scan stops at 4 and "-12" is converted. A sign
    // with no digit after it leaves i equal to digits and gives 0.
    size_t start = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == digits) return 0;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    const long value = std::strtol(text.substr(start, i - start).c_str(), nullptr, 10);
    // Both tests are needed: 3000000000 raises ERANGE where long has 32 bits, but fits a 64-bit
    // long and is caught only by INT_MAX.
    if (errno == ERANGE || value > INT_MAX || value < INT_MIN) return 0;
    return static_cast<int>(value);
}

// Equality looks at the gateway and the address only, so the first record keeps its type and wait
// times and a later duplicate with other times is dropped.
void opr_conf_resultBuffer::AddAS(const _stream_info& stream) {
    for (const _stream_info& known : ASs) {
        if (known == stream) return;
    }
    if (ASs.size() >= kMaxStreamRecords) return;
    ASs.push_back(stream);
}

void CVelMsgResultParser::Parse(const wxString& reply, resultBuffer* buffer) {
    // A parser object reads one reply: after any run the state is no longer 0, and a second call
    // leaves buffer and error text untouched.
    if (GetState() != 0) return;
    // Failure is set in advance so that every early return and a caught exception leave state 2;
    // only the end of the walk changes it to 1.
    SetFailed();
    // This check is what makes the static_cast in each ReadRecordChild valid.
    if (buffer == nullptr || !Accepts(buffer)) {
        m_strError = wxT("XML doc parse error");
        return;
    }
    try {
        std::string diagnostic;
        const std::unique_ptr<wxXmlDocument> document = LoadOprReply(Utf8(reply), diagnostic);
        if (!document) {
            m_strError = wxString::Format(wxT("[%s] Failed to load xml, response xml is: %s"),
                                          m_szFunctionId, ReplyForError(reply));
            return;
        }
        const wxXmlNode* root = document->GetRoot();
        if (root->GetName() != wxT("VelMsg")) {
            m_strError = wxString::Format(wxT("[%s] XML root node name is error: [%s]"),
                                          m_szFunctionId, root->GetName());
            return;
        }
        for (const wxXmlNode* child = root->GetChildren(); child != nullptr;
             child = child->GetNext()) {
            if (Named(child, "RetCode")) {
                // A reply without RetCode still finishes and leaves the buffer's value as it was,
                // so RetCode 0 alone does not prove that the server sent one.
                buffer->RetCode = OprValueInt(child);
            } else if (Named(child, "Records")) {
                for (const wxXmlNode* record = child->GetChildren(); record != nullptr;
                     record = record->GetNext()) {
                    // The index is compared as text, so "00" does not match. Several records with
                    // Index "0" all write into the same buffer, the later values replacing the
                    // earlier.
                    if (!Named(record, "Record") ||
                        server_reply::AttributeOf(record, "Index", "-1") != "0")
                        continue;
                    for (const wxXmlNode* value = record->GetChildren(); value != nullptr;
                         value = value->GetNext()) {
                        if (value->GetType() == wxXML_ELEMENT_NODE) ReadRecordChild(value, buffer);
                    }
                }
            }
        }
        SetFinished();
    } catch (const std::exception&) {
        // Values read before the exception stay in the buffer; the state tells whether it is
        // complete.
        m_strError = wxT("XML doc parse error");
    }
}

bool COPRConfResultPaser::Accepts(const resultBuffer* buffer) const {
    return dynamic_cast<const opr_conf_resultBuffer*>(buffer) != nullptr;
}

// Elements of another name are ignored, which lets the ASs loop pass in every child node. Fields
// start at the record's defaults: without WaitTime the wait stays 15000, while a WaitTime that is
// no whole number gives 0.
void COPRConfResultPaser::ReadStreamElement(const wxXmlNode* element, opr_conf_resultBuffer* buffer,
                                            StreamKind kind) {
    const char* name =
        kind == StreamKind::QMS ? "QMS" : (kind == StreamKind::MainAS ? "MainAS" : "AS");
    if (!Named(element, name)) return;
    _stream_info stream;
    for (const wxXmlNode* child = element->GetChildren(); child != nullptr;
         child = child->GetNext()) {
        if (Named(child, "IP")) {
            stream.mStreamIP = OprValueText(child);
        } else if (Named(child, "GatewayIP")) {
            stream.mGatewayIP = OprValueText(child);
        } else if (Named(child, "AccessType")) {
            stream.mStreamType = OprValueText(child);
        } else if (Named(child, "WaitTime")) {
            stream.mWatiTime = OprValueInt(child);
        } else if (Named(child, "DelayTime")) {
            stream.mLocalWaitTime = OprValueInt(child);
        }
    }
    switch (kind) {
        case StreamKind::QMS:
            buffer->QMS = stream;
            // QMSStatus counts only if it was read before this element; otherwise the server is
            // kept in QMS but not listed in ASs.
            if (buffer->QMSStatus == 1) buffer->AddAS(stream);
            break;
        case StreamKind::MainAS:
            HxLogWrite(kHxLogAction, __FILE__, __LINE__,
                       "setMainStream[mStreamIP=%s mGatewayIP=%s mStreamType=%s]",
                       Utf8(stream.mStreamIP).c_str(), Utf8(stream.mGatewayIP).c_str(),
                       Utf8(stream.mStreamType).c_str());
            // The main server is only stored here; it enters ASs only if the reply lists it there
            // too.
            buffer->MainAS = stream;
            break;
        case StreamKind::AS:
            // A listed server needs both addresses, a condition the QMS entry above does not have.
            if (!stream.mStreamIP.empty() && !stream.mGatewayIP.empty()) buffer->AddAS(stream);
            break;
    }
}

void COPRConfResultPaser::ReadRecordChild(const wxXmlNode* child, resultBuffer* buffer) {
    auto* result = static_cast<opr_conf_resultBuffer*>(buffer);
    if (Named(child, "ModuleName")) {
        result->ModuleName = OprValueText(child);
    } else if (Named(child, "SessionStatus")) {
        result->SessionStatus = OprValueInt(child);
    } else if (Named(child, "QMSStatus")) {
        result->QMSStatus = OprValueInt(child);
    } else if (Named(child, "QMS")) {
        ReadStreamElement(child, result, StreamKind::QMS);
    } else if (Named(child, "MainAS")) {
        ReadStreamElement(child, result, StreamKind::MainAS);
    } else if (Named(child, "ASs")) {
        for (const wxXmlNode* as = child->GetChildren(); as != nullptr; as = as->GetNext()) {
            ReadStreamElement(as, result, StreamKind::AS);
        }
    }
}

bool CChooseMainASResultPaser::Accepts(const resultBuffer* buffer) const {
    return dynamic_cast<const choose_main_as_resultBuffer*>(buffer) != nullptr;
}

void CChooseMainASResultPaser::ReadRecordChild(const wxXmlNode* child, resultBuffer* buffer) {
    auto* result = static_cast<choose_main_as_resultBuffer*>(buffer);
    if (Named(child, "Prefix")) {
        result->Prefix = OprValueText(child);
    } else if (Named(child, "Gateway")) {
        result->Gateway = OprValueText(child);
    } else if (Named(child, "MainAS")) {
        // GatewayIP is taken only when it is the very first child node; with anything else in
        // front, the buffer's value stays as it was.
        const wxXmlNode* first = child->GetChildren();
        if (first != nullptr && Named(first, "GatewayIP")) result->GatewayIP = OprValueText(first);
    }
}

bool COPRConfImageResultPaser::Accepts(const resultBuffer* buffer) const {
    return dynamic_cast<const opr_conf_image_resultBuffer*>(buffer) != nullptr;
}

void COPRConfImageResultPaser::ReadRecordChild(const wxXmlNode* child, resultBuffer* buffer) {
    if (Named(child, "Status"))
        static_cast<opr_conf_image_resultBuffer*>(buffer)->Status = OprValueText(child);
}

bool CCheckGatewayResult::ParseText(const std::string& body) {
    if (body.empty()) return false;
    std::string diagnostic;
    const std::unique_ptr<wxXmlDocument> document = LoadOprReply(body, diagnostic);
    return document && ParseDocument(*document);
}

// Values are gathered in locals and stored together at the end, so a false return leaves the
// fields from before the call.
bool CCheckGatewayResult::ParseDocument(const wxXmlDocument& document) {
    const wxXmlNode* root = document.GetRoot();
    if (root == nullptr || !Named(root, "VelMsg")) return false;

    const wxXmlNode* retCode = server_reply::FindChild(root, "RetCode");
    if (retCode == nullptr) return false;
    std::string text = server_reply::TextOf(retCode);
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return false;
    int code = 0;
    if (!server_reply::ParseDecimal(text.substr(start), code)) return false;

    const wxXmlNode* desc = server_reply::FindChild(root, "Desc");
    // Desc has to be present, but its text is not checked.
    if (desc == nullptr) return false;

    const wxXmlNode* records = server_reply::FindChild(root, "Records");
    const wxXmlNode* record =
        records == nullptr ? nullptr : server_reply::FindChild(records, "Record");
    if (record == nullptr) return false;
    if (!record->HasAttribute(wxT("Index"))) return false;
    // The -1 makes an index that cannot be read fail the test for 0 below.
    int indexValue = -1;
    if (!server_reply::ParseDecimal(server_reply::AttributeOf(record, "Index"), indexValue))
        indexValue = -1;
    if (indexValue != 0) return false;

    const wxXmlNode* status = server_reply::FindChild(record, "Status");
    if (status == nullptr) return false;

    RetCode = code;
    Desc = wxString::FromUTF8(server_reply::TextOf(desc));
    // Status is read more leniently than RetCode: "1 ok" gives 1, and a text that starts with no
    // number gives 0 without failing the parse.
    Status = LeadingDecimal(server_reply::TextOf(status));
    return true;
}

}  // namespace meetingdesk
