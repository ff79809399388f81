#pragma once
// The programs' own texts and the files they keep are Windows-1252; the screen and the
// console speak UTF-8.  Files keep their bytes; conversion happens at the edge.
#include <string>
#include <string_view>

namespace plat {

std::string Cp1252ToUtf8(std::string_view s);
// Characters that Windows-1252 cannot hold become '?'.
std::string Utf8ToCp1252(std::string_view s);

}  // namespace plat
