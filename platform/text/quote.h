// Quoted text for messages: the "%q" form.
//
// The text is written in double quotes. `"` and `\` get a backslash; the control
// characters with a short escape are written \a \b \f \n \r \t \v; other control
// bytes and DEL are written \xNN; each byte of invalid UTF-8 is written \xNN;
// printable non-ASCII code points are kept as they are, and non-printable ones
// (see `IsPrint`) are written \uXXXX or \UXXXXXXXX. Hex digits are lower case.
#ifndef AMBREL_PLATFORM_TEXT_QUOTE_H_
#define AMBREL_PLATFORM_TEXT_QUOTE_H_

#include <string>
#include <string_view>

namespace ambrel::text {

// `s` in double quotes with the escapes above.
std::string Quote(std::string_view s);

// Appends `Quote(s)` to `out`.
void AppendQuoted(std::string& out, std::string_view s);

// Appends the code point `r` in single quotes, escaped by the same rules, with
// `'` instead of `"` escaped. A surrogate or a value above U+10FFFF is written
// as U+FFFD.
void AppendQuotedRune(std::string& out, char32_t r);

}  // namespace ambrel::text

#endif  // AMBREL_PLATFORM_TEXT_QUOTE_H_
