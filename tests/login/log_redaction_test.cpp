// What a log line keeps of a request or a reply that echoes one: no query of
// an address, and no password value in any of the forms a request, a form, a
// web page, an XML or a JSON reply carries it.
#include "account/session/log_redaction.h"

#include <gtest/gtest.h>

namespace {

TEST(LogRedaction, EveryFormOfAPasswordValueGoes) {
    const struct {
        const char* text;
        const char* kept;
    } cases[] = {
        // Addresses: the query goes whole.
        {"GET https://h:1/a.asp?functionid=login&username=Ada&password=x1 failed", "GET https://h:1/a.asp?... failed"},
        // Keys ending in password or pwd, in any case, with "=".
        {"oldpwd=a%2Db&NewPwd=c ProxyPassword=d", "oldpwd=***&NewPwd=*** ProxyPassword=***"},
        {"(/a.asp?functionid=login&amp;password=x1&amp;groupid=c)", "(/a.asp?functionid=login&amp;password=***&amp;groupid=c)"},
        // URL-encoded, as a form field or an address inside another's query.
        {"next=%2Fa.asp%3Fuser%3Dada%26password%3Dhunter2%26x%3D1", "next=%2Fa.asp%3Fuser%3Dada%26password%3D***%26x%3D1"},
        {"PASSWORD%3dhunter2 more", "PASSWORD%3d*** more"},
        // An XML reply or a page: elements and attributes.
        {"<login><user>ada</user><password>hunter2</password></login>",
         "<login><user>ada</user><password>***</password></login>"},
        {"<ProxyPassword>p a s s</ProxyPassword>", "<ProxyPassword>***</ProxyPassword>"},
        {"<input name=\"pw\" password=\"hunter2\"/>", "<input name=\"pw\" password=\"***\"/>"},
        {"<a pwd='hunter2'>", "<a pwd='***'>"},
        // A JSON reply, and JSON inside a JSON string.
        {"{\"user\": \"ada\", \"password\": \"hun\\\"ter2\", \"id\": 7}", "{\"user\": \"ada\", \"password\": \"***\", \"id\": 7}"},
        {"{\"confPwd\":12345}", "{\"confPwd\":***}"},
        {"\"body\": \"{\\\"password\\\":\\\"hunter2\\\"}\"", "\"body\": \"{\\\"password\\\":\\\"***\\\"}\""},
        // Nothing to hide.
        {"no secret: a=b, https://h/p#f", "no secret: a=b, https://h/p#f"},
        {"the password field is empty: password=", "the password field is empty: password="},
        {"<password/> and <password></password>", "<password/> and <password></password>"},
        {"passwords=3 \"password\" pwd", "passwords=3 \"password\" pwd"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(WithoutSecrets(c.text), c.kept) << c.text;
}

}  // namespace
