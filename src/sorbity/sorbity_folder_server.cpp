#include "sorbity_folder_server.h"

#include "platform/core/debug_trace.h"

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <sys/stat.h>
#include <wx/filename.h>
#include <wx/filesys.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace sorbity {
namespace {

// Everything a page loads comes from its own server (its folder) or from data
// it holds itself: no other scheme, host, port or file, for frames, workers and
// forms too.
constexpr const char* kContentPolicy =
    "default-src 'self' data: blob: 'unsafe-inline' 'unsafe-eval'; frame-src 'self'; child-src 'self'; "
    "worker-src 'self' blob:; form-action 'self'; base-uri 'self'; object-src 'none'";

// The regular file below `root` that a request's path (below the server's
// secret folder, still escaped) names, links and ".." resolved; empty when it
// names none, or one outside the folder.
std::string FileBelow(const std::string& root, const std::string& escapedPath) {
    // NULL for an escaped NUL or "/" as well.
    std::unique_ptr<char, decltype(&g_free)> path(g_uri_unescape_string(escapedPath.c_str(), "/"),
                                                  g_free);
    if (!path) return {};
    const std::string joined = root + "/" + path.get();
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(joined.c_str(), nullptr),
                                                     std::free);
    if (!real) return {};
    const std::string resolved = real.get();
    const std::string inside = root == "/" ? root : root + "/";
    if (resolved.compare(0, inside.size(), inside) != 0 || resolved.size() == inside.size())
        return {};
    // Not a folder, nor a pipe or a device whose opening could wait for ever.
    struct stat status {};
    if (::stat(resolved.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
    return resolved;
}

std::string ContentTypeOf(const std::string& path) {
    // The types whose reading the engine decides by them; others as the system guesses.
    static constexpr struct {
        const char* extension;
        const char* type;
    } kTypes[] = {{"htm", "text/html"},         {"html", "text/html"}, {"xml", "text/xml"},
                  {"js", "text/javascript"},    {"css", "text/css"},   {"svg", "image/svg+xml"},
                  {"json", "application/json"}, {"txt", "text/plain"}, {"mp4", "video/mp4"},
                  {"mp3", "audio/mpeg"}};
    const wxString extension = wxFileName(wxString::FromUTF8(path)).GetExt().Lower();
    for (const auto& t : kTypes) {
        if (extension == t.extension) return t.type;
    }
    std::unique_ptr<char, decltype(&g_free)> guessed(
        g_content_type_guess(path.c_str(), nullptr, 0, nullptr), g_free);
    std::unique_ptr<char, decltype(&g_free)> type(
        guessed ? g_content_type_get_mime_type(guessed.get()) : nullptr, g_free);
    return type ? type.get() : "application/octet-stream";
}

// 128 bits from the system's source of randomness, in hex.
std::string SecretFolderName() {
    std::random_device random;
    std::string name;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
        name += part;
    }
    return name;
}

}  // namespace

struct FolderServer::Impl {
    SoupServer* pServer = nullptr;  // owned
    std::string strRoot;            // the folder, links resolved
    std::string strPrefix;          // "/<secret>/": the path every answer lies below
    wxString strBase;               // "http://127.0.0.1:<port>/<secret>/"
    wxString strFolderUrl;          // the folder's file URL, ending in "/"

    ~Impl() {
        if (!pServer) return;
        soup_server_disconnect(pServer);
        g_object_unref(pServer);
    }

    static void Answer(SoupServer*, SoupMessage* message, const char*, GHashTable*,
                       SoupClientContext*, gpointer data) {
        static_cast<Impl*>(data)->AnswerMessage(message);
    }

    void AnswerMessage(SoupMessage* message) const {
        if (message->method != SOUP_METHOD_GET && message->method != SOUP_METHOD_HEAD) {
            soup_message_set_status(message, SOUP_STATUS_METHOD_NOT_ALLOWED);
            return;
        }
        // The path as the request wrote it, its escapes kept.
        SoupURI* uri = soup_message_get_uri(message);
        const std::string path = uri && soup_uri_get_path(uri) ? soup_uri_get_path(uri) : "";
        const bool below = path.compare(0, strPrefix.size(), strPrefix) == 0;
        const std::string asked = below ? path.substr(strPrefix.size()) : path;
        const std::string file = below ? FileBelow(strRoot, asked) : std::string();
        GError* error = nullptr;
        GMappedFile* mapped =
            file.empty() ? nullptr : g_mapped_file_new(file.c_str(), FALSE, &error);
        if (!mapped) {
            if (error) g_error_free(error);
            v7::platform::DebugTrace("Sorbity: refused to read " + asked);
            soup_message_set_status(message, SOUP_STATUS_NOT_FOUND);
            return;
        }
        // The whole file as the body: the server answers a range of it by itself.
        const gsize length = g_mapped_file_get_length(mapped);
        const char* contents = length > 0 ? g_mapped_file_get_contents(mapped) : "";
        SoupBuffer* body = soup_buffer_new_with_owner(
            contents, length, mapped, reinterpret_cast<GDestroyNotify>(g_mapped_file_unref));
        soup_message_body_append_buffer(message->response_body, body);
        soup_buffer_free(body);
        soup_message_headers_set_content_type(message->response_headers,
                                              ContentTypeOf(file).c_str(), nullptr);
        soup_message_headers_replace(message->response_headers, "Content-Security-Policy",
                                     kContentPolicy);
        soup_message_headers_replace(message->response_headers, "Cache-Control", "no-store");
        soup_message_set_status(message, SOUP_STATUS_OK);
    }
};

FolderServer::FolderServer() : m_impl(std::make_unique<Impl>()) {}

FolderServer::~FolderServer() = default;

bool FolderServer::Start(const wxString& folder) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.utf8_str(), nullptr),
                                                     std::free);
    if (!real) {
        v7::platform::DebugTrace("Sorbity: cannot read the folder " + folder.utf8_string());
        return false;
    }
    m_impl->strRoot = real.get();
    m_impl->strPrefix = "/" + SecretFolderName() + "/";
    m_impl->strFolderUrl = wxFileSystem::FileNameToURL(wxFileName::DirName(folder));
    if (!m_impl->strFolderUrl.EndsWith("/")) m_impl->strFolderUrl += "/";
    // Raw paths: a request's path comes with its escapes, decoded once here.
    m_impl->pServer =
        soup_server_new(SOUP_SERVER_SERVER_HEADER, "Sorbity", SOUP_SERVER_RAW_PATHS, TRUE, nullptr);
    soup_server_add_handler(m_impl->pServer, nullptr, &Impl::Answer, m_impl.get(), nullptr);
    GError* error = nullptr;
    if (!soup_server_listen_local(m_impl->pServer, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
        v7::platform::DebugTrace(std::string("Sorbity: cannot serve the page's folder: ") +
                                 (error ? error->message : "no reason given"));
        if (error) g_error_free(error);
        return false;
    }
    GSList* uris = soup_server_get_uris(m_impl->pServer);
    const guint port = uris ? soup_uri_get_port(static_cast<SoupURI*>(uris->data)) : 0;
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(soup_uri_free));
    if (port == 0) return false;
    m_impl->strBase =
        wxString::Format("http://127.0.0.1:%u", port) + wxString::FromUTF8(m_impl->strPrefix);
    return true;
}

wxString FolderServer::UrlOf(const wxString& escapedPath) const {
    return m_impl->strBase + escapedPath;
}

wxString FolderServer::FileUrlOf(const wxString& url) const {
    if (m_impl->strBase.empty() || !url.StartsWith(m_impl->strBase)) return url;
    return m_impl->strFolderUrl + url.substr(m_impl->strBase.size());
}

}  // namespace sorbity
