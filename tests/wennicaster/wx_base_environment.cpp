// The toolkit's base library, which the settings file reader needs, started once.
#include <gtest/gtest.h>
#include <wx/init.h>

namespace {

class WxBaseEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(wxInitialize()); }
    void TearDown() override { wxUninitialize(); }
};

[[maybe_unused]] auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new WxBaseEnvironment);

}  // namespace
