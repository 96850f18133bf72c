#pragma once
// One page of the settings dialog. Every page has the same steps, which the
// dialog calls in its own orders: build the panel and its controls, load them
// from the configuration objects, check them, save them back. A page whose
// product the mode leaves out is still built (its panel hidden) and still
// loaded and saved as its own rules say.

#include <wx/string.h>

#include <memory>

#include "settings_mode.h"

class CSettingsDialog;
class wxWindow;

// What a save is part of.
struct SettingsSaveContext {
    bool bHeadless = false;      // the headless run of a new profile
    bool bFreshGeneral = false;  // general.ini was copied from its template just now
};

// The fixed facts of a page: its title, icon, panel id and panel style.
struct SettingsPageInfo {
    PageKind kind;
    const char* szTitle;  // untranslated
    const char* szIcon;   // name for CSettingsDialog::GetIconResource
    int nPanelId;
    long nPanelStyle;
};

const SettingsPageInfo& GetPageInfo(PageKind kind);

class ISettingsPage {
public:
    virtual ~ISettingsPage() = default;

    virtual PageKind GetKind() const = 0;
    // Creates the page's panel as a child of `parent` (the list book) with its
    // controls, and returns it; the window owns the panel.
    virtual wxWindow* Build(wxWindow* parent) = 0;
    // Fills the controls from the configuration objects.
    virtual void Load() {}
    // Writes the controls into the configuration objects.
    virtual void Save(const SettingsSaveContext& context) { (void)context; }
    // True when the values may be saved. A failing check first shows its own
    // page (CSettingsDialog::ShowPage), then its message.
    virtual bool Check() { return true; }
    // Runs once after the dialog's first load (dependent fields, lists that
    // follow other fields).
    virtual void AfterFirstLoad() {}
    // Runs after Apply has saved successfully (the dialog stays open with the
    // values now on the disk).
    virtual void AfterApplied() {}
};

// A page whose controls are not there yet: its panel alone.
class CBlankSettingsPage : public ISettingsPage {
public:
    explicit CBlankSettingsPage(PageKind kind) : m_kind(kind) {}
    PageKind GetKind() const override { return m_kind; }
    wxWindow* Build(wxWindow* parent) override;

private:
    PageKind m_kind;
};

// The page of a kind, as the program has it.
std::unique_ptr<ISettingsPage> MakeSettingsPage(PageKind kind, CSettingsDialog& dialog);
