// C tokens: the characters a name is made of, and names in upper case.

#include "decode/c_tokens.h"

bool word_char(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool identifier(const c_token& t)
{
    return !t.directive && !t.text().empty() && word_char(t.text()[0]) &&
           !(t.text()[0] >= '0' && t.text()[0] <= '9');
}

std::string upper(std::string_view name)
{
    std::string out(name);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}
