#pragma once
// Prompts that also record the list book's page at the moment each box is
// shown (-1 while no book is set), for the page checks of the dialog tests.

#include <wx/listbook.h>

#include <string>
#include <vector>

#include "settings_test_support.h"

namespace settings_test {

class CPagePrompts : public CRecordingPrompts {
public:
    void ShowMessage(const std::string& text, const std::string& caption) override {
        CRecordingPrompts::ShowMessage(text, caption);
        m_pages.push_back(m_book ? m_book->GetSelection() : -1);
    }
    void ShowMessageWithIcon(const std::string& text, const std::string& caption,
                             MessageIcon icon) override {
        CRecordingPrompts::ShowMessageWithIcon(text, caption, icon);
        m_pages.push_back(m_book ? m_book->GetSelection() : -1);
    }
    wxListbook* m_book = nullptr;
    std::vector<int> m_pages;
};

}  // namespace settings_test
