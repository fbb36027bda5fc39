// Lexical processing of slash-separated paths. Nothing here touches the file
// system: ".." is resolved against the text, not against links.
#ifndef AMBREL_PLATFORM_TEXT_PATH_H_
#define AMBREL_PLATFORM_TEXT_PATH_H_

#include <initializer_list>
#include <string>
#include <string_view>

namespace ambrel::text {

// The shortest path equivalent to `path`: runs of slashes become one, "."
// elements go, each ".." goes with the element before it, ".." at the start of
// a rooted path goes, and a trailing slash goes (except for "/"). The empty
// path gives ".".
std::string CleanPath(std::string_view path);

// The non-empty parts joined with "/", then cleaned; "" when every part is empty.
std::string JoinPath(std::initializer_list<std::string_view> parts);

}  // namespace ambrel::text

#endif  // AMBREL_PLATFORM_TEXT_PATH_H_
