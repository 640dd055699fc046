// SPDX-License-Identifier: MIT
// Uses a little of every layer of the installed library.

#include <selvane/selvane.hpp>

#include <cstdio>

int main() {
  SelvaneEngine::CChannelID id;
  if (!id.PutFromString(std::u16string(u"{1,2,3,4,5,6 dev 2,0,7,0,0}"))) return 1;
  if (SelvaneEngine::Engine::VersionAsString(123) != u"1.23") return 1;
  // Exits with 1 if engine functions are missing and IsStarted still answers true.
  if (!selvane::engine::missing_functions().empty() && SelvaneEngine::Engine::IsStarted()) return 1;
  std::puts(selvane::utf16_to_utf8(id.GetAsString()).c_str());
  // The precision argument limits the output to size(), so the text needs no terminator; it must
  // be an int, hence the cast.
  std::printf("selvane %.*s\n", static_cast<int>(selvane::version().size()), selvane::version().data());
  return 0;
}
