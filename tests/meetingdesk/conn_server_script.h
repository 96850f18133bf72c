#pragma once
// The stand-in server's answers of a usable stream-server choice: one stream
// server (gateway "gw1" at the server's own address) whose probe answers, and
// "gw1" again as the main stream with the gateway text "G-1".

#include <string>

#include "test_server.h"

namespace conn_test {

inline constexpr char kManagementPath[] = "/morvanex-idm/v7/ci/default.asp";
inline constexpr char kMediaPath[] = "/morvanex-me/v7/ci/default.asp";

inline std::string VelMsg(const std::string& retCode, const std::string& record) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VelMsg><RetCode>" + retCode +
           "</RetCode><Desc>ok</Desc><Records><Record Index=\"0\">" + record +
           "</Record></Records></VelMsg>";
}

inline bool ScriptFunction(v7test::TestServer& server, const char* path,
                           const std::string& function, const std::string& body, int status = 200,
                           const std::string& extra = std::string()) {
    return server.Script(std::string(R"({"path": ")") + path + R"(", "params": {"functionid": ")" +
                         function + R"("}, "status": )" + std::to_string(status) + R"(, "body": )" +
                         v7test::TestServer::Quote(body) + extra + "}");
}

// `address` is the server's "127.0.0.1:<port>".
inline bool ScriptGoodStreamChoice(v7test::TestServer& server, const std::string& address) {
    const std::string as =
        "<AS><IP>" + address +
        "</IP><GatewayIP>gw1</GatewayIP><AccessType>as</AccessType><WaitTime>1000</WaitTime></AS>";
    return ScriptFunction(server, kManagementPath, "opr_conf",
                          VelMsg("1", "<ModuleName>M1</ModuleName><ASs>" + as + "</ASs>")) &&
           ScriptFunction(server, kMediaPath, "opr_conf_image",
                          VelMsg("1", "<Status>1</Status>")) &&
           ScriptFunction(
               server, kManagementPath, "choose_main_as",
               VelMsg(
                   "1",
                   "<Prefix>-</Prefix><MainAS><GatewayIP>gw1</GatewayIP></MainAS><Gateway>G-1</Gateway>"));
}

}  // namespace conn_test
