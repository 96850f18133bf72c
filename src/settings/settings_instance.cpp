#include "settings_instance.h"

#include <wx/app.h>
#include <wx/log.h>
#include <wx/snglinst.h>

namespace {

// The toolkit's per-user lock file under the name; the first program is not
// raised by this form.
class CLockFileInstanceCheck : public ISettingsInstanceCheck {
public:
    bool AnotherIsRunning(wxApp*) override {
        wxLogNull quiet;
        m_pChecker = std::make_unique<wxSingleInstanceChecker>();
        if (!m_pChecker->Create("SETTINGS-" + wxGetUserId())) return false;
        return m_pChecker->IsAnotherRunning();
    }

private:
    std::unique_ptr<wxSingleInstanceChecker> m_pChecker;
};

}  // namespace

std::unique_ptr<ISettingsInstanceCheck> MakeSettingsInstanceCheck() {
    return std::make_unique<CLockFileInstanceCheck>();
}
