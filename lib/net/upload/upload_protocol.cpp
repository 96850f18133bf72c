#include "net/upload/upload_protocol.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <optional>

#include "net/http/http_curl.h"
#include "platform/core/text_encoding.h"

namespace {

std::string ToLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string ToUpper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string TrimWhiteSpace(const std::string& text) {
    const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    auto begin = std::find_if_not(text.begin(), text.end(), isSpace);
    auto end =
        std::find_if_not(text.rbegin(), std::string::const_reverse_iterator(begin), isSpace).base();
    return std::string(begin, end);
}

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

const char* HeaderName(UploadHeaderKind kind) {
    switch (kind) {
        case UploadHeaderKind::Command:
            return "MORVANEX_UPLOAD:";
        case UploadHeaderKind::Digest:
            return "MORVANEX_MD5:";
        case UploadHeaderKind::User:
            return "MORVANEX_USER:";
        case UploadHeaderKind::FileName:
            return "MORVANEX_FILE_NAME:";
        case UploadHeaderKind::FileLength:
            return "MORVANEX_FILE_LEN:";
        case UploadHeaderKind::SaveType:
            return "MORVANEX_SAVE_TYPE:";
        case UploadHeaderKind::Source:
            return "MORVANEX_SOURCE:";
        case UploadHeaderKind::Uuid:
            return "MORVANEX_UUID:";
        case UploadHeaderKind::TocMode:
            return "MORVANEX_TOC_MODE:";
        case UploadHeaderKind::Version:
            return "MORVANEX_VERSION:";
    }
    return "";
}

// Reads unsigned decimal digits at `at`; std::nullopt when there are none.
std::optional<std::uint64_t> ReadDigits(const std::string& text, std::size_t& at) {
    const std::size_t start = at;
    std::uint64_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        const auto digit = static_cast<std::uint64_t>(text[at] - '0');
        value = value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10
                    ? std::numeric_limits<std::uint64_t>::max()
                    : value * 10 + digit;
        ++at;
    }
    if (at == start) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string SplitUploadScheme(const std::string& url, std::string& scheme, bool& https) {
    std::string rest = ToLower(TrimWhiteSpace(url));
    scheme = "http://";
    https = false;
    if (StartsWith(rest, "http://")) {
        rest.erase(0, 7);
    }
    if (StartsWith(rest, "https://")) {
        rest.erase(0, 8);
        scheme = "https://";
        https = true;
    }
    return rest;
}

std::string HostOfUploadServer(const std::string& rest) {
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos || slash == 0) {
        return rest;
    }
    return rest.substr(0, slash);
}

void BuildUploadAddresses(UploadAddresses& addresses, const std::string& path) {
    addresses.strUploadUrl = addresses.strScheme + addresses.strHost + path;
    const std::string lower = ToLower(addresses.strUploadUrl);
    addresses.strProgressUrl = ReplaceAll(lower, "upload.asp", "get_upload_progress.asp");
    addresses.strCancelUrl = ReplaceAll(lower, "upload.asp", "cancelupload.asp");
}

UploadAddresses DeriveUploadAddresses(const std::string& serverUrl, const std::string& path) {
    UploadAddresses addresses;
    const std::string rest = SplitUploadScheme(serverUrl, addresses.strScheme, addresses.bHttps);
    addresses.strHost = HostOfUploadServer(rest);
    BuildUploadAddresses(addresses, path);
    return addresses;
}

std::string MakeUploadHeaderLine(UploadHeaderKind kind, const std::string& value) {
    return std::string(HeaderName(kind)) + value;
}

std::vector<std::string> BuildUploadHeaderLines(const UploadHeaderValues& values) {
    // UUID goes before SOURCE: the server reads them in this order.
    return {
        MakeUploadHeaderLine(UploadHeaderKind::Command, values.strCommand),
        MakeUploadHeaderLine(UploadHeaderKind::Digest, values.strDigest),
        MakeUploadHeaderLine(UploadHeaderKind::User, values.strUser),
        MakeUploadHeaderLine(UploadHeaderKind::FileName, values.strFileName),
        MakeUploadHeaderLine(UploadHeaderKind::FileLength, std::to_string(values.nFileLength)),
        MakeUploadHeaderLine(UploadHeaderKind::SaveType, values.strSaveType + values.strModule),
        MakeUploadHeaderLine(UploadHeaderKind::Uuid, values.strUuid),
        MakeUploadHeaderLine(UploadHeaderKind::Source, values.strSource),
        MakeUploadHeaderLine(UploadHeaderKind::TocMode, values.bTocMode ? "1" : "0"),
        MakeUploadHeaderLine(UploadHeaderKind::Version, "7"),
    };
}

bool IsSafeHeaderValue(std::string_view value) {
    return std::none_of(value.begin(), value.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == 0x7F;
    });
}

std::u16string FileNameOfPath(const std::u16string& path) {
    std::u16string name = path;
    const std::size_t backslash = name.rfind(u'\\');
    if (backslash != std::u16string::npos) {
        name.erase(0, backslash + 1);
    }
    const std::size_t slash = name.rfind(u'/');
    if (slash != std::u16string::npos) {
        name.erase(0, slash + 1);
    }
    return name;
}

std::string FormatVolumeTag(std::uint32_t serial) {
    char text[16];
    std::snprintf(text, sizeof text, "%x-%x", static_cast<unsigned>(serial >> 16),
                  static_cast<unsigned>(serial & 0xFFFFu));
    return text;
}

std::string MakeFileNameValue(const std::string& saveType, const std::u16string& fileName,
                              const std::string& volumeTag) {
    if (saveType == "0") {
        std::string digits;
        char unit[8];
        for (const char16_t c : fileName) {
            std::snprintf(unit, sizeof unit, "%X", static_cast<unsigned>(c));
            digits += unit;
        }
        if (digits.size() > 100) {
            digits.erase(0, digits.size() - 100);
        }
        return volumeTag + digits;
    }
    // The whole name is converted: a buffer sized by the number of characters
    // would cut names whose characters take three or four bytes.
    std::size_t convertible = 0;
    while (convertible < fileName.size()) {
        const char16_t c = fileName[convertible];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (convertible + 1 >= fileName.size() || fileName[convertible + 1] < 0xDC00 ||
                fileName[convertible + 1] > 0xDFFF) {
                break;
            }
            convertible += 2;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            break;
        } else {
            ++convertible;
        }
    }
    return v7::platform::Utf16ToUtf8(std::u16string_view(fileName).substr(0, convertible))
        .value_or(std::string());
}

std::string MakeContinueCommand(std::uint64_t offset) {
    return kCommandContinue + std::to_string(offset);
}

std::string MakeProgressId(const std::string& digest, std::uint64_t fileLength) {
    return digest + "-" + std::to_string(fileLength);
}

std::string MakeProgressQueryUrl(const std::string& progressUrl, const std::string& progressId) {
    return progressUrl + "?id=" + HttpCurl::UrlEncode(progressId);
}

std::string MakeCancelQueryUrl(const std::string& cancelUrl, const std::string& user,
                               const std::string& module) {
    return cancelUrl + "?source=cancelforupload&author=" + HttpCurl::UrlEncode(user) +
           "&module=" + HttpCurl::UrlEncode(module);
}

std::int64_t ReadReplyNumber(const std::string& argument) {
    std::size_t at = 0;
    while (at < argument.size() && std::isspace(static_cast<unsigned char>(argument[at])) != 0) {
        ++at;
    }
    bool negative = false;
    if (at < argument.size() && (argument[at] == '+' || argument[at] == '-')) {
        negative = argument[at] == '-';
        ++at;
    }
    const std::optional<std::uint64_t> magnitude = ReadDigits(argument, at);
    if (!magnitude) {
        return 0;
    }
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        return *magnitude > kMax ? std::numeric_limits<std::int64_t>::min()
                                 : -static_cast<std::int64_t>(*magnitude);
    }
    return *magnitude > kMax ? std::numeric_limits<std::int64_t>::max()
                             : static_cast<std::int64_t>(*magnitude);
}

int ParseUploadReply(const std::string& reply, std::string& argument) {
    if (reply.size() < kStatusWordLength) {
        return ReplyUnrecognised;
    }
    struct Word {
        const char* text;
        int code;
    };
    // Compared in this order; the first equal word decides.
    static const Word kWords[] = {
        {"DATEBASE_FAILED@", ReplyDatabaseFailed},    {"OPR_FILE_FAILED@", ReplyFileOperationBase},
        {"START_ADDRESS_E@", ReplyStartAddressError}, {"FINISH_UPLOAD_OK", ReplyFinished},
        {"CONTINUE_UPLOAD@", ReplyContinue},          {"GET_UNIT_1M_MD5@", ReplyUnitDigest1M},
        {"GET_UNIT_64K_MD5", ReplyUnitDigest64K},     {"GET_FILE_INFO@@@", ReplyFileInfo},
    };
    const std::string word = ToUpper(reply.substr(0, kStatusWordLength));
    for (const Word& candidate : kWords) {
        if (word != candidate.text) {
            continue;
        }
        argument = reply.substr(kStatusWordLength);
        if (candidate.code != ReplyFileOperationBase) {
            return candidate.code;
        }
        const std::int64_t n = ReadReplyNumber(argument);
        if (n < 0) {
            return ReplyFileOperationNegative;
        }
        // The code must stay an int, and the uploader adds 8 to it.
        constexpr std::int64_t kLargest =
            std::numeric_limits<int>::max() - ReplyFileOperationBase - 8;
        return ReplyFileOperationBase + static_cast<int>(std::min(n, kLargest));
    }
    return ReplyUnrecognised;
}

bool ParseProgressReply(const std::string& reply, std::uint64_t& received, std::uint64_t& total) {
    if (reply.size() < 6 || !StartsWith(reply, "1|")) {
        return false;
    }
    std::size_t at = 2;
    const std::optional<std::uint64_t> first = ReadDigits(reply, at);
    if (!first) {
        return false;
    }
    std::uint64_t second = 0;
    if (at < reply.size() && reply[at] == '-') {
        ++at;
        second = ReadDigits(reply, at).value_or(0);
    }
    received = *first;
    total = second;
    return true;
}

bool MakeResultAddress(const std::string& scheme, const std::string& host, const std::string& path,
                       std::string& address) {
    if (!StartsWith(path, "/")) {
        return false;
    }
    address = scheme + host + path;
    return true;
}

bool ApplyUploadUrl(const std::string& url, UploadAddresses& addresses, std::string& path) {
    std::string scheme;
    bool https = false;
    const std::string rest = SplitUploadScheme(url, scheme, https);
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos) {
        return false;
    }
    // A bare path keeps the host and so also its scheme: an https server must
    // not fall back to plain http because only the path was given.
    if (slash != 0 || TrimWhiteSpace(url).compare(0, 1, "/") != 0) {
        addresses.strScheme = scheme;
        addresses.bHttps = https;
    }
    if (slash != 0) {
        addresses.strHost = rest.substr(0, slash);
    }
    path = rest.substr(slash);
    BuildUploadAddresses(addresses, path);
    return true;
}
