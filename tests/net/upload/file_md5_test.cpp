// Digests of local files against md5sum, and the cases that must give none.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>

#include <openssl/md5.h>

#include "net/upload/file_md5.h"
#include "platform/core/text_encoding.h"
#include "test_temp.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace fs = std::filesystem;

namespace {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = v7test::RunTempPath("v7_md5_XXXXXX");
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::u16string U16(const std::string& path) { return v7::platform::Utf8ToUtf16(path); }

void WriteRandomFile(const std::string& path, std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string data(size, '\0');
    for (char& c : data) {
        c = static_cast<char>(random());
    }
    std::ofstream(path, std::ios::binary)
        .write(data.data(), static_cast<std::streamsize>(data.size()));
}

// md5sum's hexadecimal digest written in the digest text.
std::string Md5sumAsDigestText(const std::string& path) {
    const std::string command = "md5sum '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "popen failed";
    }
    char hex[33] = {};
    const size_t got = std::fread(hex, 1, 32, pipe);
    ::pclose(pipe);
    if (got != 32) {
        return "md5sum failed";
    }
    std::array<unsigned char, 16> digest{};
    for (int i = 0; i < 16; ++i) {
        digest[static_cast<size_t>(i)] =
            static_cast<unsigned char>(std::stoi(std::string(hex + 2 * i, 2), nullptr, 16));
    }
    return DigestToText(digest);
}

std::string Digest(const std::string& path) {
    CFileMD5 md5;
    return md5.GetDigest(CFileMD5::WholeFile, 0, U16(path), nullptr);
}

}  // namespace

TEST(DigestToTextTest, AbcGivesTheKnownText) {
    std::array<unsigned char, 16> digest{};
    MD5(reinterpret_cast<const unsigned char*>("abc"), 3, digest.data());
    EXPECT_EQ(DigestToText(digest), "jrasfrjzd6nte9lrnxjxd9h7czpsh9ht");
}

TEST(FileMd5Test, AbcFileGivesTheKnownText) {
    TempFolder folder;
    std::ofstream(folder.File("abc")) << "abc";
    EXPECT_EQ(Digest(folder.File("abc")), "jrasfrjzd6nte9lrnxjxd9h7czpsh9ht");
}

TEST(FileMd5Test, EqualsMd5sumAroundTheBlockSize) {
    TempFolder folder;
    for (const std::size_t size : {std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                                   std::size_t{65537}, std::size_t{3 * 65536 + 17}}) {
        const std::string path = folder.File("f" + std::to_string(size));
        WriteRandomFile(path, size, static_cast<unsigned>(size));
        EXPECT_EQ(Digest(path), Md5sumAsDigestText(path)) << size << " bytes";
    }
}

TEST(FileMd5Test, LargeSparseFile) {
    TempFolder folder;
    const std::string path = folder.File("sparse");
    {
        std::ofstream out(path, std::ios::binary);
        out << "head";
    }
    // Mostly holes, with data at both ends; large enough for hundreds of blocks
    // and quick to read.
    constexpr std::int64_t kSize = 48 * 1024 * 1024 + 100;
    ASSERT_EQ(::truncate(path.c_str(), kSize), 0);
    {
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(kSize - 93);
        out << "tail";
    }
    EXPECT_EQ(Digest(path), Md5sumAsDigestText(path));
}

TEST(FileMd5Test, NoDigestForWhatIsNoReadableFile) {
    TempFolder folder;
    std::ofstream(folder.File("empty")).close();
    std::ofstream(folder.File("one")) << "x";
    fs::create_directory(folder.File("dir"));
    EXPECT_EQ(Digest(folder.File("missing")), "");
    EXPECT_EQ(Digest(folder.File("empty")), "");
    EXPECT_EQ(Digest(folder.File("dir")), "");
    EXPECT_EQ(Digest(""), "");
    CFileMD5 md5;
    EXPECT_EQ(md5.GetDigest(2, 0, U16(folder.File("one")), nullptr), "");
    EXPECT_EQ(md5.GetDigest(-1, 0, U16(folder.File("one")), nullptr), "");
}

namespace {

// Changes the file after its first block was read.
class ChangingFileMd5 : public CFileMD5 {
public:
    ChangingFileMd5(std::string path, bool grow) : m_path(std::move(path)), m_bGrow(grow) {}

protected:
    void OnBlockRead(std::uint64_t bytesRead) override {
        if (bytesRead != kBlockSize) {
            return;
        }
        if (m_bGrow) {
            std::ofstream(m_path, std::ios::binary | std::ios::app) << "more";
        } else {
            ASSERT_EQ(::truncate(m_path.c_str(), 70000), 0);
        }
    }

private:
    std::string m_path;
    bool m_bGrow;
};

}  // namespace

TEST(FileMd5Test, FileThatChangesSizeWhileReadGivesNoDigest) {
    TempFolder folder;
    for (const bool grow : {true, false}) {
        const std::string path = folder.File(grow ? "grows" : "shrinks");
        WriteRandomFile(path, 200000, 7);
        ChangingFileMd5 md5(path, grow);
        EXPECT_EQ(md5.GetDigest(CFileMD5::WholeFile, 0, U16(path), nullptr), "")
            << (grow ? "grows" : "shrinks");
    }
}

TEST(FileMd5Test, UnitModeDigestsOneMebibyteUnit) {
    TempFolder folder;
    const std::string path = folder.File("units");
    const std::size_t size = CFileMD5::kUnitSize + CFileMD5::kUnitSize / 2 + 3;
    WriteRandomFile(path, size, 11);
    std::string data(size, '\0');
    std::ifstream(path, std::ios::binary).read(data.data(), static_cast<std::streamsize>(size));
    const auto md5Of = [](const std::string& bytes) {
        std::array<unsigned char, 16> digest{};
        MD5(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
        return DigestToText(digest);
    };
    std::mutex mutex;
    CFileMD5 md5;
    EXPECT_EQ(md5.GetDigest(CFileMD5::Unit, 0, U16(path), &mutex),
              md5Of(data.substr(0, CFileMD5::kUnitSize)));
    EXPECT_EQ(md5.GetDigest(CFileMD5::Unit, 1, U16(path), &mutex),
              md5Of(data.substr(CFileMD5::kUnitSize)));
    EXPECT_EQ(md5.GetDigest(CFileMD5::Unit, 2, U16(path), &mutex), "");
}

namespace {

class AbandoningMd5 : public CFileMD5 {
protected:
    void OnBlockRead(std::uint64_t) override { Abandon(); }
};

}  // namespace

TEST(FileMd5Test, AbandonedUnitDigestGivesNothing) {
    TempFolder folder;
    const std::string path = folder.File("unit");
    WriteRandomFile(path, 300000, 3);
    std::mutex mutex;
    AbandoningMd5 md5;
    EXPECT_EQ(md5.GetDigest(CFileMD5::Unit, 0, U16(path), &mutex), "");
}
