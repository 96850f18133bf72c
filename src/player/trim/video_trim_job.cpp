// The trim job of the video trim dialog: the MP4 editor writes each medium's kept ranges
// into <medium>.tmpbak on its own threads while the progress window shows how far it came;
// when every medium is written the media are replaced by their copies and only then is the
// chapter rewritten in info.xml. Everything here runs on the GUI thread, driven by the
// events the status receiver and the progress window's handlers post.
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/xml/xml.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/lumora_player_frame.h"
#include "app/player_prompts.h"
#include "controls/slider_ctrl.h"
#include "document/chapter_edit.h"
#include "document/chapter_navigation.h"
#include "document/main_frame_helper.h"
#include "document/pl7_info_profile.h"
#include "platform/core/log.h"
#include "playback/video_render_engine.h"
#include "trim/media_replacement.h"
#include "trim/trim_edit_list.h"
#include "trim/video_trim_dialog.h"
#include "trim/video_trim_progress_dlg.h"
#include "util/player_log.h"

namespace {

VideoTrimDialog::EditorFactory& EditorFactorySlot() {
    static VideoTrimDialog::EditorFactory factory;
    return factory;
}

int& PauseSlot() {
    static int ms = 1000;
    return ms;
}

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// A file, or an empty folder left where a file was to be.
void RemoveIfThere(const std::string& path) {
    if (Exists(path) && std::remove(path.c_str()) != 0)
        V7_LOG_WARN("player", "cannot remove %s: %s", path.c_str(), std::strerror(errno));
}

wxString DiskFullText() { return _("Failed to edit file, please check if your disk is full"); }

// What the box says of a job the editor could not finish: a full disk as ever, else the
// editor's own reason, which names what a person can change (another source, another cut).
wxString EditorFailureText(int failure, const wxString& reason) {
    if (failure == kEditorFailureDiskFull) return DiskFullText();
    if (reason.empty()) return _("The recording cannot be cut here.");
    if (failure == kEditorFailureVideo)
        return wxString::Format(_("The recording's video cannot be cut here: %s"), reason);
    return wxString::Format(_("The recording cannot be cut here: %s"), reason);
}

}  // namespace

PlayerPrompts& TrimDialogPrompts();

void VideoTrimDialog::SetEditorFactory(EditorFactory factory) {
    EditorFactorySlot() = std::move(factory);
}
void VideoTrimDialog::SetJobPauseMs(int ms) { PauseSlot() = std::max(0, ms); }

void VideoTrimDialog::JobPause() {
    if (PauseSlot() > 0) wxMilliSleep(static_cast<unsigned long>(PauseSlot()));
}

void VideoTrimDialog::ReleaseEditor() {
    if (!m_pEditor) return;
    // Detached first: once SetStatusEvent returned no status is being delivered, and the
    // stop of a job still running reports to nobody.
    // False only without a job, and then there is nothing to detach or stop.
    (void)m_pEditor->SetStatusEvent(nullptr);
    // False when no job runs, which is as good.
    (void)m_pEditor->Stop();
    ReleaseMP4Editor(m_pEditor);
    m_pEditor = nullptr;
}

void VideoTrimDialog::StopJob() {
    ReleaseEditor();
    m_segments.clear();
    m_pReceiver.reset();
    RemoveTrimmedCopies();
}

void VideoTrimDialog::RemoveTrimmedCopies() {
    for (size_t i = 0; i < m_paths.size(); ++i)
        RemoveIfThere(Utf8(TrimmedPath(static_cast<int>(i))));
}

void VideoTrimDialog::ShowJobError(const wxString& text) {
    // The box goes when it is answered: the log keeps why the trim failed.
    player::WriteLog("video trim failed: " + text);
    // An OK box: the answer says nothing.
    (void)TrimDialogPrompts().MessageBox(this, text, _("Error"), wxOK | wxICON_ERROR | wxCENTRE);
}

bool VideoTrimDialog::StartTrim(int index) {
    m_strTrimFailure.clear();
    auto fail = [this](const wxString& why) {
        m_strTrimFailure = why;
        return false;
    };
    // The editor reads the files the engine has open; its play threads end first.
    if (m_pEngine) m_pEngine->Stop();
    // A file it cannot open is logged and told to the user there.
    if (m_pEngine && !m_pEngine->IsOpened()) (void)OpenMedia();
    ResetPlayControls();

    ReleaseEditor();
    // A new job starts with a window of its own, also when the receiver of a cancelled one
    // has not heard yet that its editor stopped.
    if (index == 0) m_pReceiver.reset();
    m_pEditor = EditorFactorySlot() ? EditorFactorySlot()() : CreateMP4Editor();
    if (!m_pEditor) return fail(_("The MP4 editor cannot be made."));

    const player::ChapterNode chapter =
        player::ChapterNodeManager::GetInstance()->GetCurrentChapter();
    if (!chapter.GetElement()) {
        ReleaseEditor();
        if (m_pEngine) m_pEngine->Close();
        return fail(_("There is no current chapter to trim."));
    }
    if (index < 0 || index >= chapter.GetMediaList().GetCount() ||
        index >= static_cast<int>(m_paths.size())) {
        ReleaseEditor();
        return fail(_("The chapter has no such medium."));
    }
    auto* engine = dynamic_cast<VideoRenderEngine*>(m_pEngine.get());
    MP4FileContext* file = engine ? &engine->GetContext(index == 0 ? VideoRenderEngine::kSecondary
                                                                   : VideoRenderEngine::kPrimary)
                                  : nullptr;
    if (!file || !file->IsOpen()) {
        ReleaseEditor();
        return fail(wxString::Format(_("Cannot open %s file!"), m_paths[index]));
    }
    const player::MediaNode& medium = chapter.GetMediaList().GetMediaNode(index);
    const wxString name = m_paths[index].AfterLast('/');

    auto params = std::make_unique<MP4EditorParams>();
    params->strSourcePath = Utf8(m_paths[index]);
    params->strTargetPath = Utf8(TrimmedPath(index));
    params->bHasVideo = file->HasVideo() ? 1 : 0;
    params->bHasAudio = file->HasAudio() ? 1 : 0;
    params->nWidth = static_cast<uint16_t>(file->GetVideoWidth());
    params->nHeight = static_cast<uint16_t>(file->GetVideoHeight());
    params->nVideoBitRate = medium.nVideoBitRate;
    params->nFrameRate = static_cast<uint16_t>(medium.nFrameRate);
    params->nKeyInterval = static_cast<uint16_t>(medium.nKeyFrameRate);
    params->nAudioSampleRate = static_cast<uint16_t>(file->GetAudioTimeScale());
    // A medium without sound (a shared screen) has no sound configuration to read.
    if (file->HasAudio()) {
        std::vector<uint8_t> config;
        if (!file->GetAudioConfig(&config) || config.empty() ||
            config.size() > MP4EditorParams::kDataBytes) {
            ReleaseEditor();
            if (m_pEngine) m_pEngine->Close();
            return fail(wxString::Format(_("The sound of %s cannot be read."), name));
        }
        std::memcpy(params->audioConfig, config.data(), config.size());
        params->nAudioConfigLength = static_cast<uint16_t>(config.size());
    }
    if (file->HasVideo()) {
        H264ParameterSets sets;
        const bool found = file->GetH264ParameterSets(&sets) == ParameterSetsResult::kFound &&
                           !sets.sequenceSets.empty() && !sets.pictureSets.empty() &&
                           sets.sequenceSets.back().size() <= MP4EditorParams::kDataBytes &&
                           sets.pictureSets.back().size() <= MP4EditorParams::kDataBytes;
        if (!found) {
            ReleaseEditor();
            if (m_pEngine) m_pEngine->Close();
            return fail(wxString::Format(_("The video of %s cannot be read."), name));
        }
        const std::vector<uint8_t>& sps = sets.sequenceSets.back();
        const std::vector<uint8_t>& pps = sets.pictureSets.back();
        std::memcpy(params->sps, sps.data(), sps.size());
        params->nSpsLength = static_cast<uint16_t>(sps.size());
        std::memcpy(params->pps, pps.data(), pps.size());
        params->nPpsLength = static_cast<uint16_t>(pps.size());
    }
    if (!BuildEditSegments(*file, params->strSourcePath)) {
        const wxString why = m_strTrimFailure;
        ReleaseEditor();
        return fail(why);
    }

    if (!m_pReceiver) {
        m_pReceiver = std::make_unique<VideoTrimCallBackProgressDlg>(this, name);
        // The window is looked for just below; without one the job reports nowhere.
        (void)m_pReceiver->ShowProgressDialog();
        if (VideoTrimProgressDlg* window = m_pReceiver->GetProgressDialog()) {
            window->Bind(wxEVT_BUTTON, &VideoTrimDialog::OnProgressCancel, this, wxID_CANCEL);
            window->Bind(wxEVT_CLOSE_WINDOW, &VideoTrimDialog::OnProgressClose, this);
        }
    }
    m_pReceiver->SetFileName(name);
    // False only without an editor, which the caller has made.
    (void)m_pEditor->SetStatusEvent(m_pReceiver.get());
    // A save that closing the dialog started cannot be cancelled with that button.
    if (m_bClosing) m_pReceiver->EnableCancel(false);

    std::vector<VelMP4EditorDataParam*> segments;
    for (VelMP4EditorDataParam& segment : m_segments) segments.push_back(&segment);
    const bool started = m_pEditor->SetParams(params.get()) && m_pEditor->Start(segments);
    m_nPhase = index;
    if (started) return true;
    // The editor took neither the parameters nor the segments, and says no more.
    m_strTrimFailure = EditorFailureText(kEditorFailureOther, wxString());
    if (index == 0) {
        // Nothing of the job is left: no window, no editor, no copy.
        StopJob();
        PlayFrom(0, false);
    }
    return false;
}

bool VideoTrimDialog::BuildEditSegments(MP4FileContext& file, const std::string& path) {
    m_segments.clear();
    auto* engine = dynamic_cast<VideoRenderEngine*>(m_pEngine.get());
    if (!engine || !file.IsOpen()) {
        m_strTrimFailure = _("The medium is not open.");
        return false;
    }
    const VideoRenderEngine::Medium medium =
        &file == &engine->GetContext(VideoRenderEngine::kPrimary) ? VideoRenderEngine::kPrimary
                                                                  : VideoRenderEngine::kSecondary;
    const bool video = file.HasVideo();
    if (!video && !file.HasAudio()) {
        m_strTrimFailure = _("The medium has neither video nor sound.");
        return false;
    }
    const uint32_t scale = video ? file.GetVideoTimeScale() : file.GetAudioTimeScale();
    const int64_t duration = video ? file.GetVideoDuration() : file.GetAudioDuration();
    const uint32_t count = video ? file.GetVideoSampleCount() : file.GetAudioSampleCount();
    const double whole =
        scale > 0 && duration > 0 ? std::trunc(static_cast<double>(duration) / scale) : 0.0;
    const double length = scale > 0 && duration > 0 ? static_cast<double>(duration) / scale : 0.0;
    const wxString unmapped = _("A part of the medium to keep cannot be found in the file.");
    // The editor counts pictures in the order they are shown: where B-frames show them out
    // of their coding order, the sample presented at a time is not the picture of its number.
    std::vector<uint32_t> pictures;
    if (video && file.HasVideoCompositionOffsets()) {
        pictures = MP4EditorPicturesOfSamples(path);
        if (pictures.size() != count) {
            m_strTrimFailure = unmapped;
            return false;
        }
    }
    auto picture = [&](uint32_t sample) {
        return sample >= 1 && sample <= pictures.size() ? pictures[sample - 1] : sample;
    };
    for (const auto& [s, e] : m_pSectionList->GetCutRanges()) {
        // A range from this medium's end on (the other medium of a chapter may be longer)
        // keeps nothing of it.
        if (s >= length) continue;
        SeekSamples at;
        if (!engine->FindSeekSamples(s, medium, false, &at)) {
            // Dropping the range would silently lose what the user kept.
            m_segments.clear();
            m_strTrimFailure = unmapped;
            return false;
        }
        const uint32_t first = video ? picture(at.nVideoSample) : at.nSoundSample;
        uint32_t last = count;
        if (whole > e) {
            SeekSamples end;
            const bool found = engine->FindSeekSamples(e, medium, false, &end);
            const uint32_t id = video ? picture(end.nVideoSample) : end.nSoundSample;
            if (!found || id == 0) {
                m_segments.clear();
                m_strTrimFailure = unmapped;
                return false;
            }
            // The picture at e begins the cut that follows: the range ends before it.
            last = id - 1;
        }
        if (first == 0) {
            m_segments.clear();
            m_strTrimFailure = unmapped;
            return false;
        }
        if (last < first) continue;  // shorter than one sample
        VelMP4EditorDataParam segment;
        segment.nKind = 0;
        segment.nFirst = first;
        segment.nLast = last;
        segment.pItem = nullptr;
        segment.bAudioOnly = video ? 0 : 1;
        m_segments.push_back(segment);
    }
    if (m_segments.empty()) {
        m_strTrimFailure = _("The sections leave nothing of the medium to keep.");
        return false;
    }
    return true;
}

void VideoTrimDialog::OnProgressCancel(wxCommandEvent& event) {
    QueueEvent(new wxCommandEvent(TrimJobEventType(ID_TRIM_JOB_CANCEL), ID_TRIM_JOB_CANCEL));
    event.Skip();
}

void VideoTrimDialog::OnProgressClose(wxCloseEvent& event) {
    event.Skip();
    VideoTrimProgressDlg* window = m_pReceiver ? m_pReceiver->GetProgressDialog() : nullptr;
    if (!window) return;
    // With Cancel enabled the toolkit's closing presses it, which posts the request.
    wxWindow* cancel = window->FindWindow(wxID_CANCEL);
    if (cancel && cancel->IsEnabled()) return;
    if (window->GetLastProgress() > 99) return;
    QueueEvent(new wxCommandEvent(TrimJobEventType(ID_TRIM_JOB_CANCEL), ID_TRIM_JOB_CANCEL));
}

void VideoTrimDialog::OnJobEvent(wxCommandEvent& event) {
    switch (event.GetEventType()) {
        case ID_TRIM_JOB_DONE: {
            if (!m_pReceiver || m_bCancelled) return;
            MediumResult result;
            result.nSize = (static_cast<uint64_t>(m_pReceiver->GetSizeHigh()) << 32) |
                           m_pReceiver->GetSizeLow();
            result.nDuration = m_pReceiver->GetDuration();
            if (m_nPhase == 0 && m_paths.size() == 2) {
                m_firstResult = result;
                if (m_pEditor) {
                    // The editor is there: detaching it cannot fail.
                    (void)m_pEditor->SetStatusEvent(nullptr);
                    JobPause();
                }
                if (!StartTrim(1)) {
                    // The first copy is written but the job cannot go on: it ends as a
                    // failure, every copy removed.
                    const wxString why = m_strTrimFailure.empty()
                                             ? EditorFailureText(kEditorFailureOther, wxString())
                                             : m_strTrimFailure;
                    FinishTrim();
                    ShowJobError(why);
                }
                return;
            }
            m_lastResult = result;
            m_pReceiver->EnableCancel(false);
            if (m_pEditor) {
                // The editor is there: detaching it cannot fail.
                (void)m_pEditor->SetStatusEvent(nullptr);
                JobPause();
            }
            m_bJobApplied = true;  // the copies stay for the replacement
            FinishTrim();
            m_bJobApplied = false;
            m_bModified = false;
            const bool applied = ApplyTrimToDocument();
            if (m_nSaveMode == 3) {
                Show();
                if (applied) {
                    ResetSections();
                    m_pApply->Disable();
                } else {
                    // Nothing changed: the sections stay to be applied again.
                    m_bModified = true;
                    m_pApply->Enable();
                }
            }
            return;
        }
        case ID_TRIM_JOB_FAILED:
            if (!m_pReceiver || m_bCancelled) return;
            FinishTrim();
            ShowJobError(EditorFailureText(event.GetInt(), event.GetString()));
            return;
        case ID_TRIM_JOB_PROGRESS:
            if (m_pReceiver) m_pReceiver->SetProgress(event.GetInt(), event.GetString());
            return;
        case ID_TRIM_JOB_CANCEL:
            if (!m_pEditor) return;
            m_bCancelled = true;
            m_bStopResult = m_pEditor->Stop();
            // An editor that had already ended sends no "stopped": the job ends here,
            // before its queued "done" (now ignored) could leave it open.
            if (!m_bStopResult && m_pReceiver) FinishTrim();
            return;
        case ID_TRIM_JOB_STOPPED:
            if (!m_bStopResult || !m_pReceiver) return;
            m_bStopResult = false;
            FinishTrim();
            return;
        default:
            return;
    }
}

void VideoTrimDialog::FinishTrim() {
    JobPause();
    // The editor is there: detaching it cannot fail.
    if (m_pEditor) (void)m_pEditor->SetStatusEvent(nullptr);
    if (m_pReceiver) m_pReceiver->DestroyProgressDialog();
    if (!m_bJobApplied) RemoveTrimmedCopies();
    if (m_nSaveMode == 1) {
        ReleaseAll();
        m_pReceiver.reset();
        auto* close = new wxCloseEvent(wxEVT_CLOSE_WINDOW, GetId());
        close->SetEventObject(this);
        close->SetCanVeto(true);
        QueueEvent(close);
        return;
    }
    ReleaseEditor();
    m_segments.clear();
    if (m_nSaveMode == 3 && m_pEngine) m_pEngine->Close();
    m_pReceiver.reset();
    Show();
}

void VideoTrimDialog::GetKeptRanges(std::vector<std::pair<double, double>>& out) {
    out.clear();
    for (const auto& [s, e] : m_pSectionList->GetCutRanges())
        out.emplace_back(std::trunc(s) * 1000.0, std::trunc(e) * 1000.0);
}

wxXmlNode* VideoTrimDialog::FindChildElement(wxXmlNode* element, const wxString& name) {
    if (!element) return nullptr;
    for (wxXmlNode* child = element->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name) return child;
    return nullptr;
}

void VideoTrimDialog::SetElementText(wxXmlNode* element, const wxString& text) {
    if (!element) return;
    for (wxXmlNode* child = element->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() == wxXML_TEXT_NODE || child->GetType() == wxXML_CDATA_SECTION_NODE) {
            child->SetContent(text);
            return;
        }
    }
    element->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxEmptyString, text));
}

namespace {

long ElementLong(wxXmlNode* element) {
    long value = 0;
    // Text that is no number counts as 0, the value already there.
    if (element) (void)element->GetNodeContent().Trim().Trim(false).ToLong(&value);
    return value;
}

unsigned long long ElementULongLong(wxXmlNode* element) {
    unsigned long long value = 0;
    // Text that is no number counts as 0, the value already there.
    if (element) (void)element->GetNodeContent().Trim().Trim(false).ToULongLong(&value);
    return value;
}

}  // namespace

bool VideoTrimDialog::ApplyTrimToDocument() {
    player::ChapterNodeManager* navigator = player::ChapterNodeManager::GetInstance();
    const player::ChapterNode chapter = navigator->GetCurrentChapter();
    wxXmlNode* element = chapter.GetElement();
    if (!element) {
        RemoveTrimmedCopies();
        return false;
    }

    // The files first: the second medium, then the first. Only when both are in place
    // does the chapter change.
    std::vector<std::string> order;
    for (int i = static_cast<int>(m_paths.size()) - 1; i >= 0; --i)
        order.push_back(Utf8(m_paths[i]));
    player::MediaReplacement replacement;
    std::string why;
    if (!replacement.Replace(order, &why)) {
        RemoveTrimmedCopies();
        ShowJobError(wxString::Format(_("Cannot replace %s"), wxString::FromUTF8(why)));
        return false;
    }

    // Every medium is the trimmed one: now the chapter follows.
    player::PL7InfoProfile* info = player::PL7InfoProfile::GetInstance();
    const std::string untrimmed = info->Snapshot();
    const int chapterId = chapter.GetId();
    const wxString id = wxString::Format("%d", chapterId);
    std::vector<std::pair<double, double>> kept;
    GetKeptRanges(kept);
    player::ChapterEdit edit;
    // False only for a chapter the document lacks, and then there is nothing to cut; the save below
    // tells.
    (void)edit.ApplyTrim(info, kept, id);
    // The same for the chats.
    (void)edit.RemoveCutChats(info, kept, id);

    long scenes = 0;
    if (wxXmlNode* list = FindChildElement(element, "Scenes"))
        for (wxXmlNode* child = list->GetChildren(); child; child = child->GetNext())
            if (child->GetType() == wxXML_ELEMENT_NODE) ++scenes;

    unsigned long long newSizes = 0;
    unsigned long long oldSizes = 0;
    uint32_t duration = 0;
    bool durationFound = false;
    int k = 0;
    if (wxXmlNode* media = FindChildElement(element, "Media")) {
        for (wxXmlNode* child = media->GetChildren(); child; child = child->GetNext()) {
            if (child->GetType() != wxXML_ELEMENT_NODE) continue;
            const MediumResult* result = nullptr;
            if (m_paths.size() == 2 && k == 0)
                result = &m_firstResult;
            else if ((m_paths.size() == 2 && k == 1) || (m_paths.size() == 1 && k == 0))
                result = &m_lastResult;
            ++k;
            if (!result) continue;
            newSizes += result->nSize;
            if (wxXmlNode* size = FindChildElement(child, "Size")) {
                oldSizes += ElementULongLong(size);
                SetElementText(
                    size, wxString::Format("%llu", static_cast<unsigned long long>(result->nSize)));
            }
            if (!durationFound && result->nDuration != 0) {
                duration = result->nDuration;
                durationFound = true;
            }
        }
    }
    const long newDuration = static_cast<long>(duration);
    wxXmlNode* durationElement = FindChildElement(element, "Duration");
    const long oldDuration = ElementLong(durationElement);
    if (durationElement) SetElementText(durationElement, wxString::Format("%ld", newDuration));
    wxXmlNode* countElement = FindChildElement(element, "SceneCount");
    const long oldScenes = ElementLong(countElement);
    if (countElement) SetElementText(countElement, wxString::Format("%ld", scenes));
    if (wxXmlNode* recording = element->GetParent()) {
        if (wxXmlNode* total = FindChildElement(recording, "TotalDuration"))
            SetElementText(total,
                           wxString::Format("%ld", ElementLong(total) + newDuration - oldDuration));
        if (wxXmlNode* total = FindChildElement(recording, "TotalScene"))
            SetElementText(total, wxString::Format("%ld", ElementLong(total) + scenes - oldScenes));
        if (wxXmlNode* total = FindChildElement(recording, "TotalSize"))
            SetElementText(total,
                           wxString::Format("%llu", ElementULongLong(total) + newSizes - oldSizes));
    }

    LumoraPlayerFrame* frame = dynamic_cast<LumoraPlayerFrame*>(player::GetMainFrameHandler());
    const int current = navigator->GetCurrentChapterIndex();
    const auto follow = [&] {
        navigator->ReloadAndNotify(current);
        if (!frame) return;
        frame->GetChapterCursor().Clear();
        // A description that does not load again shows as no chapters, and the user sees that.
        (void)frame->GetChapterCursor().Load();
        frame->RebuildChapterMenu();
        // A chapter that does not open says so in its own error box.
        (void)frame->OpenChapter(chapterId);
        frame->StopPlayback();
    };
    if (!info->Save()) {
        // A description that cannot be written keeps the media it names: the old media go
        // back, and so does the document as it was before the trim, so that what the
        // player shows and what the disk holds stay one recording.
        replacement.Rollback();
        RemoveTrimmedCopies();
        // The snapshot is the document's own text: it parses again.
        (void)info->Restore(untrimmed);
        follow();
        ShowJobError(_("Save Failed!"));
        return false;
    }
    replacement.Commit();
    if (frame) frame->SetModified(true);
    follow();
    return true;
}

void VideoTrimDialog::ResetSections() {
    for (int i = m_pSectionList->GetItemCount() - 1; i >= 1; --i)
        m_pSectionList->GetPanel()->RemoveSection(i);
    m_pDelete->Disable();
    // A file it cannot open is logged and told to the user there.
    (void)OpenMedia();
    TrimEditCtrlItem* item = m_pSectionList->GetItem(0);
    if (item && m_pEngine) SpanWholeMedium(*item);
    UpdateSectionSummary();
    int left = 0;
    int right = 0;
    m_pSectionList->GetSelectedSliderValues(left, right);
    m_pSlider->SetStartMarkerValue(left);
    m_pSlider->SetEndMarkerValue(right);
    m_pSlider->SetLeftValue(left);
    m_pSlider->SetRightValue(right);
    m_pSlider->Refresh();
}
