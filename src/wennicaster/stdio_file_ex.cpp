#include "stdio_file_ex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/ansi_code_page.h"
#include "platform/core/text_encoding.h"

namespace {

constexpr size_t kReadChunk = 64 * 1024;

// UTF-16 code units as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16UnitsToUtf8(std::u16string units) {
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            units[i] = u'\uFFFD';
        }
    }
    return v7::platform::Utf16ToUtf8(units).value_or(std::string());
}

// The line-end rule: a final CR LF goes as a pair, else a final CR or LF alone.
template <typename Text>
void DropLineEnd(Text& line) {
    const size_t n = line.size();
    if (n >= 2 && line[n - 2] == '\r' && line[n - 1] == '\n') {
        line.resize(n - 2);
    } else if (n >= 1 && (line[n - 1] == '\r' || line[n - 1] == '\n')) {
        line.resize(n - 1);
    }
}

}  // namespace

CStdioFileEx::CStdioFileEx(unsigned codePage) : m_nCodePage(codePage) {}

CStdioFileEx::~CStdioFileEx() { Close(); }

bool CStdioFileEx::IsFileUnicode(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char mark[2] = {0, 0};
    ssize_t got = 0;
    while (got < 2) {
        const ssize_t n = ::read(fd, mark + got, static_cast<size_t>(2 - got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += n;
    }
    ::close(fd);
    return got == 2 && mark[0] == 0xFF && mark[1] == 0xFE;
}

bool CStdioFileEx::Open(const std::string& fileName, std::uint32_t openFlags, int* error) {
    Close();
    m_bIsUnicodeText = IsFileUnicode(fileName);
    if (m_bIsUnicodeText) {
        openFlags = (openFlags & ~typeText) | typeBinary;
    }
    m_nFlags = openFlags;

    int access = O_RDONLY;
    if (openFlags & modeReadWrite)
        access = O_RDWR;
    else if (openFlags & modeWrite)
        access = O_WRONLY;
    int options = O_CLOEXEC;
    if (openFlags & modeCreate) {
        options |= O_CREAT;
        if (!(openFlags & modeNoTruncate)) options |= O_TRUNC;
    }
    m_fd = ::open(fileName.c_str(), access | options, 0666);
    if (m_fd < 0) {
        if (error != nullptr) *error = errno;
        return false;
    }
    return true;
}

void CStdioFileEx::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    DropReadBuffer();
}

void CStdioFileEx::DropReadBuffer() {
    m_strReadBuffer.clear();
    m_nReadAt = 0;
}

int CStdioFileEx::NextByte() {
    if (m_nReadAt == m_strReadBuffer.size()) {
        m_strReadBuffer.resize(kReadChunk);
        m_nReadAt = 0;
        ssize_t n;
        while ((n = ::read(m_fd, m_strReadBuffer.data(), kReadChunk)) < 0 && errno == EINTR) {
        }
        m_strReadBuffer.resize(n > 0 ? static_cast<size_t>(n) : 0);
        if (m_strReadBuffer.empty()) return -1;
    }
    return static_cast<unsigned char>(m_strReadBuffer[m_nReadAt++]);
}

bool CStdioFileEx::ReadString(std::string& line) {
    line.clear();
    if (m_fd < 0) return false;

    if (m_bIsUnicodeText) {
        if (GetPosition() == 0) {
            NextByte();  // the mark, tested at opening
            NextByte();
        }
        std::u16string units;
        bool any = false;
        for (;;) {
            const int low = NextByte();
            if (low < 0) break;
            const int high = NextByte();
            if (high < 0) break;  // half a code unit at the end is no character
            any = true;
            const auto unit = static_cast<char16_t>(low | (high << 8));
            units.push_back(unit);
            if (unit == u'\n') break;
        }
        if (!any) return false;
        DropLineEnd(units);
        line = Utf16UnitsToUtf8(std::move(units));
        return true;
    }

    std::string bytes;
    bool any = false;
    for (;;) {
        const int byte = NextByte();
        if (byte < 0) break;
        any = true;
        bytes.push_back(static_cast<char>(byte));
        if (byte == '\n') break;
    }
    if (!any) return false;
    // Text mode takes a CR LF as one line feed; the line-end rule then drops it.
    if (!(m_nFlags & typeBinary) && bytes.size() >= 2 && bytes[bytes.size() - 2] == '\r' &&
        bytes.back() == '\n') {
        bytes.erase(bytes.size() - 2, 1);
    }
    DropLineEnd(bytes);
    auto decoded = v7::platform::DecodeAnsi(bytes, m_nCodePage);
    if (!decoded) decoded = v7::platform::DecodeAnsi(bytes, v7::platform::kCodePageWestern);
    line = decoded.value_or(std::string());
    return true;
}

bool CStdioFileEx::WriteBytes(const std::string& bytes) {
    // What was read ahead belongs to the old position: the write goes where the
    // caller's reading stopped.
    if (m_nReadAt < m_strReadBuffer.size()) {
        const off_t at = GetPosition();
        DropReadBuffer();
        if (::lseek(m_fd, at, SEEK_SET) < 0) return false;
    }
    DropReadBuffer();
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool CStdioFileEx::WriteString(const std::string& text) {
    if (m_fd < 0) return false;
    if (m_nFlags & modeWriteUnicode) {
        std::string bytes;
        if (GetPosition() == 0) bytes = "\xFF\xFE";
        for (char16_t unit : v7::platform::Utf8ToUtf16(text)) {
            bytes.push_back(static_cast<char>(unit & 0xFF));
            bytes.push_back(static_cast<char>(unit >> 8));
        }
        return WriteBytes(bytes);
    }
    const auto converted = v7::platform::EncodeAnsi(text, m_nCodePage);
    if (!converted) return false;  // nothing is written when the text cannot be converted
    return WriteBytes(*converted);
}

off_t CStdioFileEx::GetPosition() const {
    if (m_fd < 0) return -1;
    const off_t at = ::lseek(m_fd, 0, SEEK_CUR);
    if (at < 0) return at;
    return at - static_cast<off_t>(m_strReadBuffer.size() - m_nReadAt);
}

off_t CStdioFileEx::GetLength() const {
    if (m_fd < 0) return -1;
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) return -1;
    return info.st_size;
}
