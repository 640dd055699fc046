// SPDX-License-Identifier: MIT
#include "selvane/boundary/binding.hpp"

#if defined(_WIN32)



namespace selvane::engine {
namespace {

// Flags of LoadLibraryExW, spelled out because older SDK headers lack them.
constexpr DWORD search_dll_load_dir = 0x00000100;     // LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR
constexpr DWORD search_application_dir = 0x00000200;  // LOAD_LIBRARY_SEARCH_APPLICATION_DIR
constexpr DWORD search_system32 = 0x00000800;         // LOAD_LIBRARY_SEARCH_SYSTEM32

// The handle behind the bound functions, null when nothing is loaded; load and unload each release
// the one they replace.
HMODULE loaded_module = nullptr;

bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }

bool is_ascii_letter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Accepts "C:\x" and "\\server\x"; "C:x" and "\x" count as relative, so load puts the application
// directory in front of them.
bool is_absolute(const std::u16string& path) {
  if (path.size() >= 3 && is_ascii_letter(path[0]) && path[1] == u':' && is_separator(path[2]))
    return true;
  return path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
}

std::u16string application_directory() {
  std::u16string buffer(MAX_PATH, u'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(buffer.data()),
                                            static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A truncated path returns the full buffer size, so only a smaller length proves that it fit;
    // otherwise the buffer doubles, 260 to 520 units, and the call repeats.
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  const auto last = buffer.find_last_of(u"\\/");
  // Keeps the trailing separator, so load can append a relative path directly.
  return last == std::u16string::npos ? std::u16string() : buffer.substr(0, last + 1);
}

// An export the module lacks yields a null entry; load does not fail for it.
template <class Function>
Function resolve(HMODULE module, const EngineFunctionInfo& info) {
  const FARPROC address = GetProcAddress(module, decorated_name(info).c_str());
  // Through the generic function pointer type, which the compiler accepts as
  // a conversion between unrelated function types.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

}  // namespace

bool load(const std::u16string& path) {
  if (path.empty()) return false;
  const bool has_folder = path.find_first_of(u"\\/") != std::u16string::npos;
  HMODULE module = nullptr;
  if (!has_folder) {
    module = LoadLibraryExW(reinterpret_cast<const wchar_t*>(path.c_str()), nullptr,
                            search_application_dir | search_system32);
  } else {
    // The search in the DLL's own folder needs a fully qualified path.
    const std::u16string full = is_absolute(path) ? path : application_directory() + path;
    module = LoadLibraryExW(reinterpret_cast<const wchar_t*>(full.c_str()), nullptr,
                            search_dll_load_dir | search_system32);
  }
  if (module == nullptr) return false;

  EngineApi table;
  // Pairs entries by position, so engine_functions must keep the order of the .def list.
  std::size_t index = 0;
#define SELVANE_ENGINE_FUNCTION(Result, Name, Params) \
  table.Name = resolve<decltype(table.Name)>(module, engine_functions[index++]);
#include "selvane/boundary/engine_functions.def"
  bind(table);

  // Released only after the new table is bound. Reloading the same DLL is fine, since each load
  // holds its own reference.
  if (loaded_module != nullptr) FreeLibrary(loaded_module);
  loaded_module = module;
  return true;
}

void unload() {
  // Unbinds first, so the table stops pointing into the module before it is freed.
  unbind();
  if (loaded_module != nullptr) FreeLibrary(loaded_module);
  loaded_module = nullptr;
}

}  // namespace selvane::engine

#endif
