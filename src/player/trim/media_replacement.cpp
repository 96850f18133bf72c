/*
 * Swaps a list of files for their prepared copies as one step that can be undone. Each medium has
 * its copy checked, its old file kept and the copy renamed over it, and only then enters
 * m_replaced. Commit and Rollback both empty that list, and the destructor rolls back, so a
 * replacement lasts only if Commit is called. A second Replace before Commit adds to the same
 * list, and its failure undoes both.
 */
#include "trim/media_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/digest_copy.h"
#include "platform/core/log.h"

namespace player {

namespace {

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// A copy of the bytes, flushed to the disk before it counts.
bool CopyBytes(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        const int saved = errno;
        ::close(in);
        errno = saved;
        return false;
    }
    bool ok = v7::platform::CopyBytes(in, out);
    const int saved = errno;
    ok = ok && ::fsync(out) == 0;
    // The close stands first in the expression so that it runs even after a failure; an error it
    // reports also spoils the copy.
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok) {
        if (::unlink(to.c_str()) != 0)
            V7_LOG_WARN("player", "cannot remove the unfinished copy %s: %s", to.c_str(),
                        std::strerror(errno));
        // The number is set last, as the calls above may have changed it; it is never 0, so Reason
        // has an error to name.
        errno = saved ? saved : EIO;
    }
    return ok;
}

// The old file kept under a second name.
bool KeepOld(const std::string& medium, const std::string& old) {
    // One left over is replaced: the link below fails, and says why, if it stays.
    if (Exists(old)) (void)::unlink(old.c_str());
    if (::link(medium.c_str(), old.c_str()) == 0) return true;
    // With these errors a link is refused but a copy may still work. Any other one ends the
    // attempt, with errno left for Reason.
    if (errno != EPERM && errno != EXDEV && errno != EMLINK && errno != ENOTSUP) return false;
    return CopyBytes(medium, old);
}

std::string Reason(const std::string& medium) { return medium + ": " + std::strerror(errno); }

}  // namespace

MediaReplacement::~MediaReplacement() { Rollback(); }

bool MediaReplacement::Replace(const std::vector<std::string>& media, std::string* why) {
    for (const std::string& medium : media) {
        const std::string copy = CopyPath(medium);
        const std::string old = OldPath(medium);
        struct stat facts {};
        // A medium listed twice fails here the second time, because the first rename used up its
        // copy.
        const bool found = ::stat(copy.c_str(), &facts) == 0;
        if (!found || !S_ISREG(facts.st_mode)) {
            if (why)
                *why = medium + ": " +
                       (found ? "its trimmed copy is not a file" : std::strerror(errno));
            Rollback();
            return false;
        }
        if (!KeepOld(medium, old)) {
            if (why) *why = Reason(medium);
            Rollback();
            return false;
        }
        if (::rename(copy.c_str(), medium.c_str()) != 0) {
            // The reason is taken before the calls below can change errno.
            if (why) *why = Reason(medium);
            // The medium is still in place: the kept copy is only a spare.
            (void)::unlink(old.c_str());
            Rollback();
            return false;
        }
        m_replaced.push_back(medium);
    }
    return true;
}

void MediaReplacement::Commit() {
    for (const std::string& medium : m_replaced) {
        const std::string old = OldPath(medium);
        if (::unlink(old.c_str()) != 0)
            V7_LOG_WARN("player", "cannot remove the untrimmed copy %s: %s", old.c_str(),
                        std::strerror(errno));
    }
    m_replaced.clear();
}

void MediaReplacement::Rollback() {
    // The list holds only media whose rename succeeded, so each has an old file to put back. One
    // that fails is logged and the rest still go on.
    for (auto it = m_replaced.rbegin(); it != m_replaced.rend(); ++it) {
        const std::string old = OldPath(*it);
        if (::rename(old.c_str(), it->c_str()) != 0)
            V7_LOG_ERROR("player", "cannot put the untrimmed %s back from %s: %s", it->c_str(),
                         old.c_str(), std::strerror(errno));
    }
    m_replaced.clear();
}

}  // namespace player
