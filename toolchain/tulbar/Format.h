#pragma once
// printf-style formatting into a string: Tulbar's messages are printf formats, and
// keeping them as such keeps their widths and padding exact.
#include <string>

namespace tulbar {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tulbar
