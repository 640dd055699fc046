// SPDX-License-Identifier: MIT
// engine::load() against DLLs built from test_engine_dll.cpp, which note the
// name of the engine function called last.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "selvane/boundary/binding.hpp"
#include "selvane/platform/win32api.hpp"

namespace selvane::engine {
namespace {

using platform::wide;

const std::u16string full_engine = u"selvane_test_engine.dll";
const std::u16string partial_engine = u"selvane_partial_engine.dll";

// What tests/win32/CMakeLists.txt leaves out of selvane_partial_engine.dll,
// in list order.
const std::vector<std::string> partial_engine_omits = {
    "Engine_About",
    "Device_Diseq_SetUsalsSettings",
    "OSD_Canvas_BitBlt",
    "Text_ISO639_GetList",
};

constexpr char not_loaded[] = "(module not loaded)";

std::string last_call_in(const std::u16string& module_name) {
  const HMODULE module = GetModuleHandleW(wide(module_name));
  if (module == nullptr) return not_loaded;
  using LastCall = const char* (*)();
  const auto last_call = reinterpret_cast<LastCall>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "selvane_test_engine_last_call")));
  if (last_call == nullptr) return "(no selvane_test_engine_last_call)";
  return last_call();
}

std::u16string application_directory() {
  std::u16string path(32768, u'\0');
  const DWORD length = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(path.data()),
                                          static_cast<DWORD>(path.size()));
  path.resize(length);
  return path.substr(0, path.find_last_of(u"\\/") + 1);
}

// Calls `function` with value-initialised arguments. True when it answered
// zero, false or null, or answers nothing.
template <class R, class... A>
bool call_answers_zero(R(SELVANE_STDCALL* function)(A...)) {
  if constexpr (std::is_void_v<R>) {
    std::apply(function, std::tuple<A...>{});
    return true;
  } else {
    return std::apply(function, std::tuple<A...>{}) == R{};
  }
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Calls every function of the bound table once, in list order, and checks
// that each one reached its own export of `module`, or, for the names in
// `missing`, a stub that never enters the module.
void expect_calls_reach(const std::u16string& module, const std::vector<std::string>& missing) {
  const EngineApi& table = api();
  std::string previous = last_call_in(module);
#define SELVANE_ENGINE_FUNCTION(Result, Name, Params)                       \
  {                                                                         \
    EXPECT_TRUE(call_answers_zero(table.Name)) << #Name;                    \
    const std::string reached = last_call_in(module);                       \
    if (contains(missing, #Name)) {                                         \
      EXPECT_TRUE(table.Name == stub_table().Name) << #Name;                \
      EXPECT_EQ(reached, previous) << #Name << " entered the module";       \
    } else {                                                                \
      EXPECT_EQ(reached, #Name);                                            \
    }                                                                       \
    previous = reached;                                                     \
  }
#include "selvane/boundary/engine_functions.def"
}

bool same_binding(const EngineApi& a, const EngineApi& b) {
  bool same = true;
#define SELVANE_ENGINE_FUNCTION(Result, Name, Params) same = same && a.Name == b.Name;
#include "selvane/boundary/engine_functions.def"
  return same;
}

class LoaderTest : public ::testing::Test {
 protected:
  // Later tests expect the stubs.
  void TearDown() override { unload(); }
};

// Every decorated name resolves, and to the function of that name. The
// exports were linked against Name@N, N the compiler's own count of argument
// bytes, under the name _Name@N that function_list.hpp computes: a wrong N
// fails the link of the DLL, a name bound to the wrong member fails here.
TEST_F(LoaderTest, FullEngineBindsEveryFunctionToItsOwnExport) {
  ASSERT_TRUE(load(full_engine));
  EXPECT_EQ(missing_functions(), std::vector<std::string>{});
  expect_calls_reach(full_engine, {});
}

TEST_F(LoaderTest, PartialEngineListsItsMissingFunctionsAndStubsThem) {
  ASSERT_TRUE(load(partial_engine));
  EXPECT_EQ(missing_functions(), partial_engine_omits);
  expect_calls_reach(partial_engine, partial_engine_omits);
}

// The old module is released only after the new one is loaded, so loading
// the module already bound never unmaps it.
TEST_F(LoaderTest, LoadingTheBoundEngineAgainKeepsItLoaded) {
  ASSERT_TRUE(load(full_engine));
  api().Engine_Stop();
  ASSERT_TRUE(load(full_engine));
  // A module unmapped and mapped again would have lost its state.
  EXPECT_EQ(last_call_in(full_engine), "Engine_Stop");
  api().Engine_Resume();
  EXPECT_EQ(last_call_in(full_engine), "Engine_Resume");
}

TEST_F(LoaderTest, SwitchingEnginesReleasesTheFirst) {
  ASSERT_TRUE(load(full_engine));
  ASSERT_TRUE(load(partial_engine));
  EXPECT_EQ(last_call_in(full_engine), not_loaded);
  api().Engine_Resume();
  EXPECT_EQ(last_call_in(partial_engine), "Engine_Resume");
}

TEST_F(LoaderTest, RelativePathWithFolderIsTakenFromTheApplicationDirectory) {
  ASSERT_TRUE(load(u".\\" + partial_engine));
  EXPECT_EQ(missing_functions(), partial_engine_omits);
}

TEST_F(LoaderTest, UnloadReleasesTheModuleAndRestoresTheStubs) {
  ASSERT_TRUE(load(full_engine));
  unload();
  EXPECT_EQ(last_call_in(full_engine), not_loaded);
  EXPECT_TRUE(same_binding(api(), stub_table()));
  EXPECT_EQ(missing_functions().size(), engine_function_count);
}

// A failed load leaves whatever was bound, stubs or an engine, and keeps the
// bound engine's module loaded.
TEST_F(LoaderTest, FileThatCannotBeLoadedLeavesTheBindingUnchanged) {
  const std::u16string cases[] = {
      u"selvane_no_such_engine.dll",
      application_directory() + u"selvane_no_such_engine.dll",
      u"no_such_folder\\" + full_engine,
      u"",
  };
  for (const auto& path : cases) {
    SCOPED_TRACE(std::string(path.begin(), path.end()));
    unload();
    EXPECT_FALSE(load(path));
    EXPECT_TRUE(same_binding(api(), stub_table()));

    ASSERT_TRUE(load(full_engine));
    const EngineApi bound = api();
    EXPECT_FALSE(load(path));
    EXPECT_TRUE(same_binding(api(), bound));
    api().Engine_Suspend();
    EXPECT_EQ(last_call_in(full_engine), "Engine_Suspend");
  }
}

// A copy of the partial engine, under a name of its own, in a fresh folder
// that is the current directory during the test.
class LoaderSearchTest : public LoaderTest {
 protected:
  static constexpr char16_t planted_name[] = u"selvane_planted_engine.dll";

  void SetUp() override {
    std::u16string temp(MAX_PATH + 1, u'\0');
    temp.resize(GetTempPathW(static_cast<DWORD>(temp.size()),
                             reinterpret_cast<wchar_t*>(temp.data())));
    ASSERT_FALSE(temp.empty());
    const std::u16string base = temp + u"selvane_loader_test_";
    for (int attempt = 0; directory_.empty() && attempt < 1000; ++attempt) {
      const std::string suffix =
          std::to_string(GetCurrentProcessId()) + "_" + std::to_string(attempt);
      const std::u16string candidate = base + std::u16string(suffix.begin(), suffix.end());
      if (CreateDirectoryW(wide(candidate), nullptr)) directory_ = candidate;
    }
    ASSERT_FALSE(directory_.empty());
    planted_path_ = directory_ + u"\\" + planted_name;
    ASSERT_TRUE(CopyFileW(wide(application_directory() + partial_engine), wide(planted_path_),
                          TRUE));

    std::u16string current(32768, u'\0');
    current.resize(GetCurrentDirectoryW(static_cast<DWORD>(current.size()),
                                        reinterpret_cast<wchar_t*>(current.data())));
    ASSERT_FALSE(current.empty());
    saved_directory_ = current;
    ASSERT_TRUE(SetCurrentDirectoryW(wide(directory_)));
  }

  void TearDown() override {
    LoaderTest::TearDown();
    if (!saved_directory_.empty()) SetCurrentDirectoryW(wide(saved_directory_));
    if (!planted_path_.empty()) DeleteFileW(wide(planted_path_));
    if (!directory_.empty()) RemoveDirectoryW(wide(directory_));
  }

  std::u16string directory_;
  std::u16string planted_path_;
  std::u16string saved_directory_;
};

TEST_F(LoaderSearchTest, BareNameIsNotLookedUpInTheCurrentDirectory) {
  // Found in the application's directory while the current one is elsewhere.
  ASSERT_TRUE(load(full_engine));
  const EngineApi bound = api();

  const std::u16string relative_names[] = {
      planted_name,
      u".\\" + std::u16string(planted_name),
      u"./" + std::u16string(planted_name),
  };
  for (const auto& name : relative_names) {
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    EXPECT_FALSE(load(name));
    EXPECT_TRUE(same_binding(api(), bound));
    EXPECT_EQ(GetModuleHandleW(wide(planted_name)), nullptr);
  }
}

TEST_F(LoaderSearchTest, AbsolutePathIsLoadedWhereItPoints) {
  ASSERT_TRUE(load(planted_path_));
  EXPECT_EQ(missing_functions(), partial_engine_omits);
  api().Engine_Start();
  EXPECT_EQ(last_call_in(planted_name), "Engine_Start");
}

}  // namespace
}  // namespace selvane::engine
