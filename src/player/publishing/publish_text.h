// The small conversions the publishing code shares: query values, the user's ANSI code
// page, the cipher of publishing values, the names of the security types, and the
// readers of the two replies that are no VelMsg records of their own.
#pragma once

#include <wx/string.h>

#include <string>

namespace player {

// A query value: ASCII letters and digits stay, a blank becomes "+", every other byte
// "%XX" with upper-case hex digits.
std::string UrlEncode(const std::string& bytes);

// The text in the code page of the user's language (1252 when the system has no
// converter for it); a character without a mapping becomes "#".
std::string ToAnsiString(const wxString& text);

// The cipher of publishing values (the access code in info.xml and general.ini) with
// the installation's cipher key (config/security.ini): two letters "a" to "p" per byte
// of the text in the user's code page. DecryptText(EncryptText(x)) gives x back for any
// text that code page holds.
wxString EncryptText(const wxString& plain);
wxString DecryptText(const wxString& letters);

// 1 "accesscode", 2 "group", 3 "courseuseronly", 4 "rmsauth", anything else "none".
wxString SecurityTypeName(int type);
// The reverse for "none", "accesscode", "group" and "courseuseronly" (exact case);
// any other word, "rmsauth" too, gives 0.
int SecurityTypeFromName(const wxString& name);

// The result of a check_content_exist reply (UTF-8 bytes): RetCode 2 → 0 (new content),
// 3 → 7 (renew the course ID), 4 → 8 (still being unzipped), 0 → 9 (parameter error);
// any other RetCode, none, or a reply that is no VelMsg document → 4 (the content
// exists). The reply is read with the envelope's limits (size, depth, no entities).
int ContentCheckResultFromReply(const std::string& reply);

// A get_author_id.asp reply (plain text): "1", one separator, then the author ID.
// True with the ID for such a reply with a non-empty ID; false for anything else.
bool ParseAuthorIdReply(const wxString& reply, wxString& authorId);

}  // namespace player
