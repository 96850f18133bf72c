#include "platform/files/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/files/confined_path.h"

namespace v7::platform {

namespace fs = std::filesystem;

namespace {

constexpr char kEndOfDirectory[] = "PK\x05\x06";
constexpr char kLocalHeader[] = "PK\x03\x04";
constexpr std::size_t kSignatureSize = 4;
// The end record is 22 bytes and may be followed by a comment of up to 65535.
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kEndSearchSize = kEndRecordSize + 65535;

std::string LibzipText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Makes the folders of `relative` below `root` (canonical) one level after
// the other, each confined before the next is made: an existing one (a link
// among them) must lead to a folder inside `root`, so that no folder is ever
// made outside it.
bool MakeConfinedFolders(const fs::path& root, const fs::path& relative, std::string& why) {
    fs::path folder = root;
    for (const fs::path& part : relative) {
        folder /= part;
        std::error_code error;
        const fs::path resolved = fs::canonical(folder, error);
        if (!error) {
            if (!IsInsideFolder(resolved.string(), root.string())) {
                why = "the folder leads outside " + root.string();
                return false;
            }
            folder = resolved;
        } else if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
            // Nothing of that name, not even a dangling link: it is made here.
            why = folder.string() + ": " + std::strerror(errno);
            return false;
        }
        struct stat info {};
        if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            why = folder.string() + " is not a folder";
            return false;
        }
    }
    return true;
}

}  // namespace

std::string ZipEntryFileName(const std::string& name) {
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

ZipArchive::~ZipArchive() { Close(); }

bool ZipArchive::IsZipArchive(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    char head[kSignatureSize] = {};
    file.read(head, sizeof head);
    if (file.gcount() == static_cast<std::streamsize>(kSignatureSize) &&
        std::memcmp(head, kLocalHeader, kSignatureSize) == 0) {
        return true;
    }
    file.clear();
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < static_cast<std::streamoff>(kEndRecordSize)) return false;
    const std::streamoff tail = std::min<std::streamoff>(size, kEndSearchSize);
    std::vector<char> bytes(static_cast<std::size_t>(tail));
    file.seekg(size - tail);
    file.read(bytes.data(), tail);
    if (file.gcount() != tail) return false;
    for (std::size_t at = bytes.size() - kEndRecordSize + 1; at-- > 0;) {
        if (std::memcmp(bytes.data() + at, kEndOfDirectory, kSignatureSize) == 0) return true;
    }
    return false;
}

bool ZipArchive::Fail(std::string text) {
    m_strError = std::move(text);
    return false;
}

bool ZipArchive::OpenReadOnly(const std::string& path) {
    Close();
    int code = 0;
    // Without ZIP_CHECKCONS: libzip does not compare local headers, data descriptors
    // and counts with the central directory.
    m_pZip = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!m_pZip) return Fail(path + ": " + LibzipText(code));
    m_bWriting = false;
    m_strPath = path;
    return true;
}

bool ZipArchive::Create(const std::string& path) {
    Close();
    int code = 0;
    m_pZip = zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!m_pZip) return Fail(path + ": " + LibzipText(code));
    m_bWriting = true;
    m_strPath = path;
    return true;
}

void ZipArchive::Close() {
    if (m_pZip) zip_discard(m_pZip);
    m_pZip = nullptr;
    m_bWriting = false;
}

void ZipArchive::OnProgress(zip*, double fraction, void* self) {
    auto* archive = static_cast<ZipArchive*>(self);
    if (archive->m_progress) archive->m_progress(fraction);
}

bool ZipArchive::Commit() {
    if (!m_pZip) return Fail("no archive is open");
    if (!m_bWriting) {
        Close();
        return true;
    }
    // libzip writes no file at all for an archive without entries.
    if (GetCount() == 0) {
        Close();
        return Fail(m_strPath + ": an archive without entries is not written");
    }
    if (m_progress)
        zip_register_progress_callback_with_state(m_pZip, 0.01, &ZipArchive::OnProgress, nullptr,
                                                  this);
    if (zip_close(m_pZip) != 0) {
        std::string text = m_strPath + ": " + zip_strerror(m_pZip);
        Close();
        return Fail(std::move(text));
    }
    m_pZip = nullptr;
    m_bWriting = false;
    // libzip's last report comes before it writes the central directory.
    if (m_progress) m_progress(1.0);
    return true;
}

std::uint64_t ZipArchive::GetCount() const {
    if (!m_pZip) return 0;
    const zip_int64_t count = zip_get_num_entries(m_pZip, 0);
    return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

bool ZipArchive::GetEntry(std::uint64_t index, ZipEntryInfo& info) const {
    if (!m_pZip) return false;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_pZip, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) || !stat.name)
        return false;
    info.strName = stat.name;
    info.nSize = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    info.bDirectory = !info.strName.empty() && info.strName.back() == '/';
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    info.bSymlink = zip_file_get_external_attributes(m_pZip, index, 0, &system, &attributes) == 0 &&
                    system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
    return true;
}

std::optional<std::uint64_t> ZipArchive::FindEntry(const std::string& name,
                                                   ZipPathMode mode) const {
    const std::uint64_t count = GetCount();
    ZipEntryInfo info;
    for (std::uint64_t index = 0; index < count; ++index) {
        if (!GetEntry(index, info) || info.bDirectory) continue;
        const std::string compared =
            mode == ZipPathMode::FileNameOnly ? ZipEntryFileName(info.strName) : info.strName;
        if (compared == name) return index;
    }
    return std::nullopt;
}

bool ZipArchive::ReadEntry(std::uint64_t index, const Sink& sink) {
    ZipEntryInfo info;
    if (!GetEntry(index, info)) return Fail("no entry " + std::to_string(index));
    if (info.bDirectory) return Fail(info.strName + ": a folder has no data");
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(m_pZip, index, 0));
    if (!file) return Fail(info.strName + ": " + zip_strerror(m_pZip));
    std::vector<char> buffer(kBufferSize);
    std::uint64_t total = 0;
    for (;;) {
        const std::uint64_t remaining = info.nSize - total;
        // One byte more than may come, so that an entry that runs on is seen at once.
        const std::size_t wanted =
            remaining >= kBufferSize ? kBufferSize : static_cast<std::size_t>(remaining) + 1;
        const zip_int64_t got = zip_fread(file.get(), buffer.data(), wanted);
        if (got < 0) {
            // The CRC is only compared at the end: the bytes themselves all arrived.
            if (zip_error_code_zip(zip_file_get_error(file.get())) == ZIP_ER_CRC &&
                total == info.nSize)
                return true;
            return Fail(info.strName + ": " + zip_file_strerror(file.get()));
        }
        if (got == 0) {
            if (total != info.nSize) {
                return Fail(info.strName + ": ends after " + std::to_string(total) + " of its " +
                            std::to_string(info.nSize) + " bytes");
            }
            return true;
        }
        if (static_cast<std::uint64_t>(got) > remaining) {
            // The entry fails here whatever the sink says of its last bytes.
            if (remaining > 0) (void)sink(buffer.data(), static_cast<std::size_t>(remaining));
            return Fail(info.strName + ": holds more than its declared " +
                        std::to_string(info.nSize) + " bytes");
        }
        if (m_pStop && m_pStop->load()) return Fail(info.strName + ": the copy was stopped");
        if (!sink(buffer.data(), static_cast<std::size_t>(got)))
            return Fail(info.strName + ": the copy stopped");
        total += static_cast<std::uint64_t>(got);
    }
}

bool ZipArchive::ExtractEntry(std::uint64_t index, const std::string& folder, ZipPathMode mode) {
    ZipEntryInfo info;
    if (!GetEntry(index, info)) return Fail("no entry " + std::to_string(index));
    if (info.bDirectory) return Fail(info.strName + ": a folder entry is not unpacked");
    if (info.bSymlink) return Fail(info.strName + ": a link entry is not unpacked");
    std::optional<std::string> relative;
    if (mode == ZipPathMode::WholePath) {
        relative = ConfinedRelativePath(info.strName);
    } else {
        const std::string name = ZipEntryFileName(info.strName);
        if (!name.empty() && name != "." && name != "..") relative = name;
    }
    if (!relative) return Fail(info.strName + ": the name leads outside the folder");

    std::error_code error;
    const fs::path root = fs::canonical(folder, error);
    if (error) return Fail(folder + ": " + error.message());
    const fs::path target = root / *relative;
    if (std::string why; !MakeConfinedFolders(root, fs::path(*relative).parent_path(), why))
        return Fail(info.strName + ": " + why);
    const fs::path parent = fs::canonical(target.parent_path(), error);
    if (error) return Fail(info.strName + ": " + error.message());
    if (!IsInsideFolder(parent.string(), root.string()))
        return Fail(info.strName + ": the folder leads outside " + root.string());
    const std::string path = (parent / target.filename()).string();

    // An existing file of that name (or a link, never followed) is replaced.
    struct stat existing;
    if (::lstat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) return Fail(info.strName + ": a folder of that name exists");
        if (::unlink(path.c_str()) != 0) return Fail(path + ": " + std::strerror(errno));
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(path + ": " + std::strerror(errno));
    std::string writeError;
    bool bWritten = ReadEntry(index, [fd, &path, &writeError](const char* data, std::size_t size) {
        if (WriteAll(fd, data, size)) return true;
        writeError = path + ": " + std::strerror(errno);
        return false;
    });
    if (!bWritten && writeError.empty()) writeError = m_strError;
    if (::close(fd) != 0 && bWritten) {
        bWritten = false;
        writeError = path + ": " + std::strerror(errno);
    }
    if (!bWritten) {
        ::unlink(path.c_str());
        return Fail(std::move(writeError));
    }
    return true;
}

bool ZipArchive::AddStoredFile(const std::string& entryName, const std::string& path) {
    if (!m_pZip || !m_bWriting) return Fail("no archive is being created");
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0) return Fail(path + ": " + std::strerror(errno));
    if (!S_ISREG(status.st_mode)) return Fail(path + ": not a regular file");
    zip_source_t* source = zip_source_file(m_pZip, path.c_str(), 0, -1);
    if (!source) return Fail(path + ": " + zip_strerror(m_pZip));
    const zip_int64_t index = zip_file_add(m_pZip, entryName.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return Fail(entryName + ": " + zip_strerror(m_pZip));
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    const zip_uint32_t mode = S_IFREG | (status.st_mode & 0777);
    if (zip_set_file_compression(m_pZip, entry, ZIP_CM_STORE, 0) != 0 ||
        zip_file_set_external_attributes(m_pZip, entry, 0, ZIP_OPSYS_UNIX, mode << 16) != 0) {
        return Fail(entryName + ": " + zip_strerror(m_pZip));
    }
    return true;
}

bool ZipArchive::AddFolder(const std::string& folder) {
    if (!m_pZip || !m_bWriting) return Fail("no archive is being created");
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(folder, error)))
        return Fail(folder + ": not a folder");
    struct Item {
        std::string strName;
        fs::path path;
        bool bFolder;
    };
    std::vector<Item> items;
    fs::recursive_directory_iterator walk(folder, error), end;
    if (error) return Fail(folder + ": " + error.message());
    for (; walk != end; walk.increment(error)) {
        if (error) return Fail(folder + ": " + error.message());
        const fs::file_status status = walk->symlink_status(error);
        if (error) return Fail(walk->path().string() + ": " + error.message());
        const bool bFolder = fs::is_directory(status);
        if (!bFolder && !fs::is_regular_file(status)) continue;
        items.push_back(
            {walk->path().lexically_relative(folder).generic_string(), walk->path(), bFolder});
    }
    if (error) return Fail(folder + ": " + error.message());
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.strName < b.strName; });
    for (const Item& item : items) {
        if (item.bFolder) {
            // A folder entry carries the folder's own time, as a file's does, so that
            // packing an unchanged folder again gives the same bytes (an interrupted
            // upload resumes only into the same package).
            const zip_int64_t index =
                zip_dir_add(m_pZip, (item.strName + "/").c_str(), ZIP_FL_ENC_UTF_8);
            struct stat info {};
            if (index < 0 || ::stat(item.path.c_str(), &info) != 0 ||
                zip_file_set_mtime(m_pZip, static_cast<zip_uint64_t>(index), info.st_mtime, 0) <
                    0) {
                return Fail(item.strName + ": " + zip_strerror(m_pZip));
            }
        } else if (!AddStoredFile(item.strName, item.path.string())) {
            return false;
        }
    }
    return true;
}

}  // namespace v7::platform
