// SPDX-License-Identifier: MIT
#pragma once

// File names between the layer's UTF-16 and the system's bytes. A posix
// name is any bytes; those of a name that are not UTF-8 (a Latin-1 folder,
// say) travel as the lone low surrogates U+DC80 to U+DCFF, one for each
// byte, so every name the system gives reaches the system again as it was.

#include <string>
#include <string_view>

namespace selvane::platform::posix {

// The system's bytes of `name`: UTF-8, each lone U+DC80..U+DCFF the byte
// it stands for, any other lone surrogate U+FFFD.
[[nodiscard]] std::string native_name(std::u16string_view name);

// `bytes` as the layer's UTF-16: UTF-8 decoded, each byte outside it (also
// of an overlong or cut sequence) as U+DC80 plus the byte's low seven bits.
[[nodiscard]] std::u16string wide_name_of(std::string_view bytes);

}  // namespace selvane::platform::posix
