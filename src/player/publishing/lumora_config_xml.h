// The reply to get_user_lumora_config read into a record: the result and its text, the
// podcast formats and categories the server offers, the user's client groups and the
// storage quota of the company and of the user (MiB).
#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

class wxXmlNode;

namespace player {

struct PodcastCategory {
    int id = 0;
    wxString name;
    wxString description;
};

// A client group: its Name is what a publication's group list stores (the identifier),
// its Description what the author sees (the Name when the server gave no description).
struct ClientGroup {
    wxString name;
    wxString description;
    int number = 0;  // its position among the groups taken, from 1
};

class LumoraConfigXml {
public:
    LumoraConfigXml() = default;
    virtual ~LumoraConfigXml() = default;

    // Result code, description and the MP3 flag cleared and both lists emptied; the MP4
    // flag and the quota stay (every load that reaches Podcast sets both flags).
    void Reset();
    // Reads a reply body (UTF-8 XML, root VelMsg) with the envelope's limits. False for
    // an empty or unreadable reply and for one that lacks a required element; what was
    // read before the failure stays.
    bool Load(const std::string& body);

    int GetRetCode() const { return m_nRetCode; }
    const wxString& GetDesc() const { return m_strDesc; }
    bool SupportsMP3() const { return m_bSupportMp3; }
    bool SupportsMP4() const { return m_bSupportMp4; }
    size_t GetCategoryCount() const { return m_categories.size(); }
    bool GetCategory(size_t index, PodcastCategory& category) const;
    size_t GetClientGroupCount() const { return m_groups.size(); }
    bool GetClientGroup(size_t index, ClientGroup& group) const;

    // Quota, read by the publishing code's check.
    int CompanySize = 0;
    int CompanyPublished = 0;
    int UserSize = 0;
    int UserPublished = 0;

private:
    bool Parse(const wxXmlNode* root);
    bool ParseCategories(const wxXmlNode* categories);
    bool ParseClientGroups(const wxXmlNode* groups);
    void ParseQuota(const wxXmlNode* quota);

    int m_nRetCode = 0;
    wxString m_strDesc;
    bool m_bSupportMp3 = false;
    bool m_bSupportMp4 = false;
    std::vector<PodcastCategory> m_categories;
    std::vector<ClientGroup> m_groups;
};

}  // namespace player
