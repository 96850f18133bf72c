#pragma once
// The stand-in server with its account service for the settings tests, and
// the error log the dialog's requests write to, recorded.

#include <gtest/gtest.h>
#include <wx/log.h>

#include <string>
#include <vector>

#include "net/http/http_curl.h"
#include "test_server.h"

namespace settings_test {

inline constexpr char kEnvelopePath[] = "/morvanex-idm/v7/ci/default.asp";

// Replaces the account service's setup (see v7server/services/account.py).
inline bool SetUpAccounts(v7test::TestServer& server, const std::string& json) {
    HttpCurl curl;
    curl.SetProxyUseType(0);
    std::string response;
    std::string error;
    int status = 0;
    return curl.Post(server.Url("/__account/setup"), json, response, status, error) &&
           status == 200;
}

// One value of each logged request, in order ("request_line", "tls", ...),
// read from the server's JSON log; the values the tests read hold no quotes.
inline std::vector<std::string> LoggedValues(v7test::TestServer& server, const std::string& key) {
    std::vector<std::string> values;
    const std::string log = server.Log(kEnvelopePath);
    const std::string quoted = "\"" + key + "\": ";
    for (size_t at = log.find(quoted); at != std::string::npos; at = log.find(quoted, at + 1)) {
        size_t begin = at + quoted.size();
        size_t end;
        if (log[begin] == '"') {
            ++begin;
            end = log.find('"', begin);
        } else {
            end = log.find_first_of(",}", begin);
        }
        values.push_back(log.substr(begin, end - begin));
    }
    return values;
}

// "GET <target> HTTP/1.1" lines, in order.
inline std::vector<std::string> RequestLines(v7test::TestServer& server) {
    return LoggedValues(server, "request_line");
}

// Every error-log record while it lives: the text, its source and function.
class CRecordingLog : public wxLog {
public:
    struct Record {
        wxString strText;
        std::string strComponent;
        std::string strFunction;
    };

    CRecordingLog() { m_pPrevious = wxLog::SetActiveTarget(this); }
    ~CRecordingLog() override { wxLog::SetActiveTarget(m_pPrevious); }

    std::vector<Record> m_records;

protected:
    void DoLogRecord(wxLogLevel, const wxString& text, const wxLogRecordInfo& info) override {
        m_records.push_back(
            {text, info.component ? info.component : "", info.func ? info.func : ""});
    }

private:
    wxLog* m_pPrevious = nullptr;
};

}  // namespace settings_test
