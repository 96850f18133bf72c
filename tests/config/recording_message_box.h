#pragma once
// Stands in for the user: records every message box the library would show,
// installed for the lifetime of the object.

#include <string>
#include <vector>

#include "config/message_box.h"

class CRecordingMessageBox : public IMessageBox {
public:
    struct Shown {
        std::string strText;
        std::string strCaption;
        bool operator==(const Shown& other) const {
            return strText == other.strText && strCaption == other.strCaption;
        }
    };

    CRecordingMessageBox() { SetMessageBox(this); }
    ~CRecordingMessageBox() override { SetMessageBox(nullptr); }

    void ShowMessage(const std::string& text, const std::string& caption) override {
        m_shown.push_back({text, caption});
    }

    std::vector<Shown> m_shown;
};
