#pragma once
// Texts that go into a log line or a diagnostic: the server's requests carry
// the user's password (scrambled, URL-encoded) in their query, and a reply, an
// error page or a header dump may echo a request back, its secrets encoded once
// or twice, or HTML-escaped. Before such a text is kept, the query and the
// password of every address in it and the value of every secret key go.

#include <string>
#include <string_view>

// `text` with "?<query>" of each address (scheme "://" up to a blank, quote or
// angle bracket) replaced by "?...", the password of its "user:password@" by
// "***", and the value of each key whose name ends in "password", "passwd",
// "pwd" or "sessionid", or is the word "pass" (any case, letters encoded or
// not), replaced by "***": after "=", ":", "%3D" (also encoded again) or
// "&#61;", in an element (`<password type="x">`, `&lt;password&gt;`), a JSON
// member or a form field (`name="password" value="..."`). An "Authorization"
// value keeps its scheme ("Basic ***"). The text around a value stays as it is,
// and no pass over the kept text finds more to take away. Costs time in
// proportion to the text.
[[nodiscard]] std::string WithoutSecrets(std::string_view text);
