#pragma once
// The replacement of a trimmed chapter's media by their trimmed copies (<medium>.tmpbak,
// beside each medium). Each copy is renamed over its medium, which is atomic: whatever
// happens to the process, a medium's name holds either the old file or the new one, never
// a part of either. The old file stays beside it as <medium>.tmpold (a hard link, or a
// copy where links are refused) until Commit, so that a failed replacement puts back the
// media replaced before it.

#include <string>
#include <utility>
#include <vector>

namespace player {

class MediaReplacement {
public:
    MediaReplacement() = default;
    // Puts back whatever was replaced and not committed.
    ~MediaReplacement();
    MediaReplacement(const MediaReplacement&) = delete;
    MediaReplacement& operator=(const MediaReplacement&) = delete;

    // Replaces the media in the order given. False (with the medium and the reason in
    // `why`) at the first that cannot be replaced; the media replaced before it are then
    // back as they were. The copies are left to the caller.
    bool Replace(const std::vector<std::string>& media, std::string* why);
    // The replacement stands: the old files go.
    void Commit();
    // Every medium replaced so far gets its old file back.
    void Rollback();

    static std::string CopyPath(const std::string& medium) { return medium + ".tmpbak"; }
    static std::string OldPath(const std::string& medium) { return medium + ".tmpold"; }

private:
    std::vector<std::string> m_replaced;
};

}  // namespace player
