#pragma once
// A key of a settings file together with its group and the default that a
// reader uses when the key is missing or does not parse.

struct BoolKey {
    const char* szGroup;  // absolute: "/Proxy"
    const char* szName;
    bool bDefault;
};

struct IntKey {
    const char* szGroup;
    const char* szName;
    int nDefault;
};

struct TextKey {
    const char* szGroup;
    const char* szName;
    const char* szDefault;
};
