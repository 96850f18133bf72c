/*
 * Carries publishing values between the form the program works with and the form that files and
 * servers expect. Encryption first brings the text into the user's ANSI code page and then
 * enciphers the bytes; decryption takes the same two steps backwards. The rest maps security types
 * to their words and back and boils two kinds of server reply down to a number or an ID. Nothing
 * here keeps state between calls.
 */
#include "publishing/publish_text.h"

#include <wx/xml/xml.h>

#include <memory>
#include <optional>

#include "account/secret/text_cipher.h"
#include "account/session/server_request.h"
#include "net/http/http_curl.h"
#include "platform/core/ansi_code_page.h"
#include "platform/core/user_language.h"

namespace player {

namespace {

unsigned UserCodePage() {
    return v7::platform::AnsiCodePageOfLanguage(v7::platform::UserDefaultLanguageId());
}

// Tries the user's code page, then the western one, and at last returns the UTF-8 bytes unchanged,
// so the caller always gets a result.
std::string EncodeInUserCodePage(const std::string& utf8) {
    if (auto bytes = v7::platform::EncodeAnsi(utf8, UserCodePage())) return *bytes;
    if (auto bytes = v7::platform::EncodeAnsi(utf8, v7::platform::kCodePageWestern)) return *bytes;
    return utf8;
}

// Tries the code pages in the same order as the encoder; a different order here would break the
// round trip of enciphered text.
std::string DecodeFromUserCodePage(const std::string& bytes) {
    if (auto text = v7::platform::DecodeAnsi(bytes, UserCodePage())) return *text;
    if (auto text = v7::platform::DecodeAnsi(bytes, v7::platform::kCodePageWestern)) return *text;
    return bytes;
}

}  // namespace

std::string UrlEncode(const std::string& bytes) { return HttpCurl::UrlEncode(bytes); }

std::string ToAnsiString(const wxString& text) {
    return EncodeInUserCodePage(std::string(text.utf8_str()));
}

wxString EncryptText(const wxString& plain) {
    CTextCipher cipher;
    return wxString::FromUTF8(cipher.Encrypt(ToAnsiString(plain)));
}

wxString DecryptText(const wxString& letters) {
    CTextCipher cipher;
    return wxString::FromUTF8(
        DecodeFromUserCodePage(cipher.Decrypt(std::string(letters.utf8_str()))));
}

wxString SecurityTypeName(int type) {
    switch (type) {
        case 1:
            return "accesscode";
        case 2:
            return "group";
        case 3:
            return "courseuseronly";
        case 4:
            return "rmsauth";
        default:
            return "none";
    }
}

int SecurityTypeFromName(const wxString& name) {
    if (name == "accesscode") return 1;
    if (name == "group") return 2;
    if (name == "courseuseronly") return 3;
    return 0;
}

int ContentCheckResultFromReply(const std::string& reply) {
    // Also the answer for a reply that cannot be read, so a garbled reply is not taken for new
    // content.
    constexpr int kExists = 4;
    std::string diagnostic;
    const std::unique_ptr<wxXmlDocument> document = LoadReplyDocument(reply, diagnostic);
    if (!document || !document->GetRoot() ||
        !server_reply::IsElement(document->GetRoot(), kServerReplyRoot))
        return kExists;
    const wxXmlNode* retCode = server_reply::FindChild(document->GetRoot(), "RetCode");
    int code = 0;
    if (!retCode || !server_reply::ParseDecimal(server_reply::TextOf(retCode), code))
        return kExists;
    switch (code) {
        case 2:
            return 0;
        case 3:
            return 7;
        case 4:
            return 8;
        case 0:
            return 9;
        default:
            return kExists;
    }
}

bool ParseAuthorIdReply(const wxString& reply, wxString& authorId) {
    if (reply.length() < 3 || reply[0] != '1') return false;
    // Skips the "1" and whichever character follows it: "1,abc" gives "abc". The output is
    // assigned only on success, so a failed call leaves the caller's value alone.
    const wxString id = reply.Mid(2);
    if (id.empty()) return false;
    authorId = id;
    return true;
}

}  // namespace player
