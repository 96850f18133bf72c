#include "config/config_base.h"

#include "account/secret/text_scrambler.h"

CConfigBase::CConfigBase(v7::platform::FilePrivacy privacy) : m_privacy(privacy) {}

CConfigBase::~CConfigBase() { CConfigBase::Close(); }

bool CConfigBase::Open(const std::string& path) {
    if (m_bOpen) {
        return true;
    }
    if (path.empty()) {
        m_strError = "No settings file was named.";
        return false;
    }
    std::unique_ptr<CIniImage> image = CIniImage::FromFile(path, &m_strError);
    if (!image) {
        return false;
    }
    m_strError.clear();
    m_strPath = path;
    m_pImage = std::move(image);
    m_bOpen = true;
    return true;
}

void CConfigBase::Close() {
    m_pImage.reset();
    m_bOpen = false;
}

bool CConfigBase::Save() {
    if (!m_bOpen) {
        m_strError = "The settings file is not open.";
        return false;
    }
    if (!m_pImage->SaveTo(m_strPath, m_privacy, &m_strError)) {
        return false;
    }
    m_strError.clear();
    return true;
}

bool CConfigBase::IsOpen() const { return m_bOpen; }

bool CConfigBase::SetText(const TextKey& key, const std::string& value, std::string& member) {
    if (!m_bOpen || !m_pImage->WriteText(key.szGroup, key.szName, value)) {
        return false;
    }
    member = value;
    return true;
}

bool CConfigBase::SetInt(const IntKey& key, int value, int& member) {
    if (!m_bOpen || !m_pImage->WriteInt(key.szGroup, key.szName, value)) {
        return false;
    }
    member = value;
    return true;
}

bool CConfigBase::SetBool(const BoolKey& key, bool value, bool& member) {
    if (!m_bOpen || !m_pImage->WriteBool(key.szGroup, key.szName, value)) {
        return false;
    }
    member = value;
    return true;
}

bool CConfigBase::SetPassword(const TextKey& key, const std::string& password,
                              std::string& member) {
    if (!m_bOpen) {
        return false;
    }
    const std::string stored = password.empty() ? std::string() : ScramblePassword(password);
    if (!m_pImage->WriteText(key.szGroup, key.szName, stored)) {
        return false;
    }
    member = password;
    return true;
}
