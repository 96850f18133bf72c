#pragma once
// Base of the classes over one settings file. An object reads its whole file at
// Open into an ini image, fills typed members from it at Load with fixed
// defaults, changes single keys of the image through its setters and writes the
// whole image back only at Save. The classes are used from one thread (the
// user-interface thread of the program); only their creation is locked.

#include <memory>
#include <string>

#include "platform/files/atomic_file.h"
#include "config/ini_image.h"
#include "config/ini_keys.h"

class CConfigBase {
public:
    CConfigBase(const CConfigBase&) = delete;
    CConfigBase& operator=(const CConfigBase&) = delete;
    virtual ~CConfigBase();

    // Reads the file into a new image. True at once when already open (the file
    // is not read again). False for an empty path, a missing file or one that
    // cannot be read or decoded; nothing is created then.
    [[nodiscard]] virtual bool Open(const std::string& path);
    // Fills the cached members from the image; false when not open.
    virtual bool Load() = 0;
    // Drops the image without writing it.
    virtual void Close();
    // Writes the whole image over the file by replacing it (see atomic_file.h);
    // false when not open or when the file cannot be written. The image stays, so
    // a later Save can try again.
    [[nodiscard]] virtual bool Save();
    virtual bool IsOpen() const;

    // The file of the last Open that found it; kept after Close.
    const std::string& GetPath() const { return m_strPath; }
    // Why the last Open or Save failed, in words for the user (a file too
    // large, read-only or in no readable encoding); empty after a success.
    const std::string& GetLastError() const { return m_strError; }

protected:
    explicit CConfigBase(v7::platform::FilePrivacy privacy = v7::platform::FilePrivacy::kKeepMode);

    // Null while closed.
    CIniImage* Image() const { return m_pImage.get(); }

    // Setter helpers: false while closed or when the image refuses the write;
    // the member changes only when the write succeeds.
    bool SetText(const TextKey& key, const std::string& value, std::string& member);
    bool SetInt(const IntKey& key, int value, int& member);
    bool SetBool(const BoolKey& key, bool value, bool& member);
    // A password key: the file holds the scrambled letters (an empty value for
    // an empty password), `member` the plain password.
    bool SetPassword(const TextKey& key, const std::string& password, std::string& member);

private:
    std::unique_ptr<CIniImage> m_pImage;
    bool m_bOpen = false;
    std::string m_strPath;
    std::string m_strError;
    v7::platform::FilePrivacy m_privacy;
};
