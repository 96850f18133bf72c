#pragma once
// Texts that go into a log line or a diagnostic: the server's requests carry
// the user's password (scrambled, URL-encoded) in their query, and a reply or
// an error page may echo a request back. Before such a text is kept, the
// query of every address in it and the value of every password key go.

#include <string>
#include <string_view>

// `text` with "?<query>" of each address (scheme "://" up to a blank, quote or
// angle bracket) replaced by "?..." and the value of each key whose name ends
// in "password" or "pwd" (any case, followed by "=") replaced by "***".
[[nodiscard]] std::string WithoutSecrets(std::string_view text);
