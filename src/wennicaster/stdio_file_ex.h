#pragma once
// A line-oriented text file that is either UTF-16 (little endian, starting
// with the byte-order mark FF FE) or "ANSI" text in a Windows code page,
// decided by the file's first two bytes when it is opened. The invitation
// templates come in both forms.
//
// Texts in and out are UTF-8. A UTF-16 file is read and written as char16_t
// code units; ANSI bytes go through iconv in the code page given to the
// object (1252 unless told otherwise), never byte by byte. Lines of any
// length are read whole.

#include <sys/types.h>

#include <cstdint>
#include <string>

class CStdioFileEx {
public:
    // Open flags, in the values the suite's files have always used.
    static constexpr std::uint32_t modeRead = 0x0000;
    static constexpr std::uint32_t modeWrite = 0x0001;
    static constexpr std::uint32_t modeReadWrite = 0x0002;
    static constexpr std::uint32_t modeCreate = 0x1000;
    static constexpr std::uint32_t modeNoTruncate = 0x2000;
    static constexpr std::uint32_t typeText = 0x4000;
    static constexpr std::uint32_t typeBinary = 0x8000;
    // Writing puts UTF-16 into the file, with the mark at its start.
    static constexpr std::uint32_t modeWriteUnicode = 0x20000;

    explicit CStdioFileEx(unsigned codePage = 1252);
    ~CStdioFileEx();
    CStdioFileEx(const CStdioFileEx&) = delete;
    CStdioFileEx& operator=(const CStdioFileEx&) = delete;

    // Opens the file (an open one is closed first). The error number of a
    // failure goes to *error when given.
    [[nodiscard]] bool Open(const std::string& fileName, std::uint32_t openFlags,
                            int* error = nullptr);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // One line without its line end (CR LF, CR or LF); false when nothing
    // more can be read. A UTF-16 file's mark is never part of a line.
    [[nodiscard]] bool ReadString(std::string& line);
    // The text unchanged, without a line end added; a line end must be
    // written as "\r\n". False when nothing could be converted or written.
    [[nodiscard]] bool WriteString(const std::string& text);

    // Bytes from the file's start to the read or write position.
    off_t GetPosition() const;
    // The file's length in bytes, or -1.
    off_t GetLength() const;

    bool IsUnicodeText() const { return m_bIsUnicodeText; }
    std::uint32_t GetOpenFlags() const { return m_nFlags; }
    void SetCodePage(unsigned codePage) { m_nCodePage = codePage; }
    unsigned GetCodePage() const { return m_nCodePage; }

    // The Unicode test alone: the file can be read and starts with FF FE.
    static bool IsFileUnicode(const std::string& fileName);

private:
    // The next byte of the read buffer, refilled from the file; -1 at the end.
    int NextByte();
    bool WriteBytes(const std::string& bytes);
    void DropReadBuffer();

    bool m_bIsUnicodeText = false;
    std::uint32_t m_nFlags = 0;
    unsigned m_nCodePage;
    int m_fd = -1;
    std::string m_strReadBuffer;  // bytes read from the file but not yet taken
    size_t m_nReadAt = 0;         // the next byte of m_strReadBuffer
};
