#pragma once

// Internals of the posix window system shared by its sources.

#include <string>

#include "selvane/platform/win32api.hpp"

namespace selvane::platform::posix {

// Class names compare without regard to ASCII case, as on Windows.
std::u16string fold_class_name(const char16_t* name);

}  // namespace selvane::platform::posix
