#pragma once
// The PTZ camera settings dialog: for every video capture device the media
// interface lists, the camera's type, serial port, bus address, preset and
// speed, stored in ptz.ini's store as they are edited, and buttons that drive
// the selected camera (a move while a button is held, its stop on release,
// the default preset stored or recalled). Registered by its class name for
// creation through the class registry; the client opens it nowhere itself.
// Closing it saves the store.

#include <wx/dialog.h>

class wxComboBox;
class wxSlider;
class wxMouseEvent;

class CPtzConfig : public wxDialog {
public:
    enum ControlId : int {
        ID_BUTTON_STOP = 10000,  // a left-button release with this id sends the remembered stop
        ID_TYPE = 10001,
        ID_PORT = 10002,
        ID_ADDRESS = 10003,
        ID_PRESET = 10004,
        ID_RECALL_PRESET = 10005,
        ID_SET_PRESET = 10006,
        ID_DEFOCUS = 10007,
        ID_UP = 10008,
        ID_DOWN = 10009,
        ID_LEFT = 10010,
        ID_RIGHT = 10011,
        ID_ZOOM_IN = 10012,
        ID_ZOOM_OUT = 10013,
        ID_FOCUS = 10014,
        ID_SPEED = 10015,
        ID_DEVICE = 10016,
    };

    // For the class registry; Create builds the window.
    CPtzConfig();
    CPtzConfig(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxDEFAULT_DIALOG_STYLE);
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_DIALOG_STYLE);
    ~CPtzConfig() override;

    // The family the column labels are drawn in: "Tahoma" where the system
    // has it, otherwise the font fontconfig puts in its place.
    static wxString ColumnLabelFace();

private:
    void CreateControls();
    void FillDevices();
    void SeedRecords();
    void ShowRecord(int item);
    wxString DeviceAt(int item) const;
    wxString SelectedDevice() const;
    void Send(int action);

    void OnComboSelected(wxCommandEvent& event);
    void OnRecallPreset(wxCommandEvent& event);
    void OnSetPreset(wxCommandEvent& event);
    void OnSpeedChanged(wxCommandEvent& event);
    void OnControlButton(wxMouseEvent& event);

    wxComboBox* m_pDevices = nullptr;
    wxComboBox* m_pType = nullptr;
    wxComboBox* m_pPort = nullptr;
    wxComboBox* m_pAddress = nullptr;
    wxComboBox* m_pPreset = nullptr;
    wxSlider* m_pSpeed = nullptr;
    int m_nStopAction = 0;

    wxDECLARE_DYNAMIC_CLASS(CPtzConfig);
    wxDECLARE_EVENT_TABLE();
};
