/*
 * Builds two modeless wxWidgets dialogs over a V4L2 device: one with a widget for each listed
 * control, one with a choice of inputs. ShowControls and ShowInputs both go through ShowDialog,
 * which replaces the earlier dialog of that kind inside RunOnGuiThread. A dialog's constructor
 * reads the device by ioctl, and its event handlers write a change straight back, so there is no
 * apply step. The dialog shares ownership of the device and destroys itself on closing;
 * CaptureDialogs holds only weak references to it.
 */
#include "media/capture/capture_dialogs.h"

#include <linux/videodev2.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include <cstring>
#include <vector>

#include "media/render/render_environment.h"

namespace v7::media {
namespace {

using v7::platform::IV4l2Device;

// V4L2 names sit in fixed-size byte arrays; strnlen keeps the read inside the field even when no
// terminating zero is there.
std::string FieldText(const uint8_t* field, size_t size) {
    const char* text = reinterpret_cast<const char*>(field);
    return std::string(text, strnlen(text, size));
}

// Controls of the three kinds the dialog shows, at most 128 of them.
std::vector<v4l2_queryctrl> ListControls(IV4l2Device& device) {
    std::vector<v4l2_queryctrl> controls;
    v4l2_queryctrl query{};
    // With this flag the driver answers with the first control whose id is above the given one and
    // writes that id back. Each round passes on the id just found, and the first failing call ends
    // the list.
    query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    while (controls.size() < 128 && device.Ioctl(VIDIOC_QUERYCTRL, &query) == 0) {
        const bool shown =
            (query.flags & V4L2_CTRL_FLAG_DISABLED) == 0 &&
            (query.type == V4L2_CTRL_TYPE_INTEGER || query.type == V4L2_CTRL_TYPE_BOOLEAN ||
             query.type == V4L2_CTRL_TYPE_MENU);
        if (shown) controls.push_back(query);
        const uint32_t last = query.id;
        // The driver has filled the struct with the last control's data, so it is cleared before
        // the next request; only the id is kept.
        query = {};
        query.id = last | V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    return controls;
}

// A control that cannot be read, such as a write-only one, shows its default value instead.
int32_t CurrentValue(IV4l2Device& device, const v4l2_queryctrl& control) {
    v4l2_control value{};
    value.id = control.id;
    return device.Ioctl(VIDIOC_G_CTRL, &value) == 0 ? value.value : control.default_value;
}

void SetValue(IV4l2Device& device, uint32_t id, int32_t value) {
    v4l2_control control{};
    control.id = id;
    control.value = value;
    device.Ioctl(VIDIOC_S_CTRL, &control);
}

// Lays the dialog out with a Close button under `top`'s content. The dialog is
// modeless: the button, the close box and Escape destroy it; it stands near the
// screen's top left.
void LayOutClosable(wxDialog* dialog, wxBoxSizer* top) {
    top->Add(dialog->CreateButtonSizer(wxCLOSE), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    dialog->SetSizerAndFit(top);
    // Destroy() on a dialog defers the deletion until pending events are handled, so the dialog
    // outlives the handler that calls it.
    dialog->Bind(
        wxEVT_BUTTON, [dialog](wxCommandEvent&) { dialog->Destroy(); }, wxID_CLOSE);
    dialog->Bind(wxEVT_CLOSE_WINDOW, [dialog](wxCloseEvent&) { dialog->Destroy(); });
    // Escape acts as a click on the button with this id and so ends in the handler bound above.
    dialog->SetEscapeId(wxID_CLOSE);
    dialog->Move(30, 30);
}

// One row for each control, two grid cells wide: label and widget. The handlers capture `this`,
// which holds because they are bound to child widgets that go away with the dialog. Ids, minimums
// and steps are captured by value, since the list they come from ends with the constructor.
class ControlsDialog : public wxDialog {
public:
    ControlsDialog(wxWindow* parent, std::shared_ptr<IV4l2Device> device, const std::string& name)
        : wxDialog(parent, wxID_ANY, wxString::FromUTF8(ControlsDialogTitle(name)),
                   wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
          m_device(std::move(device)) {
        auto* grid = new wxFlexGridSizer(2, 8, 12);
        grid->AddGrowableCol(1, 1);
        const std::vector<v4l2_queryctrl> controls = ListControls(*m_device);
        for (const v4l2_queryctrl& control : controls) {
            const wxString label =
                wxString::FromUTF8(FieldText(control.name, sizeof(control.name)));
            const int32_t value = CurrentValue(*m_device, control);
            const uint32_t id = control.id;
            if (control.type == V4L2_CTRL_TYPE_BOOLEAN) {
                // The checkbox carries its own label, so an empty cell fills the label column;
                // without it the later rows would shift by one cell.
                grid->AddSpacer(0);
                auto* box = new wxCheckBox(this, wxID_ANY, label);
                // Setting a start value from code sends no command event, so opening the dialog
                // writes nothing to the device.
                box->SetValue(value != 0);
                box->Bind(wxEVT_CHECKBOX, [this, id](wxCommandEvent& event) {
                    SetValue(*m_device, id, event.IsChecked() ? 1 : 0);
                });
                grid->Add(box, 0, wxALIGN_CENTER_VERTICAL);
                continue;
            }
            grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
            if (control.type == V4L2_CTRL_TYPE_MENU) {
                auto* choice = new wxChoice(this, wxID_ANY);
                // Maps a position in the choice to the driver's menu index. The two differ when
                // the menu has gaps: with items 0 to 3 and 2 unsupported, values is {0, 1, 3}, and
                // picking position 2 sets 3.
                std::vector<int32_t> values;
                for (int32_t item = control.minimum; item <= control.maximum && values.size() < 64;
                     ++item) {
                    v4l2_querymenu menu{};
                    menu.id = id;
                    menu.index = static_cast<uint32_t>(item);
                    if (m_device->Ioctl(VIDIOC_QUERYMENU, &menu) != 0) continue;
                    choice->Append(wxString::FromUTF8(FieldText(menu.name, sizeof(menu.name))));
                    // The size before the push is the position of the entry just appended.
                    if (item == value) choice->SetSelection(static_cast<int>(values.size()));
                    values.push_back(item);
                }
                choice->Bind(wxEVT_CHOICE, [this, id, values](wxCommandEvent& event) {
                    const int selection = event.GetSelection();
                    if (selection >= 0 && static_cast<size_t>(selection) < values.size())
                        SetValue(*m_device, id, values[static_cast<size_t>(selection)]);
                });
                grid->Add(choice, 1, wxEXPAND);
                continue;
            }
            // An integer: steps of the control's own size.
            const int32_t step = control.step > 0 ? control.step : 1;
            // The slider counts steps from the minimum, not control values. With a range of -64 to
            // 64 and step 2 there are 64 steps; value 10 stands at (10 + 64) / 2 = 37. The
            // subtraction is done in 64 bits because the distance between two int32_t values can
            // exceed int32_t.
            const int steps = static_cast<int>((int64_t{control.maximum} - control.minimum) / step);
            auto* slider = new wxSlider(this, wxID_ANY,
                                        static_cast<int>((int64_t{value} - control.minimum) / step),
                                        0, std::max(steps, 1), wxDefaultPosition, wxSize(240, -1),
                                        wxSL_HORIZONTAL | wxSL_LABELS);
            slider->SetName(label);
            const int32_t minimum = control.minimum;
            slider->Bind(wxEVT_SLIDER, [this, id, minimum, step](wxCommandEvent& event) {
                // The inverse of the start position: 37 gives -64 + 37 * 2 = 10.
                SetValue(*m_device, id, minimum + event.GetInt() * step);
            });
            grid->Add(slider, 1, wxEXPAND);
        }
        if (controls.empty())
            grid->Add(new wxStaticText(this, wxID_ANY, "This device has no settings."));
        auto* top = new wxBoxSizer(wxVERTICAL);
        top->Add(grid, 1, wxEXPAND | wxALL, 12);
        LayOutClosable(this, top);
    }

private:
    std::shared_ptr<IV4l2Device> m_device;
};

// Here the position in the choice is the V4L2 input index itself: the listing starts at 0 and
// stops at the first failure, so it has no gaps and needs no table like the one for menus.
class InputsDialog : public wxDialog {
public:
    InputsDialog(wxWindow* parent, std::shared_ptr<IV4l2Device> device, const std::string& name)
        : wxDialog(parent, wxID_ANY, wxString::FromUTF8(InputsDialogTitle(name))),
          m_device(std::move(device)) {
        auto* choice = new wxChoice(this, wxID_ANY);
        int current = 0;
        m_device->Ioctl(VIDIOC_G_INPUT, &current);
        for (uint32_t index = 0; index < 64; ++index) {
            v4l2_input input{};
            input.index = index;
            if (m_device->Ioctl(VIDIOC_ENUMINPUT, &input) != 0) break;
            choice->Append(wxString::FromUTF8(FieldText(input.name, sizeof(input.name))));
        }
        // An index outside the list, or an empty list, leaves the choice without a selection.
        if (current >= 0 && static_cast<unsigned>(current) < choice->GetCount())
            choice->SetSelection(current);
        choice->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
            int index = event.GetSelection();
            if (index >= 0) m_device->Ioctl(VIDIOC_S_INPUT, &index);
        });
        auto* top = new wxBoxSizer(wxVERTICAL);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(this, wxID_ANY, "Input:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                 8);
        row->Add(choice, 1, wxEXPAND);
        top->Add(row, 1, wxEXPAND | wxALL, 12);
        LayOutClosable(this, top);
        // This must follow LayOutClosable, whose fit sets the size anew. The -1 keeps the fitted
        // height.
        SetSize(wxSize(std::max(GetSize().GetWidth(), 300), -1));
    }

private:
    std::shared_ptr<IV4l2Device> m_device;
};

}  // namespace

std::string ControlsDialogTitle(const std::string& deviceName) { return deviceName + " Settings"; }
std::string InputsDialogTitle(const std::string& deviceName) { return deviceName + " Input"; }

// A weak reference turns null by itself when its dialog is deleted, so a dialog the user has
// closed leaves no dangling pointer here.
struct CaptureDialogs::Windows {
    wxWeakRef<wxDialog> controls;
    wxWeakRef<wxDialog> inputs;
};

CaptureDialogs::CaptureDialogs() : m_windows(std::make_unique<Windows>()) {}

CaptureDialogs::~CaptureDialogs() {
    Windows* windows = m_windows.get();
    RunOnGuiThread(
        [windows] {
            if (windows->controls) windows->controls->Destroy();
            if (windows->inputs) windows->inputs->Destroy();
            // Destroy() may delete the dialog later, so the references are detached here rather
            // than left to clear themselves.
            windows->controls = nullptr;
            windows->inputs = nullptr;
        },
        kGuiWaitMs);
}

namespace {

// Fills `slot` with a fresh `Dialog` and returns true once it is shown; the result stays false if
// the call never gets that far. A dialog already open is replaced, not reused, so the new one
// reads the given device's present values.
template <typename Dialog>
bool ShowDialog(wxWeakRef<wxDialog>& slot, std::shared_ptr<IV4l2Device> device,
                const std::string& name, wxWindow* parent) {
    // Without a running application there is no GUI thread to show a dialog on.
    if (wxTheApp == nullptr) return false;
    bool shown = false;
    RunOnGuiThread(
        [&] {
            if (slot) slot->Destroy();
            auto* dialog = new Dialog(parent, device, name);
            // This moves the reference off the old dialog, whose deferred deletion then cannot
            // clear the slot of the new one.
            slot = dialog;
            dialog->Show();
            dialog->Raise();
            shown = true;
        },
        CaptureDialogs::kGuiWaitMs);
    return shown;
}

}  // namespace

// Each kind has its own slot, so showing the settings leaves an open input dialog alone, and the
// other way round.
bool CaptureDialogs::ShowControls(std::shared_ptr<IV4l2Device> device,
                                  const std::string& deviceName, wxWindow* parent) {
    return ShowDialog<ControlsDialog>(m_windows->controls, std::move(device), deviceName, parent);
}

bool CaptureDialogs::ShowInputs(std::shared_ptr<IV4l2Device> device, const std::string& deviceName,
                                wxWindow* parent) {
    return ShowDialog<InputsDialog>(m_windows->inputs, std::move(device), deviceName, parent);
}

// Null before the first show and after the dialog's deletion. The dialog owns its own lifetime, so
// the caller must not delete or keep the pointer.
wxDialog* CaptureDialogs::Controls() const { return m_windows->controls.get(); }
wxDialog* CaptureDialogs::Inputs() const { return m_windows->inputs.get(); }

}  // namespace v7::media
