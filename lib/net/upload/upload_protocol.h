#pragma once
// The wire forms of the resumable upload protocol: the service addresses, the
// ten header lines of negotiation and data requests, the status words that
// begin every reply, the progress query and its reply, and the cancel query.
// Pure text logic; the uploader (http_upload.h) decides when each is used.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The path of the upload service when the caller names no other.
inline constexpr const char kDefaultUploadPath[] = "/opr/conf/upload.asp";
// Command of the first request for a file, and prefix of every data command.
inline constexpr const char kCommandFileInfo[] = "GET_FILE_INFO@@@";
inline constexpr const char kCommandContinue[] = "CONTINUE_UPLOAD@";
// Length of the status word at the start of every reply.
inline constexpr std::size_t kStatusWordLength = 16;

// What a reply's status word tells the client. Codes of "OPR_FILE_FAILED@" with
// a number n >= 0 are 1000 + n.
enum ReplyCode : int {
    ReplyFinished = 0,                // "FINISH_UPLOAD_OK": argument is the stored file's path
    ReplyContinue = 1,                // "CONTINUE_UPLOAD@": argument is the start offset
    ReplyUnitDigest1M = 2,            // "GET_UNIT_1M_MD5@": argument is a unit number
    ReplyUnitDigest64K = 3,           // "GET_UNIT_64K_MD5": argument is a unit number
    ReplyFileInfo = 4,                // "GET_FILE_INFO@@@"
    ReplyStartAddressError = -1,      // "START_ADDRESS_E@"
    ReplyUnrecognised = -3,           // anything else, or shorter than a status word
    ReplyDatabaseFailed = -4,         // "DATEBASE_FAILED@"
    ReplyFileOperationNegative = -5,  // "OPR_FILE_FAILED@" with a negative number
    ReplyFileOperationBase = 1000,
};

// The scheme, host and the three service addresses derived from a server URL.
struct UploadAddresses {
    std::string strScheme = "http://";  // "http://" or "https://"
    bool bHttps = false;
    std::string strHost;
    std::string strUploadUrl;
    std::string strProgressUrl;
    std::string strCancelUrl;
};

// Strips blanks around the URL, lower-cases it and takes the scheme off:
// "http://", then "https://" (which sets `https`); neither means "http://".
// Returns what remains after the scheme.
std::string SplitUploadScheme(const std::string& url, std::string& scheme, bool& https);

// The host part of what SplitUploadScheme left: cut before the first "/"
// unless that "/" is the first character.
std::string HostOfUploadServer(const std::string& rest);

// Scheme, host and addresses for a server URL and the upload path. The server
// URL's own path is dropped.
UploadAddresses DeriveUploadAddresses(const std::string& serverUrl, const std::string& path);

// Fills the upload, progress and cancel addresses from scheme, host and path.
void BuildUploadAddresses(UploadAddresses& addresses, const std::string& path);

// The kinds of header line, numbered as the protocol numbers them.
enum class UploadHeaderKind : int {
    Command = 1,
    Digest = 2,
    User = 3,
    FileName = 4,
    FileLength = 5,
    SaveType = 6,
    Source = 7,
    Uuid = 8,
    TocMode = 9,
    Version = 10,
};

// Header name (ending in a colon) immediately followed by the value.
std::string MakeUploadHeaderLine(UploadHeaderKind kind, const std::string& value);

// The values of the ten header lines of one request.
struct UploadHeaderValues {
    std::string strCommand;
    std::string strDigest;
    std::string strUser;
    std::string strFileName;  // already in its wire form (MakeFileNameValue)
    std::uint64_t nFileLength = 0;
    std::string strSaveType = "0";
    std::string strModule;
    std::string strUuid = "None";
    std::string strSource = "None";
    bool bTocMode = false;
};

// The ten header lines in the order the server expects them.
std::vector<std::string> BuildUploadHeaderLines(const UploadHeaderValues& values);

// True when a header value can be sent as it is: no CR, LF or other control
// character that could end the line or start another header.
bool IsSafeHeaderValue(std::string_view value);

// The name of a file in a path: after the last "\" and then after the last "/".
std::u16string FileNameOfPath(const std::u16string& path);

// The volume tag in front of hexadecimal file names: high 16 bits, "-", low 16
// bits, each in lower-case hexadecimal without leading zeros.
std::string FormatVolumeTag(std::uint32_t serial);

// The FILE_NAME value. Save type "0": the volume tag and the name's UTF-16 code
// units in upper-case hexadecimal without leading zeros, of which only the last
// 100 digits stay. Any other save type: the name in UTF-8, whole (up to a lone
// surrogate, which has no UTF-8 form).
std::string MakeFileNameValue(const std::string& saveType, const std::u16string& fileName,
                              const std::string& volumeTag);

// The command of a data request whose body starts at `offset`.
std::string MakeContinueCommand(std::uint64_t offset);

// The progress id of an upload: digest text, "-", file length.
std::string MakeProgressId(const std::string& digest, std::uint64_t fileLength);

// Progress query address for a progress id (encoded byte by byte).
std::string MakeProgressQueryUrl(const std::string& progressUrl, const std::string& progressId);

// Cancel query address; the user name and the module text are URL-encoded.
std::string MakeCancelQueryUrl(const std::string& cancelUrl, const std::string& user,
                               const std::string& module);

// Reads a reply's status word. Returns its ReplyCode and, for every code but
// ReplyUnrecognised, sets `argument` to the text after the status word.
int ParseUploadReply(const std::string& reply, std::string& argument);

// A number at the start of an argument: leading white space and a sign
// allowed, reading stops at the first other character, no digits read as 0.
// Values beyond the 64-bit range are held at its ends.
std::int64_t ReadReplyNumber(const std::string& argument);

// Reads a progress reply "1|received-total". False (and nothing written) when
// it is shorter than 6 characters, does not begin with "1|" or has no first
// number; a missing total reads as 0.
bool ParseProgressReply(const std::string& reply, std::uint64_t& received, std::uint64_t& total);

// The address of a stored file: scheme, host and the path that
// "FINISH_UPLOAD_OK" named. A path that does not begin with "/" could move the
// address to another host (an "@" or a ":" after the host), so it is refused.
bool MakeResultAddress(const std::string& scheme, const std::string& host, const std::string& path,
                       std::string& address);

// Applies a full upload URL (scheme, optional host, path) to the addresses:
// a text without "/" after the scheme gives false and changes nothing; a
// leading "/" keeps the host and its scheme. `path` receives the new upload path.
bool ApplyUploadUrl(const std::string& url, UploadAddresses& addresses, std::string& path);
