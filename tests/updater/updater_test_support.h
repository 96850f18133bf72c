#pragma once
// What the updater tests share: a temporary folder, files written into it,
// and a stand-in for the user that answers message boxes and prompts.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "config/message_box.h"

namespace updater_test {

// A folder below the temporary folder, removed with the object.
class CTempDir {
public:
    CTempDir();
    ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;
    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strPath;
};

// Writes bytes, making the missing folders; reads them back.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
// The lower-case hex SHA-256 of the file at `path`; empty when it cannot be read.
std::string Sha256OfFile(const std::string& path);
// `crudini --get path group key` (the group without its slash); nullopt when it fails.
std::optional<std::string> CrudiniGet(const std::string& path, const std::string& group,
                                      const std::string& key);

// Records every box and answers prompts from a list (an empty list answers Cancel).
class CAnsweringMessageBox : public IMessageBox {
public:
    struct Shown {
        std::string strKind;  // "message", "error" or "prompt"
        std::string strText;
        std::string strCaption;
        bool operator==(const Shown& other) const {
            return strKind == other.strKind && strText == other.strText &&
                   strCaption == other.strCaption;
        }
    };

    CAnsweringMessageBox() { SetMessageBox(this); }
    ~CAnsweringMessageBox() override { SetMessageBox(nullptr); }

    void ShowMessage(const std::string& text, const std::string& caption) override {
        m_shown.push_back({"message", text, caption});
    }
    void ShowError(const std::string& text, const std::string& caption) override {
        m_shown.push_back({"error", text, caption});
    }
    std::optional<std::string> AskText(const std::string& message, const std::string& caption,
                                       const std::string& value) override {
        m_shown.push_back({"prompt", message, caption});
        m_values.push_back(value);
        if (m_answers.empty()) return std::nullopt;
        auto answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    std::deque<std::optional<std::string>> m_answers;
    std::vector<Shown> m_shown;
    std::vector<std::string> m_values;  // the value each prompt started with
};

}  // namespace updater_test
