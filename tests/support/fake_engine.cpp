// SPDX-License-Identifier: MIT
#include "tests/support/fake_engine.hpp"

#include <cstring>
#include <type_traits>

// Every record type the engine takes, so calls can copy them.
#include "selvane/boundary/lifecycle_records.hpp"
#include "selvane/devices/device.hpp"
#include "selvane/engine/notification.hpp"
#include "selvane/media/av.hpp"
#include "selvane/media/debug.hpp"
#include "selvane/media/playback.hpp"
#include "selvane/media/record.hpp"
#include "selvane/model/channel.hpp"
#include "selvane/model/device_id.hpp"
#include "selvane/model/language_id.hpp"
#include "selvane/model/tuning.hpp"
#include "selvane/plugins/epg_stream.hpp"
#include "selvane/plugins/modules.hpp"
#include "selvane/plugins/osd.hpp"

namespace selvane::testing {
namespace {

// Windows handles are pointers to structures too; what they point at is no
// record and may not be memory at all.
template <class T>
concept handle_type = std::is_same_v<T*, HWND> || std::is_same_v<T*, HMENU> || std::is_same_v<T*, HDC> ||
                      std::is_same_v<T*, HBITMAP> || std::is_same_v<T*, HINSTANCE>;

// The sizeof test is false for a type that is only declared, so a pointer to one is passed over
// instead of breaking the build. A record type whose header is not included above would therefore
// drop out of the log without an error.
template <class T>
concept complete_record = std::is_class_v<T> && !handle_type<T> && requires { sizeof(T); };

// Any argument that isn't a pointer to a complete record compiles to nothing, so positions in
// `records` count record arguments alone: for (HWND, record pointer, int) the record is
// records[0]. A null record pointer still adds an empty entry, which keeps later positions steady.
template <class T>
void copy_record(FakeCall& call, T value) {
  if constexpr (std::is_pointer_v<T>) {
    using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
    if constexpr (complete_record<Pointee>) {
      std::vector<std::uint8_t> bytes;
      if (value != nullptr) {
        bytes.resize(sizeof(Pointee));
        std::memcpy(bytes.data(), static_cast<const void*>(value), sizeof(Pointee));
      }
      call.records.push_back(std::move(bytes));
    }
  }
}

template <class Function, auto Member, std::size_t Index>
struct thunk;

// Takes the function pointer type apart to give `call` exactly the same signature. A plain
// function pointer can't carry state, so the member to call and the name's index are template
// arguments.
template <class R, class... A, auto Member, std::size_t Index>
struct thunk<R(SELVANE_STDCALL*)(A...), Member, Index> {
  static R SELVANE_STDCALL call(A... args) {
    FakeEngine* fake = FakeEngine::active;
    if (fake == nullptr) {
      if constexpr (std::is_void_v<R>) return;
      else return R{};
    }
    FakeCall entry{std::string(engine::engine_functions[Index].name), {}};
    (copy_record(entry, args), ...);
    // Logged before the test's function runs, so the entry holds the record as the caller passed
    // it, even if that function then writes to it.
    fake->calls_.push_back(std::move(entry));
    const auto& function = fake->*Member;
    if (function) return function(args...);
    if constexpr (!std::is_void_v<R>) return R{};
  }
};

// Numbers the functions in the order of the .def file; `engine_functions` must keep that order, or
// calls are logged under wrong names.
enum : std::size_t {
#define SELVANE_ENGINE_FUNCTION(Result, Name, Params) index_of_##Name,
#include "selvane/boundary/engine_functions.def"
};

}  // namespace

FakeEngine* FakeEngine::active = nullptr;

engine::EngineApi FakeEngine::table() {
  engine::EngineApi table;
#define SELVANE_ENGINE_FUNCTION(Result, Name, Params) \
  table.Name = &thunk<decltype(table.Name), &FakeEngine::Name, index_of_##Name>::call;
#include "selvane/boundary/engine_functions.def"
  return table;
}

FakeEngine::FakeEngine() {
  // Set before binding and cleared after unbinding, so a call made during either step still finds
  // this fake.
  active = this;
  engine::bind(table());
}

FakeEngine::~FakeEngine() {
  engine::unbind();
  active = nullptr;
}

std::vector<FakeCall> FakeEngine::calls_to(std::string_view function) const {
  std::vector<FakeCall> found;
  for (const FakeCall& call : calls_)
    if (call.function == function) found.push_back(call);
  return found;
}

std::vector<std::string> FakeEngine::call_names() const {
  std::vector<std::string> names;
  for (const FakeCall& call : calls_) names.push_back(call.function);
  return names;
}

std::int32_t FakeEngine::notify(std::uint32_t message, WPARAM wparam, LPARAM lparam) {
  const auto starts = calls_to("Engine_SetStartParams");
  if (starts.empty() || starts.back().records.empty() || starts.back().records[0].empty()) return 0;
  SelvaneEngine::TStartParams rec;
  // The logged bytes are copied into a real record because a byte vector holds no object of that
  // type to read through.
  std::memcpy(&rec, starts.back().records[0].data(), sizeof rec);
  using callback = std::int32_t(SELVANE_STDCALL*)(std::uint32_t, WPARAM, LPARAM);
  const auto procedure = platform::from_address32<callback>(rec.CmdCallBack);
  return procedure != nullptr ? procedure(message, wparam, lparam) : 0;
}

}  // namespace selvane::testing
