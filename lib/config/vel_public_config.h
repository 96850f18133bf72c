#pragma once
// The recording, text-recognition, watermark, update and publishing settings
// that the settings program keeps in general.ini and in schedule.ini at once.
// Each file is read into an image of its own, separate from those of
// CGeneralConfig and CScheduleConfig; the accessors change only the cache, and
// Save writes the set into both files. Because every save rewrites a whole
// file, the settings program saves its other classes first, then calls Reload,
// applies its pages' values and calls Save.

#include <memory>
#include <string>

class CIniImage;

class CVelPublicConfig {
public:
    // The process's object, made on first use.
    static CVelPublicConfig* GetInstance();
    // Deletes the process's object without saving it; the next GetInstance
    // makes a new one with nothing loaded (tests, a program's second run).
    static void ReleaseInstance();

    // A separate object (tests, tools); programs use GetInstance.
    CVelPublicConfig();
    virtual ~CVelPublicConfig();
    CVelPublicConfig(const CVelPublicConfig&) = delete;
    CVelPublicConfig& operator=(const CVelPublicConfig&) = delete;

    // True at once when general.ini is loaded already; false for a missing file.
    bool LoadGeneral(const std::string& path);
    // With readAll the shared values come from schedule.ini (used when there is
    // no general.ini); the schedule banner is always read.
    bool LoadSchedule(const std::string& path, bool readAll);
    // Drops both images and reads the files again from their stored paths;
    // false when nothing was loaded or no file could be read again.
    bool Reload();
    // Writes the set into each loaded file. A file that cannot be written is
    // reported ("Save Schedule.ini error", "Save general.ini error", caption
    // "Message") through the message-box layer and does not stop the other;
    // false when a file was not written or nothing is loaded.
    [[nodiscard]] bool Save();

    bool IsLoaded() const { return m_bLoaded; }

    bool GetAutoStart() const { return m_bAutoStart; }
    void SetAutoStart(bool value) { m_bAutoStart = value; }
    bool GetCheckNewVersion() const { return m_bCheckNewVersion; }
    void SetCheckNewVersion(bool value) { m_bCheckNewVersion = value; }
    int GetIndexInterval() const { return m_nIndexInterval; }
    void SetIndexInterval(int value) { m_nIndexInterval = value; }
    bool GetGainLimit() const { return m_bGainLimit; }
    void SetGainLimit(bool value) { m_bGainLimit = value; }
    bool GetSwitchToOneVideoWhenNoChange() const { return m_bSwitchToOneVideoWhenNoChange; }
    void SetSwitchToOneVideoWhenNoChange(bool value) { m_bSwitchToOneVideoWhenNoChange = value; }
    bool GetUseOcr() const { return m_bUseOcr; }
    void SetUseOcr(bool value) { m_bUseOcr = value; }
    int GetOcrInterval() const { return m_nOcrInterval; }
    void SetOcrInterval(int value) { m_nOcrInterval = value; }
    // A Windows language identifier (see language_ids.h).
    int GetOcrLanguage() const { return m_nOcrLanguage; }
    void SetOcrLanguage(int value) { m_nOcrLanguage = value; }
    bool GetEnableWatermark() const { return m_bEnableWatermark; }
    void SetEnableWatermark(bool value) { m_bEnableWatermark = value; }
    int GetWatermarkAlignType() const { return m_nWatermarkAlignType; }
    void SetWatermarkAlignType(int value) { m_nWatermarkAlignType = value; }
    // Written as Video1ColorSpace and as Video2ColorSpace.
    std::string GetVideo1ColorSpace() const { return m_strVideo1ColorSpace; }
    void SetVideo1ColorSpace(const std::string& value) { m_strVideo1ColorSpace = value; }
    std::string GetWatermarkFilePath() const { return m_strWatermarkFilePath; }
    void SetWatermarkFilePath(const std::string& value) { m_strWatermarkFilePath = value; }
    std::string GetWatermarkWidth() const { return m_strWatermarkWidth; }
    void SetWatermarkWidth(const std::string& value) { m_strWatermarkWidth = value; }
    std::string GetWatermarkOpacity() const { return m_strWatermarkOpacity; }
    void SetWatermarkOpacity(const std::string& value) { m_strWatermarkOpacity = value; }
    std::string GetAutoUploaderPath() const { return m_strAutoUploaderPath; }
    void SetAutoUploaderPath(const std::string& value) { m_strAutoUploaderPath = value; }
    std::string GetAuthor() const { return m_strAuthor; }
    void SetAuthor(const std::string& value) { m_strAuthor = value; }
    std::string GetTitle() const { return m_strTitle; }
    void SetTitle(const std::string& value) { m_strTitle = value; }
    std::string GetCopyright() const { return m_strCopyright; }
    void SetCopyright(const std::string& value) { m_strCopyright = value; }
    // Kept in general.ini only.
    std::string GetMail() const { return m_strMail; }
    void SetMail(const std::string& value) { m_strMail = value; }
    // The banner of general.ini.
    std::string GetBannerImagePath() const { return m_strGeneralBanner; }
    void SetBannerImagePath(const std::string& value) { m_strGeneralBanner = value; }
    // The banner of schedule.ini.
    std::string GetScheduleBannerImagePath() const { return m_strScheduleBanner; }
    void SetScheduleBannerImagePath(const std::string& value) { m_strScheduleBanner = value; }

private:
    void ReadShared(const CIniImage& image, bool general);
    [[nodiscard]] bool WriteShared(CIniImage& image, bool general) const;

    bool m_bLoaded = false;
    bool m_bAutoStart = false;
    bool m_bCheckNewVersion = false;
    int m_nIndexInterval = 0;
    bool m_bSwitchToOneVideoWhenNoChange = false;
    bool m_bUseOcr = false;
    int m_nOcrInterval = 0;
    int m_nOcrLanguage = 0;
    bool m_bGainLimit = false;
    bool m_bEnableWatermark = false;
    int m_nWatermarkAlignType = 0;
    std::string m_strWatermarkFilePath;
    std::string m_strWatermarkWidth;
    std::string m_strWatermarkOpacity;
    std::string m_strAuthor;
    std::string m_strTitle;
    std::string m_strCopyright;
    std::string m_strMail;
    std::string m_strGeneralBanner;
    std::string m_strScheduleBanner;
    std::string m_strAutoUploaderPath;
    std::string m_strGeneralPath;
    std::string m_strSchedulePath;
    std::unique_ptr<CIniImage> m_pScheduleImage;
    std::unique_ptr<CIniImage> m_pGeneralImage;
    std::string m_strVideo1ColorSpace;
};
