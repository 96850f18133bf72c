#pragma once
// Plain hexadecimal MD5 texts (as md5sum prints them), for tests and benchmarks
// that compare a fetched file with the one that was served.

#include <string>

namespace v7test {

// The MD5 of a file's bytes, or empty when it cannot be read.
std::string FileMd5(const std::string& path);

// The MD5 of a text's bytes.
std::string TextMd5(const std::string& data);

}  // namespace v7test
