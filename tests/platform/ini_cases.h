// INI texts and what the settings reader makes of them: each key line as
// "section/key=value", each followed by "|", and "error N: cause" at the
// first malformed line. `likeInih` marks the cases inih reads the same
// (checked on Linux, where inih is at hand); the others are where our
// reader deliberately differs.
#pragma once

#include <string>
#include <vector>

namespace platform::test {

struct IniCase {
    const char* what;
    std::string text;
    const char* read;
    bool likeInih;
};

inline std::vector<IniCase> iniCases() {
    return {
        {"sections and keys", "[a]\nk = v\n[b]\nx=1\n", "a/k=v|b/x=1|", true},
        {"blanks around names and values", "  [a]  \n  k   =   v w  \t\n", "a/k=v w|", true},
        {"a colon separates too", "[a]\nk: v\n", "a/k=v|", true},
        {"the first of = and : separates", "[a]\nk = C:\\x\nu: http://h:8\n", "a/k=C:\\x|a/u=http://h:8|", true},
        {"an empty value", "[paths]\ndocuments =\n", "paths/documents=|", true},
        {"a key before any section", "k = v\n", "/k=v|", true},
        {"whole-line comments", "; one\n# two\n[a]\n  ; three\nk = v\n", "a/k=v|", true},
        {"a comment after a blank", "[a]\nk = v ; note\n", "a/k=v|", true},
        {"a semicolon inside a value", "[a]\nk = v;w\n", "a/k=v;w|", true},
        {"a hash inside a value", "[a]\nk = v #w\n", "a/k=v #w|", true},
        {"a comment after a section", "[a] ; note\nk = v\n", "a/k=v|", true},
        {"CR LF line ends", "[a]\r\nk = v\r\n", "a/k=v|", true},
        {"no line end at the end", "[a]\nk = v", "a/k=v|", true},
        {"a byte-order mark", "\xEF\xBB\xBF[a]\nk = v\n", "a/k=v|", true},
        {"UTF-8 values stay as they are", "[a]\nk = D:\\Données\\ΩMEGA\n", "a/k=D:\\Données\\ΩMEGA|", true},
        {"blank lines", "\n\n[a]\n\n\nk = v\n\n", "a/k=v|", true},
        {"a line without =", "[a]\nk = v\njust words\n", "a/k=v|error 3: not a key = value line", true},
        {"a section without ]", "[a]\nk = v\n[b\n", "a/k=v|error 3: a section line without its closing ]", true},
        {"= hidden behind a comment", "[a]\nk ;= v\n", "error 2: not a key = value line", true},
        // Where inih differs: it cut lines at 199 bytes, and took an indented
        // line after a key for a new value of that key.
        {"a long line", "[a]\nk = " + std::string(300, 'x') + "\n", nullptr, false},
        {"indented keys", "[d]\n  a = 1\n  b = 2\n", "d/a=1|d/b=2|", false},
    };
}

}  // namespace platform::test
