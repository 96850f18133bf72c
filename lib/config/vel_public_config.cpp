#include "config/vel_public_config.h"

#include "config/singleton.h"

#include "platform/files/atomic_file.h"
#include "config/general_keys.h"
#include "config/ini_image.h"
#include "config/message_box.h"

namespace gi = general_ini;

namespace {

constexpr char kMessageCaption[] = "Message";
constexpr char kScheduleSaveError[] = "Save Schedule.ini error";
constexpr char kGeneralSaveError[] = "Save general.ini error";

}  // namespace

CVelPublicConfig* CVelPublicConfig::GetInstance() {
    return CSingletonHolder<CVelPublicConfig>::GetInstance();
}

void CVelPublicConfig::ReleaseInstance() { CSingletonHolder<CVelPublicConfig>::ReleaseInstance(); }

CVelPublicConfig::CVelPublicConfig() = default;

CVelPublicConfig::~CVelPublicConfig() = default;

void CVelPublicConfig::ReadShared(const CIniImage& image, bool general) {
    m_bAutoStart = image.Read(gi::kAutoStart);
    m_bCheckNewVersion = image.Read(gi::kCheckNewVersion);
    m_nIndexInterval = image.Read(gi::kIndexInterval);
    m_bGainLimit = image.Read(gi::kGainLimit);
    m_strVideo1ColorSpace = image.Read(gi::kVideo1ColorSpace);
    m_bSwitchToOneVideoWhenNoChange = image.Read(gi::kSwitchToOneVideoWhenNoChange);
    m_bUseOcr = image.Read(gi::kUseOcr);
    m_nOcrInterval = image.Read(gi::kOcrInterval);
    m_nOcrLanguage = image.Read(gi::kOcrLanguage);
    m_bEnableWatermark = image.Read(gi::kEnableWatermark);
    m_nWatermarkAlignType = image.Read(gi::kWatermarkAlignType);
    m_strWatermarkFilePath = image.Read(gi::kWatermarkFilePath);
    m_strWatermarkWidth = image.Read(gi::kWatermarkWidth);
    m_strWatermarkOpacity = image.Read(gi::kWatermarkOpacity);
    m_strAutoUploaderPath = image.Read(gi::kAutoUploaderPath);
    m_strAuthor = image.Read(gi::kAuthor);
    m_strTitle = image.Read(gi::kTitle);
    m_strCopyright = image.Read(gi::kCopyright);
    if (general) {
        m_strMail = image.Read(gi::kMail);
        m_strGeneralBanner = image.Read(gi::kBannerImagePath);
    }
}

bool CVelPublicConfig::LoadGeneral(const std::string& path) {
    if (m_pGeneralImage) {
        return true;
    }
    std::unique_ptr<CIniImage> image = CIniImage::FromFile(path);
    if (!image) {
        return false;
    }
    m_strGeneralPath = path;
    m_pGeneralImage = std::move(image);
    ReadShared(*m_pGeneralImage, true);
    m_bLoaded = true;
    return true;
}

bool CVelPublicConfig::LoadSchedule(const std::string& path, bool readAll) {
    if (m_pScheduleImage) {
        return true;
    }
    std::unique_ptr<CIniImage> image = CIniImage::FromFile(path);
    if (!image) {
        return false;
    }
    m_strSchedulePath = path;
    m_pScheduleImage = std::move(image);
    if (readAll) {
        ReadShared(*m_pScheduleImage, false);
    }
    m_strScheduleBanner = m_pScheduleImage->Read(gi::kBannerImagePath);
    m_bLoaded = true;
    return true;
}

bool CVelPublicConfig::Reload() {
    if (!m_bLoaded) {
        return false;
    }
    const bool hadGeneral = m_pGeneralImage != nullptr;
    const bool hadSchedule = m_pScheduleImage != nullptr;
    m_pGeneralImage.reset();
    m_pScheduleImage.reset();
    m_bLoaded = false;
    const bool general = hadGeneral && LoadGeneral(m_strGeneralPath);
    const bool schedule = hadSchedule && LoadSchedule(m_strSchedulePath, false);
    m_bLoaded = general || schedule;
    return m_bLoaded;
}

bool CVelPublicConfig::WriteShared(CIniImage& image, bool general) const {
    auto text = [&image](const TextKey& key, const std::string& value) {
        return image.WriteText(key.szGroup, key.szName, value);
    };
    auto number = [&image](const IntKey& key, int value) {
        return image.WriteInt(key.szGroup, key.szName, value);
    };
    auto flag = [&image](const BoolKey& key, bool value) {
        return image.WriteBool(key.szGroup, key.szName, value);
    };
    bool ok = flag(gi::kAutoStart, m_bAutoStart);
    ok = flag(gi::kCheckNewVersion, m_bCheckNewVersion) && ok;
    ok = number(gi::kIndexInterval, m_nIndexInterval) && ok;
    ok = flag(gi::kSwitchToOneVideoWhenNoChange, m_bSwitchToOneVideoWhenNoChange) && ok;
    ok = flag(gi::kUseOcr, m_bUseOcr) && ok;
    ok = number(gi::kOcrInterval, m_nOcrInterval) && ok;
    ok = number(gi::kOcrLanguage, m_nOcrLanguage) && ok;
    ok = flag(gi::kGainLimit, m_bGainLimit) && ok;
    ok = text(gi::kVideo1ColorSpace, m_strVideo1ColorSpace) && ok;
    ok = text(gi::kVideo2ColorSpace, m_strVideo1ColorSpace) && ok;
    ok = flag(gi::kEnableWatermark, m_bEnableWatermark) && ok;
    ok = number(gi::kWatermarkAlignType, m_nWatermarkAlignType) && ok;
    ok = text(gi::kWatermarkFilePath, m_strWatermarkFilePath) && ok;
    ok = text(gi::kWatermarkWidth, m_strWatermarkWidth) && ok;
    ok = text(gi::kWatermarkOpacity, m_strWatermarkOpacity) && ok;
    ok = text(gi::kAutoUploaderPath, m_strAutoUploaderPath) && ok;
    ok = text(gi::kAuthor, m_strAuthor) && ok;
    ok = text(gi::kTitle, m_strTitle) && ok;
    ok = text(gi::kCopyright, m_strCopyright) && ok;
    if (general) {
        ok = text(gi::kMail, m_strMail) && ok;
        ok = text(gi::kBannerImagePath, m_strGeneralBanner) && ok;
    } else {
        ok = text(gi::kBannerImagePath, m_strScheduleBanner) && ok;
    }
    return ok;
}

bool CVelPublicConfig::Save() {
    if (!m_bLoaded) {
        return false;
    }
    bool ok = true;
    if (m_pScheduleImage) {
        // schedule.ini holds a scrambled proxy password (see CScheduleConfig).
        if (!WriteShared(*m_pScheduleImage, false) ||
            !m_pScheduleImage->SaveTo(m_strSchedulePath,
                                      v7::platform::FilePrivacy::kOwnerAndGroup)) {
            GetMessageBox().ShowMessage(kScheduleSaveError, kMessageCaption);
            ok = false;
        }
    }
    if (m_pGeneralImage) {
        if (!WriteShared(*m_pGeneralImage, true) ||
            !m_pGeneralImage->SaveTo(m_strGeneralPath, v7::platform::FilePrivacy::kOwnerOnly)) {
            GetMessageBox().ShowMessage(kGeneralSaveError, kMessageCaption);
            ok = false;
        }
    }
    return ok;
}
