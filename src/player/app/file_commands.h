#pragma once
// The frame's commands of opening and saving recordings:
// - OpenFileCommand, File > Open: the file chosen, info.xml unpacked at once into a new
//   work folder, the rest on an unpacking thread whose 11001 events follow;
// - ShowProgressDlgCmmd (11001): moves the open-progress dialog and, at 100, loads the
//   unpacked recording (or merges it into the open one, after asking);
// - SaveFileCommand (11014): packs the work folder into the container beside its target
//   and renames it over it, while a progress dialog follows the packing.

#include <wx/string.h>

#include <memory>

#include "document/auto_open_file_command.h"
#include "document/zyph_packer.h"
#include "util/work_item_command.h"

class LumoraPlayerFrame;
class MainFrameHelper;
class wxProgressDialog;

// The wildcard of the file dialogs ("All files" only for Save As).
inline constexpr const char* kZyphWildcard = "Fiddlenark files (*.zyph)|*.zyph";

class OpenFileCommand : public IWorkItemCommand {
public:
    explicit OpenFileCommand(MainFrameHelper* helper);
    ~OpenFileCommand() override;

    // True when the unpacking thread runs; false when the user cancelled or an error
    // was shown (the work folder of the attempt is then gone).
    bool Execute() override;
    bool Execute(wxCommandEvent&) override { return true; }

    bool ChooseFile();
    bool ExtractInfo();
    bool StartExtractThread();

    const wxString& GetDocumentPath() const { return m_strDocumentPath; }
    const wxString& GetWorkDir() const { return m_strWorkDir; }

private:
    MainFrameHelper* m_pFrameHelper;
    wxString m_strDocumentPath;
    wxString m_strWorkDir;
    std::unique_ptr<player::AutoOpenFileCommand> m_pOpener;
};

class ShowProgressDlgCmmd : public IWorkItemCommand {
public:
    explicit ShowProgressDlgCmmd(MainFrameHelper* helper) : m_pFrameHelper(helper) {}
    bool Execute() override { return true; }
    bool Execute(wxCommandEvent& event) override;

private:
    // The unpacked recording merged into the open one; false when it could not be read.
    bool MergeInto(LumoraPlayerFrame* frame, const wxString& folder);

    MainFrameHelper* m_pFrameHelper;
    int m_nLastProgress = 0;
};

class SaveFileCommand : public IWorkItemCommand {
public:
    SaveFileCommand(LumoraPlayerFrame* frame, const wxString& sourceFolder,
                    const wxString& targetPath, bool directWrite);
    ~SaveFileCommand() override;

    // True when the container was written completely and renamed over the target; the
    // document then counts as unchanged at once. False leaves the old container as it
    // was, no file beside it, and the document changed.
    bool Execute() override;
    // The packing's progress: 100 closes the dialog; a negative value is an error.
    bool Execute(wxCommandEvent& event) override;

    void SetDirectWrite(bool directWrite) { m_bDirectWrite = directWrite; }
    void SetSourceFolder(const wxString& folder) { m_strSourceFolder = folder; }
    void SetTargetPath(const wxString& path) { m_strTargetPath = path; }
    bool IsDirectWrite() const { return m_bDirectWrite; }
    bool HasProgress() const { return m_pProgress != nullptr; }
    // Why the last save failed.
    const wxString& GetLastError() const { return m_strError; }

private:
    bool ShowProgress();
    bool ZipFolder(const wxString& sourceFolder, const wxString& targetPath);
    void CloseProgress();

    wxProgressDialog* m_pProgress = nullptr;
    LumoraPlayerFrame* m_pFrame;
    wxString m_strTargetPath;
    wxString m_strSourceFolder;
    player::ZipZyphCallback m_callback;
    bool m_bDirectWrite;
    wxString m_strError;
};
