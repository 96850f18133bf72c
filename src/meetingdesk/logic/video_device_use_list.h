#pragma once
// Which capture device is in use for which purpose, so that a device chooser
// can leave out a camera that is already taken. Kinds: 0 the camera chosen by
// device switching, 1 the one chosen in the device selection window, 2 the
// second camera. Duplicates are allowed. Instance locks; the operations are
// used on the GUI thread only.

#include <wx/string.h>

#include <list>
#include <memory>

struct VideoDeviceUseEntry {
    VideoDeviceUseEntry(int kind, const wxString& id) : nKind(kind), strDeviceId(id) {}
    int nKind;
    wxString strDeviceId;
};

class VideoDeviceUseList {
public:
    // Made on first use; deleted at process exit or by DestroyInstance.
    static VideoDeviceUseList* Instance();
    static void DestroyInstance();

    virtual ~VideoDeviceUseList() = default;

    // Takes the entry; a null entry is ignored.
    void Add(std::unique_ptr<VideoDeviceUseEntry> entry);
    // The first entry of the kind; nothing when there is none.
    void RemoveKind(int kind);
    // Case-sensitive.
    bool Contains(const wxString& id) const;
    void Clear();
    size_t GetCount() const { return m_entries.size(); }
    const std::list<std::unique_ptr<VideoDeviceUseEntry>>& GetEntries() const { return m_entries; }

private:
    VideoDeviceUseList() = default;
    std::list<std::unique_ptr<VideoDeviceUseEntry>> m_entries;
};
