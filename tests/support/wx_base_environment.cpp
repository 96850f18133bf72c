// The toolkit's base library, initialised once for the suites that need no display, with its
// first thread started (see wx_base_environment.h).
#include "wx_base_environment.h"

#include <gtest/gtest.h>
#include <wx/init.h>

namespace {

class WxBaseEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(wxInitialize());
        v7test::StartTheFirstWxThread();
    }
    void TearDown() override { wxUninitialize(); }
};

[[maybe_unused]] auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new WxBaseEnvironment);

}  // namespace
