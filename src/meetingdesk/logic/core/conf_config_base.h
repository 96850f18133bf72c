#pragma once
// The conference client's read-only ini file: loaded once into memory from a
// file that other programs wrote (the launcher's conference parameters, the
// profile's conf_record.ini) and read from there. Nothing is written back to
// disk. The names match the configuration store's class, so it lives in the
// client's namespace.

#include <wx/string.h>

#include <memory>
#include <optional>
#include <string>

#include "config/ini_keys.h"

class wxFileConfig;

namespace meetingdesk {

// Larger files are not settings: they are refused before anything is read.
constexpr size_t kMaxConfFileBytes = 4u << 20;

// The whole file, or std::nullopt when the path names no regular file, the
// file is larger than kMaxConfFileBytes or cannot be read.
std::optional<std::string> ReadConfFileBytes(const wxString& path);

// Joins a folder and a name with one "/" between them, however the folder ends.
wxString JoinConfPath(const wxString& folder, const wxString& name);

class CConfigBase {
public:
    CConfigBase();
    virtual ~CConfigBase();
    CConfigBase(const CConfigBase&) = delete;
    CConfigBase& operator=(const CConfigBase&) = delete;

    // True when open; an open base is not reloaded. False for an empty path,
    // a missing file or one that cannot be read. The text may be UTF-8 with or
    // without a byte-order mark, or UTF-16 (see config/ini_text.h); values are
    // taken as they stand (no environment variables are expanded).
    virtual bool Open(const wxString& path);
    // The base has nothing to read: false.
    virtual bool Read() { return false; }
    // Drops the loaded file; nothing while closed.
    virtual void Close();
    // The loaded copy has no file of its own: nothing reaches the disk. False
    // while closed.
    virtual bool Flush();
    virtual bool IsOpen() const { return m_bOpen; }

    // The current group; keys without a leading "/" are read in it.
    void SetPath(const wxString& group);
    bool HasGroup(const wxString& group) const;
    // Empty while closed.
    wxString GetPath() const;

    // True when the key was found and holds a value of the type; otherwise the
    // default is stored (where one is given) and the result is false. While
    // closed they return false and leave the output as it is. A boolean is any
    // whole number, true when not 0; ReadInt keeps the value within int.
    bool ReadBool(const wxString& key, bool* out, bool def) const;
    bool ReadLong(const wxString& key, long* out, long def) const;
    bool ReadInt(const wxString& key, int* out) const;
    bool ReadInt(const wxString& key, int* out, int def) const;
    bool ReadDouble(const wxString& key, double* out, double def) const;
    bool ReadString(const wxString& key, wxString* out) const;
    bool ReadString(const wxString& key, wxString* out, const wxString& def) const;
    // The same for a key of the configuration store's tables, with its default.
    bool Read(const BoolKey& key, bool* out) const;
    bool Read(const IntKey& key, int* out) const;
    // Change the loaded copy only.
    bool WriteBool(const wxString& key, bool value);
    bool WriteLong(const wxString& key, long value);
    bool WriteDouble(const wxString& key, double value);
    bool WriteString(const wxString& key, const wxString& value);

private:
    std::unique_ptr<wxFileConfig> m_pFile;
    bool m_bOpen = false;
};

}  // namespace meetingdesk
