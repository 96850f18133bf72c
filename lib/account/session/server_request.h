#pragma once
// The request form that every server operation of the suite uses: a GET of
// "default.asp" with the operation in "functionid" and its arguments as further
// query keys, answered by a small UTF-8 XML document whose root is "VelMsg".
//
// Replies come from the network, so they are read defensively: a size limit,
// no document type declarations (so no entities and no external resources),
// a nesting limit, and strict UTF-8.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class wxXmlDocument;
class wxXmlNode;

// The page every operation goes to, under the server address.
inline constexpr char kServerRequestPath[] = "/morvanex-idm/v7/ci/default.asp";
inline constexpr char kServerReplyRoot[] = "VelMsg";

// Replies larger than this are not parsed at all.
inline constexpr std::size_t kMaxServerReplyBytes = 4 * 1024 * 1024;
// Deeper element nesting than this is refused before parsing.
inline constexpr int kMaxServerReplyDepth = 64;

// One query argument of an operation, in the order the operation defines.
struct ServerRequestArgument {
    std::string strKey;    // a fixed word, inserted as it stands
    std::string strValue;  // UTF-8
    bool bEncode = true;   // values from users or settings are always encoded
};

// True for "host" or "host:port": a host name (letters, digits, "-", "_", "."), an
// IPv4 address or a bracketed IPv6 address, and a port from 1 to 65535. A stored
// server address may be nothing else, since it is pasted into the URL unescaped.
[[nodiscard]] bool IsServerAddressValid(const std::string& server);

// scheme + server + path + "?functionid=" + operation + "&key=value"...
std::string BuildServerRequestUrl(const std::string& scheme, const std::string& server,
                                  const std::string& operation,
                                  const std::vector<ServerRequestArgument>& arguments);

// The scheme of the account library's requests for a protocol type:
// "https://" for 1 and 3, "http://" for anything else.
const char* SchemeForProtocolType(int protocolType);

// What one reply may hold, looked at before the XML parser sees it. The
// toolkit's parser costs time that grows with the square of a single token's
// size (it reads in small pieces and reads an unfinished token again from its
// start with each), and of an element's attribute count (each is appended at
// the end of a list), so each is bounded here, in one pass over the text.
struct ReplyLimits {
    std::size_t nMaxBytes = kMaxServerReplyBytes;
    // An element or attribute name: the envelope's longest is a dozen bytes.
    std::size_t nMaxNameBytes = 256;
    // One attribute value; one run of text or CDATA between two tags; one
    // comment or processing instruction.
    std::size_t nMaxValueBytes = kMaxServerReplyBytes;
    std::size_t nMaxTextBytes = kMaxServerReplyBytes;
    std::size_t nMaxOtherBytes = kMaxServerReplyBytes;
    // Attributes of one element: the envelope's replies carry their fields
    // as elements, a few attributes at most.
    std::size_t nMaxAttributes = 256;
    // Elements, comments and processing instructions of the whole document.
    std::size_t nMaxNodes = kMaxServerReplyBytes;
    int nMaxDepth = kMaxServerReplyDepth;
};

// Reads a reply text into an XML document with the limits above. On failure
// the diagnostic text says why ("Failed to load xml, response xml is:\r" and
// the received text, cut short when it is long). No root name check. A
// document that is larger by design (the update manifest) gives its own limit,
// or limits of its own.
[[nodiscard]] std::unique_ptr<wxXmlDocument> LoadReplyDocument(
    const std::string& text, std::string& diagnostic, std::size_t maxBytes = kMaxServerReplyBytes);
[[nodiscard]] std::unique_ptr<wxXmlDocument> LoadReplyDocument(const std::string& text,
                                                               std::string& diagnostic,
                                                               const ReplyLimits& limits);

// A parsed "VelMsg" reply.
class CServerReply {
public:
    CServerReply();
    ~CServerReply();
    CServerReply(const CServerReply&) = delete;
    CServerReply& operator=(const CServerReply&) = delete;

    // False when the reply is unusable: it does not parse, or its root is not
    // "VelMsg" (letter case matters). GetDiagnostic then says why.
    [[nodiscard]] bool Parse(const std::string& text);

    const std::string& GetDiagnostic() const { return m_strDiagnostic; }
    const wxXmlNode* GetRoot() const;

    // The RetCode child of the root: its text, or empty when it is missing.
    std::string GetRetCode() const;
    // RetCode "1" exactly; every other text, an empty one too, is a failure.
    bool IsSuccess() const { return GetRetCode() == "1"; }

private:
    std::unique_ptr<wxXmlDocument> m_pDocument;
    std::string m_strDiagnostic;
};

// Reading helpers shared by the reply readers.
namespace server_reply {

// An element's name as UTF-8.
std::string NameOf(const wxXmlNode* node);
// True when the node is an element named exactly `name`.
bool IsElement(const wxXmlNode* node, const char* name);
// The first child element named exactly `name`, or null.
const wxXmlNode* FindChild(const wxXmlNode* parent, const char* name);
// The element's first text or CDATA child, as UTF-8; empty when there is none.
std::string TextOf(const wxXmlNode* node);
// An attribute's value as UTF-8, or `fallback` when it is missing.
std::string AttributeOf(const wxXmlNode* node, const char* name,
                        const std::string& fallback = std::string());
// A whole decimal number (an optional sign, then digits only, fitting in 32
// bits); anything else leaves `value` unchanged and gives false.
[[nodiscard]] bool ParseDecimal(const std::string& text, int& value);
// The text of the first child element named `name`; false, `text` unchanged, when
// there is none.
bool ChildText(const wxXmlNode* parent, const char* name, std::string& text);
// The same child as a whole decimal number (ParseDecimal); false when it is missing or
// no number.
bool ChildNumber(const wxXmlNode* parent, const char* name, int& value);

}  // namespace server_reply
