#pragma once
// The participants of the conference. The engine owns the list; the client
// keeps a cache of it that notifications mark stale and the next query
// reloads. Every answer is a private copy of one record, so a caller may keep
// it after the cache has moved on. Used on the GUI thread only.

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "conference_engine/conference_controller.h"

class IUser {
public:
    virtual ~IUser() = default;
    virtual int GetId() const = 0;
    virtual int GetVideoDeviceCount() const = 0;
    virtual int GetAudioDeviceCount() const = 0;
    // Per-channel queries: 0 the main channel, 1 the second; any other is false.
    virtual bool HasVideo(int channel) const = 0;
    virtual bool HasAudio(int channel) const = 0;
    virtual bool IsVideoFlagged(int channel) const = 0;
    virtual bool IsAudioFlagged(int channel) const = 0;
    virtual bool IsVideoOpen(int channel) const = 0;
    virtual bool IsAudioOpen(int channel) const = 0;
    virtual bool IsRemoteVideoOn(int channel) const = 0;
    virtual bool IsRemoteAudioOn(int channel) const = 0;
    virtual bool IsRoleThree() const = 0;
    virtual bool IsPresenter() const = 0;
    virtual bool IsHost() const = 0;
    virtual bool IsCoHost() const = 0;
    virtual bool IsSpeaking() const = 0;
    virtual bool IsSharingScreen() const = 0;
    virtual bool IsRecordingExcluded() const = 0;
    virtual bool HasScreenControl() const = 0;
    virtual bool IsValid() const = 0;
    // Writes the shown name into `out` and returns it.
    virtual wxString& GetDisplayName(wxString& out) const = 0;
    virtual bool IsRequestingToSpeak() const = 0;
    virtual bool IsRequestingControl() const = 0;
    virtual bool IsRecordingEnabled() const = 0;
    virtual bool GetFlag30() const = 0;
    virtual bool IsBoss() const = 0;
    virtual bool IsVideoLocked() const = 0;
    virtual bool CanBeSetAsParticipant() const = 0;
};

class UserImp : public IUser {
public:
    // The empty user: id 0, every flag off, no name.
    UserImp();
    explicit UserImp(const UserRecord& record);

    int GetId() const override { return m_record.id; }
    int GetVideoDeviceCount() const override;
    int GetAudioDeviceCount() const override;
    bool HasVideo(int channel) const override { return Channel(m_record.videoPresent, channel); }
    bool HasAudio(int channel) const override { return Channel(m_record.audioPresent, channel); }
    bool IsVideoFlagged(int channel) const override { return Channel(m_record.videoFlag, channel); }
    bool IsAudioFlagged(int channel) const override { return Channel(m_record.audioFlag, channel); }
    bool IsVideoOpen(int channel) const override { return Channel(m_record.videoOpen, channel); }
    bool IsAudioOpen(int channel) const override { return Channel(m_record.audioOpen, channel); }
    bool IsRemoteVideoOn(int channel) const override {
        return Channel(m_record.remoteVideoOn, channel);
    }
    bool IsRemoteAudioOn(int channel) const override {
        return Channel(m_record.remoteAudioOn, channel);
    }
    bool IsRoleThree() const override { return m_record.role == 3; }
    bool IsPresenter() const override { return m_record.presenter != 0; }
    bool IsHost() const override { return m_record.role == 1; }
    bool IsCoHost() const override { return m_record.role == 2; }
    bool IsSpeaking() const override { return m_record.speaking != 0; }
    bool IsSharingScreen() const override { return m_record.sharingScreen != 0; }
    bool IsRecordingExcluded() const override { return m_record.recordingExcluded != 0; }
    bool HasScreenControl() const override { return m_record.screenControl != 0; }
    bool IsValid() const override { return m_record.id != 0; }
    wxString& GetDisplayName(wxString& out) const override;
    bool IsRequestingToSpeak() const override { return m_record.asksToSpeak != 0; }
    bool IsRequestingControl() const override { return m_record.asksForControl != 0; }
    bool IsRecordingEnabled() const override { return m_record.recordingEnabled != 0; }
    bool GetFlag30() const override { return m_record.flag30 != 0; }
    bool IsBoss() const override { return m_record.boss != 0; }
    bool IsVideoLocked() const override { return m_record.videoLocked != 0; }
    bool CanBeSetAsParticipant() const override { return m_record.mayBecomeParticipant != 0; }

    // The record the engine writes straight into.
    UserRecord* Record() { return &m_record; }
    // The record as copied.
    const UserRecord& GetRecord() const { return m_record; }

    // Copies what the client reads of a record: the name at most 511
    // characters, always terminated.
    static void CopyRecord(const UserRecord& from, UserRecord& to);

private:
    static bool Channel(const uint8_t (&pair)[2], int channel) {
        return (channel == 0 || channel == 1) && pair[channel] != 0;
    }
    UserRecord m_record;
};

// A list answer: the vector owns its users and frees them when it goes.
class UserPtrVector : public std::vector<IUser*> {
public:
    UserPtrVector() = default;
    ~UserPtrVector() { DeleteAll(*this); }
    UserPtrVector(const UserPtrVector&) = delete;
    UserPtrVector& operator=(const UserPtrVector&) = delete;
    // Deletes every element that is not null, then empties the vector.
    static void DeleteAll(std::vector<IUser*>& users);
};

class UserCollection {
public:
    // The process's collection, made on first use from any thread.
    static UserCollection* Instance();
    // Clears the controller of the existing collection when it is this one
    // (a released controller must not stay behind); makes no collection.
    static void ForgetController(IConferenceController* controller);

    UserCollection() = default;
    virtual ~UserCollection() = default;
    UserCollection(const UserCollection&) = delete;
    UserCollection& operator=(const UserCollection&) = delete;

    void SetController(IConferenceController* controller) { m_pController = controller; }
    IConferenceController* GetController() const { return m_pController; }
    void Invalidate() { m_bLoaded = false; }
    bool IsLoaded() const { return m_bLoaded; }

    bool Reload();
    bool EnsureLoaded();
    unsigned GetUserCount();
    int CountSpeakers();
    int CountPendingSpeakRequests();
    int CountPendingControlRequests();

    std::shared_ptr<IUser> GetSelf();
    std::shared_ptr<IUser> GetUserById(int id);
    std::shared_ptr<IUser> GetPresenter();
    std::shared_ptr<IUser> GetHost();
    std::shared_ptr<IUser> GetBoss();
    std::shared_ptr<IUser> GetSpeakingNonBoss();
    std::shared_ptr<IUser> GetScreenSharer();
    std::shared_ptr<IUser> GetUserAt(int index);
    std::shared_ptr<IUser> GetUserByName(const wxString& name);

    void GetAllUsers(std::vector<IUser*>& users);
    void GetUserNames(std::vector<wxString>& names);
    const wxString& GetSummary() const { return m_strSummary; }

    // No engine list is taken longer than user ids can number.
    static constexpr int32_t kMaxUsers = 65535;
    // From this many users on, no summary is written.
    static constexpr unsigned kSummaryUserLimit = 50;
    // The summary's field form of a shown name: "%", "," and "$" escaped, so a
    // name cannot add fields or users to the summary.
    static wxString SummaryName(const wxString& name);

private:
    template <typename Match>
    std::shared_ptr<IUser> FirstMatch(Match match);
    template <typename Match>
    int CountMatching(Match match);
    void AppendSummary(const IUser& user);

    IConferenceController* m_pController = nullptr;
    std::unique_ptr<UserRecord[]> m_pRecords;
    size_t m_nAllocated = 0;
    unsigned m_nCount = 0;
    bool m_bLoaded = false;
    wxString m_strSummary;
};

// Owns the process's collection; Release deletes it (at exit, or in tests).
class UserCollectionHolder {
public:
    static void Release();
};
