#include "settings_instance.h"

#include "single_instance/single_checker.h"

namespace {

// The suite's shared checker under the name "SETTINGS": a second start pokes
// the first, which comes to the front.
class CSharedInstanceCheck : public ISettingsInstanceCheck {
public:
    ~CSharedInstanceCheck() override { DestroySingleChecker(&m_pChecker); }

    bool AnotherIsRunning(wxApp* app) override {
        if (m_pChecker == nullptr) m_pChecker = CreateSingleChecker("SETTINGS");
        return m_pChecker->Check(app, false);
    }

private:
    IVelSingleChecker* m_pChecker = nullptr;
};

}  // namespace

std::unique_ptr<ISettingsInstanceCheck> MakeSettingsInstanceCheck() {
    return std::make_unique<CSharedInstanceCheck>();
}
