// A URL-encoded form body as the workshop's requests send it, read strictly.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace destruct::server {

class Form {
  public:
    // Nothing when the body is not a well-formed form: a bad "%" escape, a field without "=", a
    // name or value that is not UTF-8 or holds a control character other than tab, CR and LF.
    static std::optional<Form> parse(std::string_view body);

    // The value of a field sent exactly once; nothing when it is missing or repeated.
    std::optional<std::string> one(std::string_view name) const;
    bool has(std::string_view name) const;

  private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

// Decodes one form component ("+" is a space); nothing on a bad escape.
std::optional<std::string> formDecode(std::string_view text);
// Well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool isUtf8(std::string_view text);
// A whole number in plain decimal as the client sends it ("-1" included), within 32 bits.
std::optional<int> plainInt(std::string_view text);

} // namespace destruct::server
