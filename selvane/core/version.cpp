// SPDX-License-Identifier: MIT
#include "selvane/core/version.hpp"

// The build passes the project's version, so there is one place to change it.
#if !defined(SELVANE_VERSION_TEXT)
#error "SELVANE_VERSION_TEXT is set by the build from the project's version"
#endif

namespace selvane {

std::string_view version() noexcept { return SELVANE_VERSION_TEXT; }

}  // namespace selvane
