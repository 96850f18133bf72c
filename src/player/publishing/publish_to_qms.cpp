// The road to the management server, after PublishToNetwork has logged the author in.
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <memory>

#include "account/session/login_session.h"
#include "document/info_xml.h"
#include "document/pl7_info_profile.h"
#include "publishing/network_publishing.h"
#include "publishing/publish_text.h"
#include "publishing/publishing_helper.h"
#include "util/player_helpers.h"

namespace player {

namespace {

wxString JoinGroupIds(const std::vector<GroupEntry>& groups) {
    wxString joined;
    for (size_t i = 0; i < groups.size(); ++i) {
        if (i) joined += "|";
        joined += groups[i].id;
    }
    return joined;
}

}  // namespace

int NetworkPublishing::PublishToQMS(const wxString& userId, const wxString& server,
                                    const wxString& userName, const wxString& serverType,
                                    const std::vector<RoleEntry>& roles) {
    m_lumoraConfig.Reset();
    const bool useHttps = m_publishInfo.useHttps;
    m_publishInfo = PublishInfo();
    m_publishInfo.useHttps = useHttps;
    if (!GetDocument().IsLoaded() || !m_publisher) return kPublishFailed;
    if (!EnsureCourseId()) return kPublishFailed;

    PublishingHelper helper(m_strConfigDir);
    if (!OpenServerConfiguration(helper)) return kPublishFailed;
    if (!CheckServerSettings(helper)) return kPublishFailed;

    LoadPublishInfo(m_publishInfo);
    helper.FillPublishInfo(m_publishInfo);
    m_publishInfo.authorId = userId;
    m_publishInfo.serverAddress = server;
    m_publishInfo.authorName = userName;
    // The client's own requests (the group search, the LMS lists) take the settings'
    // proxy from here on, the first publish too.
    m_publisher->SetProxy(m_publishInfo.proxyServer, m_publishInfo.proxyUserName,
                          m_publishInfo.proxyPassword, m_publishInfo.proxyPort,
                          m_publishInfo.proxyUseType);
    m_publisher->SetLmsProxy(m_publishInfo.proxyServer, m_publishInfo.proxyUserName,
                             m_publishInfo.proxyPassword, m_publishInfo.proxyPort,
                             m_publishInfo.proxyUseType);

    m_overQuota = false;
    if (!FetchUserConfiguration()) return kPublishFailed;
    if (m_overQuota) {
        Ask(_("Your account is over quota"), _("Warning"), wxOK | wxCENTRE | wxICON_EXCLAMATION);
        return kPublishStopped;
    }
    if (HasScheduleId()) {
        PublishingHelper::ReadInfoValues(m_publishInfo, GetDocument());
        m_publishInfo.authorName = userName;
    }

    if (!ShowPublishDialog(serverType, roles)) return kPublishStopped;
    if (m_publishInfo.authorName.empty()) m_publishInfo.authorName = userName;

    // The LMS block of an earlier publication leaves the document only together with
    // the confirmed course information: a copy goes back to its place among Info's
    // children if the writer fails. Its place is kept as a count, since the writer
    // replaces whole sections and its neighbour may be gone by then.
    wxXmlNode* info = Find("Info");
    std::unique_ptr<wxXmlNode> earlierBB;
    size_t bbPlace = 0;
    if (wxXmlNode* bb = info ? FindSiblingElement(info->GetChildren(), "BB") : nullptr) {
        for (wxXmlNode* child = info->GetChildren(); child && child != bb; child = child->GetNext())
            ++bbPlace;
        earlierBB = std::make_unique<wxXmlNode>(*bb);
        if (!RemoveBBSection(info)) earlierBB.reset();
    }
    if (!WriteCourseInfo()) {
        if (earlierBB) {
            wxXmlNode* at = info->GetChildren();
            for (size_t i = 0; at && i < bbPlace; ++i) at = at->GetNext();
            if (at)
                info->InsertChild(earlierBB.release(), at);
            else
                info->AddChild(earlierBB.release());
        }
        return kPublishFailed;
    }

    const int uploaded = RunUploadSequence();
    if (uploaded != kPublishDone) return uploaded;

    helper.SetPublishNotes(m_publishInfo.publishNotes);
    helper.SetPublishMP3(m_publishInfo.publishMp3);
    helper.SetPublishMP4(m_publishInfo.publishMp4);
    helper.SetPodcastCat(m_publishInfo.podcastCategory);
    helper.SetAuthType(m_publishInfo.securityType);
    if (m_publishInfo.securityType == kSecurityAccessCode)
        helper.SetAuthValue(EncryptText(m_publishInfo.accessCode));
    else if (m_publishInfo.securityType == kSecurityGroups)
        helper.SetAuthValue(JoinGroupIds(m_publishInfo.securityGroups));
    helper.SaveGeneralIni();
    return kPublishDone;
}

}  // namespace player
