#include "publishing/lumora_config_xml.h"

#include <wx/xml/xml.h>

#include "account/session/server_request.h"

namespace player {

namespace {

using server_reply::ChildNumber;
using server_reply::ChildText;
using server_reply::FindChild;

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

const wxXmlNode* Path(const wxXmlNode* root, std::initializer_list<const char*> steps) {
    const wxXmlNode* node = root;
    for (const char* step : steps) {
        if (!node) return nullptr;
        node = FindChild(node, step);
    }
    return node;
}

}  // namespace

void LumoraConfigXml::Reset() {
    m_nRetCode = 0;
    m_strDesc.clear();
    m_bSupportMp3 = false;
    m_categories.clear();
    m_groups.clear();
}

bool LumoraConfigXml::Load(const std::string& body) {
    if (body.empty()) return false;
    CServerReply reply;
    if (!reply.Parse(body)) return false;
    return Parse(reply.GetRoot());
}

bool LumoraConfigXml::Parse(const wxXmlNode* root) {
    if (!root) return false;
    std::string desc;
    if (!ChildNumber(root, "RetCode", m_nRetCode) || !ChildText(root, "Desc", desc)) return false;
    m_strDesc = FromUtf8(desc);
    const wxXmlNode* podcast = Path(root, {"Records", "Record", "Podcast"});
    if (!podcast) return false;
    int mp3 = 0, mp4 = 0;
    m_bSupportMp3 = ChildNumber(podcast, "SupportMP3", mp3) && mp3 != 0;
    m_bSupportMp4 = ChildNumber(podcast, "SupportMP4", mp4) && mp4 != 0;
    if (m_bSupportMp3 || m_bSupportMp4) {
        if (const wxXmlNode* categories = FindChild(podcast, "Categories"))
            if (!ParseCategories(categories)) return false;
    }
    const wxXmlNode* record = Path(root, {"Records", "Record"});
    const wxXmlNode* groups = FindChild(record, "ClientGroups");
    if (!groups) return true;
    if (!ParseClientGroups(groups)) return false;
    if (const wxXmlNode* quota = FindChild(record, "PublishQuota")) ParseQuota(quota);
    return true;
}

bool LumoraConfigXml::ParseCategories(const wxXmlNode* categories) {
    for (const wxXmlNode* child = categories->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        PodcastCategory category;
        std::string name, description;
        if (!ChildNumber(child, "ID", category.id) || !ChildText(child, "Name", name) ||
            !ChildText(child, "Description", description))
            continue;
        category.name = FromUtf8(name);
        category.description = FromUtf8(description);
        m_categories.push_back(category);
    }
    return !m_categories.empty();
}

bool LumoraConfigXml::ParseClientGroups(const wxXmlNode* groups) {
    bool anyChild = false;
    int number = 0;
    for (const wxXmlNode* child = groups->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        anyChild = true;
        std::string name, description;
        if (!ChildText(child, "Name", name) || !ChildText(child, "Description", description))
            continue;
        ClientGroup group;
        group.number = ++number;
        group.name = FromUtf8(name);
        group.description = FromUtf8(description);
        group.description.Trim(true);
        if (group.description.empty()) group.description = group.name;
        m_groups.push_back(group);
    }
    return !anyChild || !m_groups.empty();
}

void LumoraConfigXml::ParseQuota(const wxXmlNode* quota) {
    // Every value this reply leaves out (or does not give as a number) is 0, not what an
    // earlier reply into the same record said: the next publication's check must see
    // this reply's quota only.
    const auto read = [quota](const char* name) {
        int number = 0;
        return ChildNumber(quota, name, number) ? number : 0;
    };
    CompanySize = read("CompanySize");
    CompanyPublished = read("CompanyPublished");
    UserSize = read("UserSize");
    UserPublished = read("UserPublished");
}

bool LumoraConfigXml::GetCategory(size_t index, PodcastCategory& category) const {
    if (index >= m_categories.size()) return false;
    category = m_categories[index];
    return true;
}

bool LumoraConfigXml::GetClientGroup(size_t index, ClientGroup& group) const {
    if (index >= m_groups.size()) return false;
    group = m_groups[index];
    return true;
}

}  // namespace player
