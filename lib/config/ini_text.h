#pragma once
// The text of a settings file as the ini image is built from it, and back.
//
// Files come from other programs, editors and systems: with or without a
// byte-order mark, UTF-16 without a mark, UTF-8 with a stray Windows-1252
// byte, NUL bytes, a section written twice, lines the ini syntax cannot hold.
// Decoding keeps every line; what the ini parser must not see is hidden in a
// form that EncodeIniText turns back into the original bytes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ini_text {

// Stands for a NUL byte of the file inside the image (U+FDD0, a noncharacter).
inline constexpr char kNulStandIn[] = "\xef\xb7\x90";
// Starts a line kept verbatim but hidden from the parser: a comment to it.
inline constexpr char kHiddenLinePrefix[] = "#\xef\xb7\x91";

// The file's bytes as UTF-8 text with NUL bytes replaced by kNulStandIn.
// A byte-order mark selects UTF-8, UTF-16 or UTF-32 (either byte order); a
// UTF-16 text without a mark is told by its pattern of NUL bytes. Without a
// mark, valid UTF-8 stays as it is and only the bytes that are not valid UTF-8
// are read as Windows-1252. std::nullopt when the text cannot be decoded: a
// marked UTF-16 or UTF-32 text with a broken sequence, or bytes that hold so
// many NULs that they are no text of ours (UTF-32 without a mark, binary data).
std::optional<std::string> DecodeFileBytes(std::string_view bytes);

// The decoded text as lines the ini parser reads without complaint, each
// ended by "\n" (an empty line becomes one space, which the parser keeps):
// - a section written again is merged into its first appearance (its lines
//   follow the first one's), as other ini readers see such files;
// - of a key written more than once in a section only the last line stays:
//   it is the value every reader takes, and a rewrite of the section must
//   not leave an earlier line behind;
// - a line the parser would refuse to hold (a key with an empty name) is kept
//   as a hidden line.
std::string PrepareLines(std::string_view text);

// The image's text back as the file's bytes: lines ended by CR LF, hidden
// lines and NUL bytes as they were, the blank stand-ins empty again.
std::string EncodeIniText(std::string_view lines);

// The image's lines as the file's bytes, as EncodeIniText gives them but
// without a byte-order mark.
std::string EncodeIniLines(std::string_view lines);

// The file's bytes with the UTF-8 mark put in front where they would otherwise
// read back as something else (see EncodeIniText).
std::string MarkWhereNeeded(std::string bytes);

// One section of a settings text: the lines before the first group line (an
// empty name), or a group line and the lines up to the next one. The name is
// the group's path as the parser resolves it, in lower case.
struct Section {
    std::string name;
    std::string text;  // line ends included
};

// The sections of a text in their order, split at its group lines; a line
// starts after "\n", "\r" or "\r\n". The text is read as UTF-8, with Windows-1252
// for bytes that are not, as a file without a mark is.
std::vector<Section> SplitSections(std::string_view text);

// Whether the file's bytes are read as UTF-8 (a UTF-8 mark or none, and not
// told as UTF-16), so that a section of them can be written back as it is.
bool ReadsAsUtf8(std::string_view bytes);

// Turns NUL stand-ins in a value back into NUL bytes.
std::string RestoreNuls(std::string text);

// Turns NUL bytes of a value into stand-ins, as the file's NUL bytes are read:
// the value then keeps them on its line, where the parser's writer would end
// the line, and the next one with it, at the first NUL.
std::string HideNuls(std::string_view text);

}  // namespace ini_text
