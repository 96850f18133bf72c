#pragma once
// Starts wxWidgets for a test executable. Without a window test the base
// library is enough; window tests (WX_TEST_WITH_GUI) get a real application
// object on the X display that scripts/test provides under Xvfb.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

namespace login_test {

class WxBaseEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(wxInitialize()); }
    void TearDown() override { wxUninitialize(); }
};

}  // namespace login_test
