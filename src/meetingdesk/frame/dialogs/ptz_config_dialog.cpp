/*
 * Builds a dialog that edits one settings record per capture device and drives the selected
 * camera. Create makes the controls with their defaults, fills the device list, gives each device
 * without a record those defaults and then shows the selected device's record. From then on a
 * change in a list or on the slider is written straight into the shared PtzConfigStore, and the
 * destructor saves that store. The buttons take another path: they turn into action codes that
 * Send passes on with the selected device's id. The lists store item indices, not the texts they
 * show.
 */
#include "frame/dialogs/ptz_config_dialog.h"

#include <fontconfig/fontconfig.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/fontenum.h>
#include <wx/intl.h>
#include <wx/link.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

#include "logic/core/engine_text.h"
#include "logic/ptz/ptz_config_store.h"
#include "logic/ptz/ptz_control.h"
#include "logic/video_device_loader.h"

wxIMPLEMENT_DYNAMIC_CLASS(CPtzConfig, wxDialog);

// The eight control buttons are missing here because they work on mouse down and mouse up, which
// CreateControls binds on each button.
wxBEGIN_EVENT_TABLE(CPtzConfig, wxDialog)
    EVT_COMBOBOX(CPtzConfig::ID_DEVICE, CPtzConfig::OnComboSelected)
    EVT_COMBOBOX(CPtzConfig::ID_TYPE, CPtzConfig::OnComboSelected)
    EVT_COMBOBOX(CPtzConfig::ID_PORT, CPtzConfig::OnComboSelected)
    EVT_COMBOBOX(CPtzConfig::ID_ADDRESS, CPtzConfig::OnComboSelected)
    EVT_COMBOBOX(CPtzConfig::ID_PRESET, CPtzConfig::OnComboSelected)
    EVT_BUTTON(CPtzConfig::ID_RECALL_PRESET, CPtzConfig::OnRecallPreset)
    EVT_BUTTON(CPtzConfig::ID_SET_PRESET, CPtzConfig::OnSetPreset)
    EVT_SLIDER(CPtzConfig::ID_SPEED, CPtzConfig::OnSpeedChanged)
wxEND_EVENT_TABLE()

wxFORCE_LINK_THIS_MODULE(ptz_config_dialog);

namespace {

// The eight control buttons in their order, with the move each starts.
struct ControlButton {
    // Also the window id of the button, so a mouse event leads back to its entry through MoveOf.
    int id;
    // UTF-8 source text that doubles as the key for the translation lookup.
    const char* label;
    // Code that starts the move; the same code plus kPtzStopOffset ends it.
    int action;
};
// The buttons appear in this order. The codes do not follow the numeric order of the ids:
// ID_DEFOCUS is the lowest id here yet has the highest code, 108. A lookup is therefore needed,
// not arithmetic on the id.
const ControlButton kControlButtons[] = {
    {CPtzConfig::ID_UP, "上", 101},        {CPtzConfig::ID_DOWN, "下", 102},
    {CPtzConfig::ID_LEFT, "左", 103},      {CPtzConfig::ID_RIGHT, "右", 104},
    {CPtzConfig::ID_ZOOM_IN, "放大", 105}, {CPtzConfig::ID_ZOOM_OUT, "缩小", 106},
    {CPtzConfig::ID_FOCUS, "聚焦", 107},   {CPtzConfig::ID_DEFOCUS, "散焦", 108},
};

// Gives the starting code of a control button, or 0 for any other id; no entry may use 0 as its
// code, since OnControlButton takes 0 for "not a control button".
int MoveOf(int id) {
    for (const ControlButton& button : kControlButtons)
        if (button.id == id) return button.action;
    return 0;
}

// The selection of a list for a stored index; none when the list has no such item
// (a hand-edited ptz.ini may hold any number).
void SelectIndex(wxComboBox* list, int index) {
    // With the eight ports, index 7 selects COM8, while 8 or -1 clears the selection. The count is
    // cast to int so that a negative index is not compared as a huge unsigned number.
    list->SetSelection(index >= 0 && index < static_cast<int>(list->GetCount()) ? index
                                                                                : wxNOT_FOUND);
}

wxString Translated(const char* text) { return wxGetTranslation(wxString::FromUTF8(text)); }

}  // namespace

wxString CPtzConfig::ColumnLabelFace() {
    // Worked out on the first call and kept for the life of the process, so fonts installed later
    // are not noticed.
    static const wxString s_face = [] {
        const wxString wanted = "Tahoma";
        if (wxFontEnumerator::IsValidFacename(wanted)) return wanted;
        wxString face;
        // Asks fontconfig what it would draw in place of the missing font. Both substitution calls
        // have to come before FcFontMatch, which expects a pattern with the configured rules and
        // the defaults filled in.
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Tahoma"));
        if (pattern != nullptr) {
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            FcPattern* match = FcFontMatch(nullptr, pattern, &result);
            // The string belongs to the matched pattern, so it is copied into face before that
            // pattern is destroyed.
            FcChar8* family = nullptr;
            if (match != nullptr &&
                FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
                face = wxString::FromUTF8(reinterpret_cast<const char*>(family));
            if (match != nullptr) FcPatternDestroy(match);
            FcPatternDestroy(pattern);
        }
        // Empty when fontconfig finds nothing; the label font then has only its swiss family to go
        // by.
        return face;
    }();
    return s_face;
}

CPtzConfig::CPtzConfig() = default;

CPtzConfig::CPtzConfig(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style) {
    Create(parent, id, title, pos, size, style);
}

// The order of the steps matters. FillDevices needs the list that CreateControls makes, and
// SeedRecords reads the defaults out of the controls, so it must run before ShowRecord overwrites
// them with a stored record. Fit comes last so that the size allows for the filled device list.
bool CPtzConfig::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                        const wxSize& size, long style) {
    // Keeps the command events of the controls from travelling on to the dialog's parent.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, title, pos, size, style, "dialog")) return false;
    CreateControls();
    FillDevices();
    SeedRecords();
    ShowRecord(m_pDevices->GetSelection());
    GetSizer()->Fit(this);
    Centre(wxBOTH);
    return true;
}

// Saves on every destruction, also when Create failed or was never called. Edits have no cancel:
// they are already in the store by then.
CPtzConfig::~CPtzConfig() { PtzConfigStore::Instance()->Save(); }

// Builds the window and sets the defaults that SeedRecords later copies into new records: type 11,
// port 0, address 0, preset 0 and speed 50. Changing an initial selection here therefore changes
// what a newly seen camera is stored with.
void CPtzConfig::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    wxFont labelFont(wxFontInfo(10).Family(wxFONTFAMILY_SWISS).FaceName(ColumnLabelFace()));
    auto* decoder = new wxStaticBoxSizer(wxHORIZONTAL, this, Translated("解码器参数"));
    row->Add(decoder, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* labels = new wxBoxSizer(wxVERTICAL);
    decoder->Add(labels, 0, wxALL, 5);
    // These captions stand in a column of their own beside the lists, so their order must match
    // the order of the makeList calls below.
    for (const char* text : {"Video", "解码器类型", "解码器连接端口", "解码器编号"}) {
        auto* label = new wxStaticText(decoder->GetStaticBox(), wxID_ANY, Translated(text));
        label->SetFont(labelFont);
        labels->Add(label, 0, wxALIGN_CENTER | wxALL, 10);
    }
    auto* lists = new wxBoxSizer(wxVERTICAL);
    decoder->Add(lists, 0, wxALL, 5);
    // Makes a read-only list inside the static box and adds it to the column; a width of -1 leaves
    // the width to the toolkit.
    const auto makeList = [&](int listId, const wxArrayString& items, int width) {
        auto* list =
            new wxComboBox(decoder->GetStaticBox(), listId, wxEmptyString, wxDefaultPosition,
                           wxSize(width, -1), items, wxCB_DROPDOWN | wxCB_READONLY);
        lists->Add(list, 0, wxALL, 5);
        return list;
    };
    // Left empty here; FillDevices adds the items, each with its device id attached.
    m_pDevices = makeList(ID_DEVICE, wxArrayString(), 100);
    wxArrayString types, ports, addresses;
    for (int type = 0; type < kPtzCameraTypeCount; ++type)
        types.Add(Translated(PtzCameraTypeName(type)));
    // Index 0 is COM1 and index 7 is COM8; the index is what goes into the record.
    for (int port = 1; port <= 8; ++port)
        ports.Add(wxGetTranslation(wxString::Format("COM%d", port)));
    // The stored index is one less than the address shown: address 10 is stored as 9.
    for (int address = 1; address <= 10; ++address) addresses.Add(wxString::Format("%d", address));
    m_pType = makeList(ID_TYPE, types, -1);
    // The list must hold at least 12 types for this index to exist.
    m_pType->SetSelection(11);  // "SONY"
    m_pPort = makeList(ID_PORT, ports, -1);
    m_pPort->SetSelection(0);
    m_pAddress = makeList(ID_ADDRESS, addresses, -1);
    m_pAddress->SetSelection(0);

    auto* presets = new wxStaticBoxSizer(wxVERTICAL, this, Translated("预置点"));
    row->Add(presets, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    wxArrayString presetItems;
    presetItems.Add(Translated("默认预置位"));
    m_pPreset = new wxComboBox(presets->GetStaticBox(), ID_PRESET, wxEmptyString, wxDefaultPosition,
                               wxSize(110, -1), presetItems, wxCB_DROPDOWN | wxCB_READONLY);
    m_pPreset->SetSelection(0);
    // Its one item stays readable whatever the theme's arrow takes.
    m_pPreset->SetMinSize(wxSize(std::max(110, m_pPreset->GetBestSize().x), -1));
    presets->Add(m_pPreset, 0, wxALL, 12);
    presets->Add(
        new wxButton(presets->GetStaticBox(), ID_RECALL_PRESET, Translated("使用预置点定位")), 0,
        wxALL, 12);
    presets->Add(new wxButton(presets->GetStaticBox(), ID_SET_PRESET, Translated("设置预置位")), 0,
                 wxALL, 12);

    auto* control = new wxStaticBoxSizer(wxHORIZONTAL, this, Translated("控制"));
    top->Add(control, 0, wxALIGN_CENTER | wxALL, 10);
    for (const ControlButton& entry : kControlButtons) {
        // 30 px wide, or wider where the theme's padding leaves the label no room.
        auto* button = new wxButton(control->GetStaticBox(), entry.id, Translated(entry.label),
                                    wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        button->SetMinSize(wxSize(std::max(30, button->GetBestSize().x), -1));
        // Mouse events do not propagate to the parent window, so they must be caught on the button
        // itself. A plain click event would come only after release, too late to start a move that
        // lasts as long as the button is held.
        button->Bind(wxEVT_LEFT_DOWN, &CPtzConfig::OnControlButton, this);
        button->Bind(wxEVT_LEFT_UP, &CPtzConfig::OnControlButton, this);
        control->Add(button, 0, wxALL, 5);
    }
    auto* speed = new wxBoxSizer(wxVERTICAL);
    control->Add(speed, 0, wxALL, 5);
    speed->Add(new wxStaticText(control->GetStaticBox(), wxID_ANY, Translated("速  度")), 0, wxALL,
               2);
    m_pSpeed = new wxSlider(control->GetStaticBox(), ID_SPEED, 50, 0, 100, wxDefaultPosition,
                            wxDefaultSize, wxSL_HORIZONTAL);
    speed->Add(m_pSpeed, 0, wxALL, 2);
}

// Item text is the device's name and the attached client data its id, which is the key of its
// record. The list owns the client data objects and deletes them.
void CPtzConfig::FillDevices() {
    VideoDeviceLoader loader;
    loader.Load();
    for (int i = 0; i < loader.GetCount(); ++i) {
        const DeviceInfoRecord& device = loader.DeviceAt(i);
        // The texts are cut at the end of their field, ended by a zero or not.
        m_pDevices->Append(EngineTerminatedText(device.name, 512),
                           new wxStringClientData(EngineTerminatedText(device.id, 512)));
    }
    // Without any device a blank item is added, so that item 0 can still be selected and DeviceAt
    // has data to read.
    if (m_pDevices->GetCount() == 0)
        m_pDevices->Append(wxString(), new wxStringClientData(wxString()));
    m_pDevices->SetSelection(0);
}

// Gives a record to each listed device that has none, because the edit handlers change only
// records that Find returns. Existing records are left alone.
void CPtzConfig::SeedRecords() {
    PtzConfigStore* store = PtzConfigStore::Instance();
    for (unsigned item = 0; item < m_pDevices->GetCount(); ++item) {
        const wxString device = DeviceAt(static_cast<int>(item));
        // The null pointer asks only whether the record exists. Two items with the same id share
        // one record.
        if (store->Find(device, nullptr)) continue;
        PtzCameraSettings settings;
        settings.Type = m_pType->GetSelection();
        settings.Port = m_pPort->GetSelection();
        settings.SerialNumber = m_pAddress->GetSelection();
        settings.Speed = m_pSpeed->GetValue();
        settings.Priority = 0;
        settings.Postion = m_pPreset->GetSelection();
        store->Set(device, settings);
    }
}

// Without a record the controls keep what they show. Setting selections and the slider from code
// raises no command event, so showing a record does not write it back.
void CPtzConfig::ShowRecord(int item) {
    PtzCameraSettings settings;
    if (!PtzConfigStore::Instance()->Find(DeviceAt(item), &settings)) return;
    SelectIndex(m_pType, settings.Type);
    SelectIndex(m_pPort, settings.Port);
    SelectIndex(m_pAddress, settings.SerialNumber);
    SelectIndex(m_pPreset, settings.Postion);
    m_pSpeed->SetValue(settings.Speed);
}

// Returns the device id, not the name in the list. An index out of range, such as the -1 of an
// empty selection, gives an empty string.
wxString CPtzConfig::DeviceAt(int item) const {
    if (m_pDevices == nullptr || item < 0 || item >= static_cast<int>(m_pDevices->GetCount()))
        return wxString();
    const auto* data =
        dynamic_cast<wxStringClientData*>(m_pDevices->GetClientObject(static_cast<unsigned>(item)));
    return data != nullptr ? data->GetData() : wxString();
}

wxString CPtzConfig::SelectedDevice() const { return DeviceAt(m_pDevices->GetSelection()); }

// Each action starts from a freshly cleared state, so nothing carries over from the one before.
void CPtzConfig::Send(int action) {
    PtzMoveState state;
    state.Clear();
    PtzSendAction(state, action, SelectedDevice());
}

void CPtzConfig::OnComboSelected(wxCommandEvent& event) {
    const int id = event.GetId();
    // Choosing another device only shows its record; the edits to the previous one were stored
    // when they were made.
    if (id == ID_DEVICE) {
        ShowRecord(event.GetSelection());
        return;
    }
    PtzConfigStore* store = PtzConfigStore::Instance();
    const wxString device = SelectedDevice();
    // The whole record is read, one field changed and the whole written back, so that the other
    // fields keep their values.
    PtzCameraSettings settings;
    if (!store->Find(device, &settings)) return;
    const int index = event.GetSelection();
    switch (id) {
        case ID_TYPE:
            settings.Type = index;
            break;
        case ID_PORT:
            settings.Port = index;
            break;
        case ID_ADDRESS:
            settings.SerialNumber = index;
            break;
        case ID_PRESET:
            settings.Postion = index;
            break;
        default:
            // An unknown id leaves before the store is written.
            return;
    }
    store->Set(device, settings);
}

void CPtzConfig::OnSpeedChanged(wxCommandEvent& event) {
    PtzConfigStore* store = PtzConfigStore::Instance();
    const wxString device = SelectedDevice();
    PtzCameraSettings settings;
    if (event.GetId() != ID_SPEED || !store->Find(device, &settings)) return;
    settings.Speed = m_pSpeed->GetValue();
    store->Set(device, settings);
}

void CPtzConfig::OnRecallPreset(wxCommandEvent&) {
    // The preset's index is added to the base code, so the first preset sends the base itself. The
    // max turns the -1 of a cleared selection, which ShowRecord can leave behind, into that first
    // preset.
    Send(kPtzRecallPreset + std::max(m_pPreset->GetSelection(), 0));
}

void CPtzConfig::OnSetPreset(wxCommandEvent&) {
    Send(kPtzStorePreset + std::max(m_pPreset->GetSelection(), 0));
}

void CPtzConfig::OnControlButton(wxMouseEvent& event) {
    // Lets the button handle the press itself as well; without this it would not look or act
    // pressed.
    event.Skip();
    const int id = event.GetId();
    const int move = MoveOf(id);
    if (event.GetEventType() == wxEVT_LEFT_DOWN) {
        if (move == 0) return;
        // Remembered before the move is sent, for a release that arrives with the stop id instead
        // of a control button's own.
        m_nStopAction = move + kPtzStopOffset;
        Send(move);
    } else if (event.GetEventType() == wxEVT_LEFT_UP) {
        // A control button's release works out its stop from its own id: for ID_LEFT that is 103 +
        // kPtzStopOffset.
        if (move != 0) {
            Send(move + kPtzStopOffset);
        } else if (id == ID_BUTTON_STOP && m_nStopAction != 0) {
            Send(m_nStopAction);
        }
    }
}
