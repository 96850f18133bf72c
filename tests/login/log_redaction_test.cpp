// What a log line keeps of a request or a reply that echoes one: no query or
// password of an address, and no password, session or credentials value in any
// of the forms a request, a form, a header, a web page, an XML or a JSON reply
// carries it, encoded or not; the rest of the line as it was.
#include "account/session/log_redaction.h"

#include <gtest/gtest.h>

namespace {

TEST(LogRedaction, EveryFormOfAPasswordValueGoes) {
    const struct {
        const char* text;
        const char* kept;
    } cases[] = {
        // Addresses: the query goes whole.
        {"GET https://h:1/a.asp?functionid=login&username=Ada&password=x1 failed",
         "GET https://h:1/a.asp?... failed"},
        // Keys ending in password or pwd, in any case, with "=".
        {"oldpwd=a%2Db&NewPwd=c ProxyPassword=d", "oldpwd=***&NewPwd=*** ProxyPassword=***"},
        {"(/a.asp?functionid=login&amp;password=x1&amp;groupid=c)",
         "(/a.asp?functionid=login&amp;password=***&amp;groupid=c)"},
        // URL-encoded, as a form field or an address inside another's query.
        {"next=%2Fa.asp%3Fuser%3Dada%26password%3Dhunter2%26x%3D1",
         "next=%2Fa.asp%3Fuser%3Dada%26password%3D***%26x%3D1"},
        {"PASSWORD%3dhunter2 more", "PASSWORD%3d*** more"},
        // An XML reply or a page: elements and attributes.
        {"<login><user>ada</user><password>hunter2</password></login>",
         "<login><user>ada</user><password>***</password></login>"},
        {"<ProxyPassword>p a s s</ProxyPassword>", "<ProxyPassword>***</ProxyPassword>"},
        {"<input name=\"pw\" password=\"hunter2\"/>", "<input name=\"pw\" password=\"***\"/>"},
        {"<a pwd='hunter2'>", "<a pwd='***'>"},
        // A JSON reply, and JSON inside a JSON string.
        {"{\"user\": \"ada\", \"password\": \"hun\\\"ter2\", \"id\": 7}",
         "{\"user\": \"ada\", \"password\": \"***\", \"id\": 7}"},
        {"{\"confPwd\":12345}", "{\"confPwd\":***}"},
        {"\"body\": \"{\\\"password\\\":\\\"hunter2\\\"}\"",
         "\"body\": \"{\\\"password\\\":\\\"***\\\"}\""},
        // Other forms of the key and its separator.
        {"<Password type=\"x\">hunter2</Password> ok", "<Password type=\"x\">***</Password> ok"},
        {"login failed, password: hunter2, retry", "login failed, password: ***, retry"},
        {"PassWord = hunter2 (from the form)", "PassWord = *** (from the form)"},
        {"passwd=hunter2&user=ada", "passwd=***&user=ada"},
        {"pass=hunter2 user=ada", "pass=*** user=ada"},
        {"db.pass: 'hunter2' port: 5", "db.pass: '***' port: 5"},
        {"<input type=\"text\" name=\"password\" value=\"hunter2\"> sent",
         "<input type=\"text\" name=\"password\" value=\"***\"> sent"},
        {"<input type=\"password\" name=\"pw\" value='hunter2'/>",
         "<input type=\"password\" name=\"pw\" value='***'/>"},
        // Encoded twice, with encoded letters, or HTML-escaped in an echoed page.
        {"next=%2Fa%3Fpassword%253Dhunter2%2526x%253D1",
         "next=%2Fa%3Fpassword%253D***%2526x%253D1"},
        {"q=p%61ssword%3Dhunter2%26x%3D1", "q=p%61ssword%3D***%26x%3D1"},
        {"a=1&amp;password&#61;hunter2&amp;b=2", "a=1&amp;password&#61;***&amp;b=2"},
        {"echo: &lt;password&gt;hun ter2&lt;/password&gt; end",
         "echo: &lt;password&gt;***&lt;/password&gt; end"},
        {"&quot;password&quot;: &quot;hunter2&quot;, &quot;id&quot;: 7",
         "&quot;password&quot;: &quot;***&quot;, &quot;id&quot;: 7"},
        // After "=", an encoded "&" is part of the value; after "%3D" it ends it.
        {"password=a%26b c", "password=*** c"},
        // Sessions, addresses with a password, and credentials in a header.
        {"sessionid=0a1b2c; path=/", "sessionid=***; path=/"},
        {"Cookie: SessionID=0a1b2c; lang=en", "Cookie: SessionID=***; lang=en"},
        {"{\"JSESSIONID\": \"0a1b2c\", \"n\": 1}", "{\"JSESSIONID\": \"***\", \"n\": 1}"},
        {"GET https://ada:hunter2@h:8080/a?b=c done", "GET https://ada:***@h:8080/a?... done"},
        {"proxy http://ada:p@ss:w0rd@proxy.lan/ up", "proxy http://ada:***@proxy.lan/ up"},
        {"Authorization: Basic YWRhOmh1bnRlcjI=\r\nHost: h", "Authorization: Basic ***\r\nHost: h"},
        {"Proxy-Authorization: Bearer abc.def", "Proxy-Authorization: Bearer ***"},
        {"{\"authorization\": \"Basic YWRhOmh1bnRlcjI=\"}", "{\"authorization\": \"Basic ***\"}"},
        {"Authorization: YWRhOmh1bnRlcjI= next", "Authorization: *** next"},
        // Nothing to hide.
        {"the passenger's compass=north, bypass=1, passport: 7, passes: 2",
         "the passenger's compass=north, bypass=1, passport: 7, passes: 2"},
        {"https://ada@h/p and https://h:8080/p#x", "https://ada@h/p and https://h:8080/p#x"},
        {"password_hint=blue sessions=3 <password/>", "password_hint=blue sessions=3 <password/>"},
        {"no secret: a=b, https://h/p#f", "no secret: a=b, https://h/p#f"},
        {"the password field is empty: password=", "the password field is empty: password="},
        {"<password/> and <password></password>", "<password/> and <password></password>"},
        {"passwords=3 \"password\" pwd", "passwords=3 \"password\" pwd"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const std::string kept = WithoutSecrets(c.text);
        EXPECT_EQ(kept, c.kept) << c.text;
        EXPECT_EQ(kept.find("hunter2"), std::string::npos) << c.text;
        EXPECT_EQ(WithoutSecrets(kept), kept) << "a second pass takes more from " << c.text;
    }
}

// Long lines of keys whose values never come (each one looked at, none found)
// and of values that run to the line's end are read in one pass: the secrets
// of a line of twenty thousand of them still go, and what is kept is the line.
TEST(LogRedaction, LongLinesOfKeysAreReadThrough) {
    const struct {
        const char* unit;
        const char* tail;
        const char* keptTail;
    } cases[] = {
        {"<password ", "<password>hunter2</password>", "<password>***</password>"},
        {"\"password\" ", "password=hunter2", "password=***"},
        {"p%61ss%77ord%25", "&lt;pwd&gt;hunter2&lt;", "&lt;pwd&gt;***&lt;"},
        {"name=\"pass\"   ", "pass: hunter2", "pass: ***"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (int i = 0; i < 20000; ++i) line += c.unit;
        const std::string kept = WithoutSecrets(line + c.tail);
        EXPECT_EQ(kept, line + c.keptTail) << c.unit;
    }
    // A value without its closing quote runs to the line's end.
    const std::string open = "password=\"" + std::string(1000000, 'x');
    EXPECT_EQ(WithoutSecrets(open), "password=\"***");
}

}  // namespace
