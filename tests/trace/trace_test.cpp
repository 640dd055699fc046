// SPDX-License-Identifier: MIT
// Recording the engine boundary: every function and every kind of call the
// engine makes into the library comes back from the file as it crossed;
// a file cut anywhere reads to its last whole frame; a CI answer's text is
// masked unless asked for.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "selvane/boundary/notification_codes.hpp"
#include "selvane/boundary/notification_records.hpp"
#include "selvane/engine/engine.hpp"
#include "selvane/engine/notification.hpp"
#include "selvane/media/av.hpp"
#include "selvane/media/video_window.hpp"
#include "selvane/model/channel.hpp"
#include "selvane/plugins/ci.hpp"
#include "selvane/plugins/epg_stream.hpp"
#include "selvane/trace/trace.hpp"
#include "selvane/trace/trace_capture.hpp"
#include "tests/support/environment.hpp"
#include "tests/support/events.hpp"
#include "tests/support/temp_dir.hpp"

namespace selvane::testing {
namespace {

using namespace engine::trace;
using engine::bool8;
using engine::scan_environment;
using namespace engine::notification_codes;

// Binary mode keeps the bytes exactly as written, because later tests cut and patch the file at
// offsets taken from the parsed frames. A file that cannot be opened gives an empty string, which
// read() reports as not a trace file.
std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A trace of what `session` does, read back.
template <class Session>
Contents traced(const TempDir& dir, Session&& session) {
  // The name is fixed because several tests open session.trace again for its raw bytes after
  // traced() returns. Each test therefore needs its own TempDir.
  const auto path = dir.path() / "session.trace";
  // EXPECT rather than ASSERT, since a gtest ASSERT can only return from a void function and this
  // one returns Contents. A failed start therefore still runs the session, and the failure shows
  // up again in what is read back.
  EXPECT_TRUE(start(path.u16string(), "test"));
  session();
  EXPECT_TRUE(stop());
  EXPECT_FALSE(std::filesystem::exists(path.u16string() + u".part")) << "stop() moves the part file to its name";
  return read(file_bytes(path));
}

// --- An engine that echoes: it writes a pattern of its own into every
// record and buffer it may fill and answers a value of its own per type.

constexpr std::uint8_t written_pattern = 0xC3;
// Element count of each record room. It must stay above the 2 that answer_of() gives as a count,
// or whoever trusts that count would run past the room.
constexpr std::size_t room_elements = 16;

// The same two records serve as the engine's answer and as the expected value in the checks, so
// both sides compare against one block that lives until the program ends. Nothing may write to
// them after the first call.
ChListFormat::TChannelInfoStruct* answered_channels() {
  static ChListFormat::TChannelInfoStruct records[2] = {};
  // The initialiser of a function-local static runs once, so the fill happens on the first call
  // and later calls only return the address.
  static const bool made = [] {
    std::memset(static_cast<void*>(records), 0x5A, sizeof records);
    return true;
  }();
  (void)made;
  return records;
}

// The values are picked to expose mistakes in widening: -3 is negative and 0x80000003 has its top
// bit set, so sign extension and zero extension give different 64-bit results. check() calls this
// again for the expected answer, so it has to return the same value each time.
template <class T>
T answer_of() {
  if constexpr (std::is_same_v<T, ChListFormat::TChannelInfoStruct*>) return answered_channels();
  else if constexpr (std::is_pointer_v<T>) return nullptr;  // no menu, no environment
  else if constexpr (std::is_same_v<T, bool8>) return 1;
  else if constexpr (std::is_same_v<T, std::int8_t>) return -3;
  else if constexpr (std::is_same_v<T, std::uint32_t>) return 0x80000003u;
  else return static_cast<T>(2);  // counts stay inside the rooms
}

// Plays the engine's part for one argument, choosing by type what to write. Scalars, and pointers
// the trace treats as scalars, are left alone because there is no memory behind them to write to.
template <class A>
void fill(A value) {
  if constexpr (std::is_pointer_v<A> && !engine::trace::detail::is_scalar_argument_v<A>) {
    using Element = std::remove_pointer_t<A>;
    // A const element is input only. check_argument() likewise expects written bytes only for
    // elements that are not const.
    if constexpr (std::is_const_v<Element>) {
      return;
    } else if constexpr (std::is_pointer_v<Element>) {
      if (value != nullptr) *value = answered_channels();
    } else if constexpr (std::is_same_v<Element, char16_t>) {
      // Eight bytes are three UTF-16 units and the terminator. The check expects exactly these
      // eight back, so the recording has to stop at the terminator and not copy the whole room.
      if (value != nullptr) std::memcpy(value, u"out", 8);
    } else if constexpr (std::is_same_v<Element, char>) {
      if (value != nullptr) std::memcpy(value, "fra", 4);
    } else {
      if (value == nullptr) return;
      // Only the first element of the room gets the pattern; the elements behind it keep what the
      // caller put there. The check compares just that first element for the same reason.
      std::memset(static_cast<void*>(value), written_pattern, sizeof(Element));
      // The pattern would otherwise leave a nonzero value in pExt. Because of this exception the
      // check compares TAboutEngine only up to the offset of pExt.
      if constexpr (std::is_same_v<Element, SelvaneEngine::TAboutEngine>) value->pExt = 0;
    }
  } else {
    (void)value;
  }
}

template <class Function>
struct echo;

// Selected by the function pointer's type alone, so functions with equal signatures share one
// echo. What tells them apart in the trace is the recorded function index, not the answer.
template <class R, class... A>
struct echo<R(SELVANE_STDCALL*)(A...)> {
  static R SELVANE_STDCALL call(A... args) {
    (fill(args), ...);
    // The size test has to be an enclosing if constexpr: tuple_element_t<3> does not compile for a
    // shorter argument list, even as an operand of &&. The assignment must also follow fill(),
    // which has just set the count to 0xC3C3C3C3, far from the two records that exist.
    if constexpr (sizeof...(A) == 4) {
      // The scan's results: as many records as the count says.
      if constexpr (std::is_same_v<std::tuple_element_t<3, std::tuple<A...>>, std::int32_t*> &&
                    std::is_same_v<std::tuple_element_t<2, std::tuple<A...>>, ChListFormat::TChannelInfoStruct**>)
        *std::get<3>(std::tie(args...)) = 2;
    }
    if constexpr (!std::is_void_v<R>) return answer_of<R>();
  }
};

// Builds the table from the function list by defining the macro before including it. The macro
// gets a different body at each use in this file and is never undefined here, so the list has to
// undefine it at its end.
engine::EngineApi echo_table() {
  engine::EngineApi table;
#define SELVANE_ENGINE_FUNCTION(Result, Name, Params) table.Name = &echo<decltype(table.Name)>::call;
#include "selvane/boundary/engine_functions.def"
  return table;
}

// The arguments each function gets: numbers of their own per position,
// records and buffers filled with a pattern per position.
struct Storage {
  // Owns the memory that the pointer arguments refer to, so a Storage must outlive the call or
  // comparison that uses them.
  std::vector<std::vector<std::uint8_t>> records;
  std::u16string text = u"in-text";
  std::string code = "deu";
  ChListFormat::TChannelInfoStruct* results = nullptr;
};

// The result may depend only on the type and the position. check_arguments() builds the arguments
// a second time in a fresh Storage and compares them with the trace, so a random or counting value
// would break it. The order of the branches matters too: handles and opaque pointers must be
// caught before the general pointer case gives them a buffer.
template <class A>
A argument_for(std::size_t i, Storage& s) {
  if constexpr (std::is_same_v<A, double>) {
    // Halves are exact in binary floating point, so the bits can be compared for equality;
    // position 2 gives 2.5.
    return 0.5 + static_cast<double>(i);
  } else if constexpr (std::is_arithmetic_v<A>) {
    return static_cast<A>(3 + i);
  } else if constexpr (engine::trace::detail::is_handle_v<A>) {
    // Just a number in pointer form, with no memory behind it. It must be recorded by value and
    // never followed.
    return reinterpret_cast<A>(static_cast<std::uintptr_t>(0x100 + i));
  } else if constexpr (std::is_function_v<std::remove_pointer_t<A>>) {
    return nullptr;
  } else if constexpr (engine::trace::detail::is_opaque_v<A>) {
    return reinterpret_cast<A>(static_cast<std::uintptr_t>(0x200 + i));
  } else if constexpr (std::is_same_v<A, const char16_t*>) {
    return s.text.c_str();
  } else if constexpr (std::is_same_v<A, const char*>) {
    return s.code.c_str();
  } else if constexpr (std::is_pointer_v<std::remove_pointer_t<A>>) {
    // The address of a null slot, into which the echo puts the address of its own records.
    return &s.results;
  } else {
    // Rooms for the longest buffers (a teletext page) and arrays.
    using Element = std::remove_pointer_t<A>;
    std::vector<std::uint8_t> bytes(std::max<std::size_t>(sizeof(Element) * room_elements, 4096));
    // Position 2 gives the bytes 0x12 to 0x18, then 0x12 again. Neighbouring positions differ at
    // every offset, so swapped arguments are noticed, and the period of 7 fits no field of 2, 4 or
    // 8 bytes, so a copy shifted by such a size does not match.
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<std::uint8_t>(0x10 + i + k % 7);
    // The pattern contains no zero byte, so a text room filled with it would have no terminator.
    // Zeros make it an empty string before the call.
    if constexpr (std::is_same_v<Element, char16_t> || std::is_same_v<Element, char>)
      std::fill(bytes.begin(), bytes.end(), 0);
    // Moving the vector keeps its heap block, so the pointer returned below stays valid for as
    // long as the Storage does.
    s.records.push_back(std::move(bytes));
    return reinterpret_cast<A>(s.records.back().data());
  }
}

template <class Function>
struct call_maker;

// Holds both halves for one signature: call() makes the traced call, and check() later compares
// the frame with what call() must have passed. Both rely on argument_for() and answer_of() giving
// the same values again.
template <class R, class... A>
struct call_maker<R(SELVANE_STDCALL*)(A...)> {
  static constexpr std::size_t arity = sizeof...(A);

  static void call(R(SELVANE_STDCALL* function)(A...)) { call_with(function, std::index_sequence_for<A...>{}); }

  template <std::size_t... I>
  static void call_with(R(SELVANE_STDCALL* function)(A...), std::index_sequence<I...>) {
    // Lives until std::apply has returned, so the buffers are still there when the tracer copies
    // what the engine wrote.
    Storage s;
    s.records.reserve(sizeof...(A));
    std::tuple<A...> args{argument_for<A>(I, s)...};
    std::apply(function, args);
  }

  // Every argument as the trace has it, against what was passed and what
  // the engine wrote.
  static void check(std::size_t index, const Frame& f) {
    SCOPED_TRACE(std::string(function_text(index).name));
    EXPECT_EQ(f.kind, frame_kind::call);
    EXPECT_EQ(f.function, index);
    // Stops before check_arguments(), which indexes f.arguments by position without a bounds check
    // of its own.
    ASSERT_EQ(f.arguments.size(), arity);
    check_arguments(index, f, std::index_sequence_for<A...>{});
    if constexpr (std::is_same_v<R, ChListFormat::TChannelInfoStruct*>) {
      const auto* answered = reinterpret_cast<const std::uint8_t*>(answered_channels());
      // The function returns a bare pointer with no count, so one record is expected, although the
      // static array behind it holds two.
      EXPECT_EQ(f.result.memory.after,
                std::vector<std::uint8_t>(answered, answered + sizeof(ChListFormat::TChannelInfoStruct)));
    } else if constexpr (std::is_void_v<R>) {
      EXPECT_EQ(f.result.kind, Value::Kind::none);
    } else if constexpr (std::is_pointer_v<R>) {
      // A null pointer answer is accepted in either form, as a scalar whose bits are zero or as
      // memory marked null, depending on how the trace classifies the pointer type.
      EXPECT_TRUE(f.result.kind == Value::Kind::scalar ? f.result.bits == 0 : f.result.memory.is_null());
    } else {
      // Going through int64 extends by the sign of the source type: the int8 answer -3 becomes
      // 0xFFFFFFFFFFFFFFFD, while the unsigned 0x80000003 stays 0x0000000080000003.
      EXPECT_EQ(f.result.bits, static_cast<std::uint64_t>(static_cast<std::int64_t>(answer_of<R>())));
    }
  }

  template <std::size_t... I>
  static void check_arguments(std::size_t index, const Frame& f, std::index_sequence<I...>) {
    // The echo overwrote the buffers used in the call, so a fresh set is built. It holds the bytes
    // as they were before the engine ran, which is what the recorded `before` has to equal.
    Storage s;
    s.records.reserve(sizeof...(A));
    (check_argument<A>(index, I, f.arguments[I], argument_for<A>(I, s)), ...);
    (void)f, (void)index;
  }

  // `passed` is the rebuilt argument, not the one the engine received, so for buffers its contents
  // matter and its address does not.
  template <class T>
  static void check_argument(std::size_t index, std::size_t i, const Value& v, T passed) {
    SCOPED_TRACE("argument " + std::to_string(i + 1));
    if constexpr (engine::trace::detail::is_scalar_argument_v<T>) {
      ASSERT_EQ(v.kind, Value::Kind::scalar);
      EXPECT_EQ(v.bits, engine::trace::detail::scalar_value(passed).bits);
    } else {
      ASSERT_EQ(v.kind, Value::Kind::memory);
      ASSERT_FALSE(v.memory.is_null());
      using Element = std::remove_cv_t<std::remove_pointer_t<T>>;
      if constexpr (std::is_same_v<T, const char16_t*>) {
        // Seven characters become seven asterisks and the terminator stays, so masking hides the
        // text but keeps its length of 16 bytes.
        const std::vector<std::uint8_t> masked = {'*', 0, '*', 0, '*', 0, '*', 0, '*', 0, '*', 0, '*', 0, 0, 0};
        std::vector<std::uint8_t> text(16, 0);
        std::memcpy(text.data(), u"in-text", 14);
        // Only this function's text is a secret. The same input passed to any other function must
        // come back unmasked, so the test also catches masking that reaches too far.
        const bool ci_answer = function_text(index).name == "Device_CI_Answer";
        EXPECT_EQ(v.memory.before, ci_answer ? masked : text);
        EXPECT_EQ(v.memory.is_masked(), ci_answer);
      } else if constexpr (std::is_same_v<T, const char*>) {
        EXPECT_EQ(v.memory.before, (std::vector<std::uint8_t>{'d', 'e', 'u', 0}));
      } else if constexpr (std::is_same_v<Element, char16_t>) {
        EXPECT_EQ(v.memory.after, (std::vector<std::uint8_t>{'o', 0, 'u', 0, 't', 0, 0, 0}));
      } else if constexpr (std::is_same_v<Element, char>) {
        EXPECT_EQ(v.memory.after, (std::vector<std::uint8_t>{'f', 'r', 'a', 0}));
      } else if constexpr (std::is_pointer_v<Element>) {
        const auto* answered = reinterpret_cast<const std::uint8_t*>(answered_channels());
        // What comes back is the records behind the pointer, not the pointer itself, and as many
        // as the count the echo wrote into the fourth argument: two.
        EXPECT_EQ(v.memory.after, std::vector<std::uint8_t>(answered, answered + 2 * sizeof(*answered_channels())));
      } else {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(passed);
        // Not every buffer has bytes from before the call. Where they exist, the trace decides how
        // many elements it took, so the size is checked only for being nonempty and whole.
        if (v.memory.has_before()) {
          // What the engine was given: whole elements, as passed.
          ASSERT_FALSE(v.memory.before.empty());
          EXPECT_EQ(v.memory.before.size() % sizeof(Element), 0u);
          EXPECT_EQ(v.memory.before, std::vector<std::uint8_t>(bytes, bytes + v.memory.before.size()));
        }
        if constexpr (!std::is_const_v<std::remove_pointer_t<T>>) {
          // What it wrote: the pattern over the first element.
          ASSERT_TRUE(v.memory.has_after());
          ASSERT_GE(v.memory.after.size(), sizeof(Element));
          const std::size_t checked = std::is_same_v<Element, SelvaneEngine::TAboutEngine>
                                          ? offsetof(SelvaneEngine::TAboutEngine, pExt)
                                          : sizeof(Element);
          // The scan's count is the number of results the engine gave.
          const bool scan_count = function_text(index).name == "Scanner_ScanTrasponder" && i == 3;
          const std::vector<std::uint8_t> written =
              scan_count ? std::vector<std::uint8_t>{2, 0, 0, 0} : std::vector<std::uint8_t>(checked, written_pattern);
          EXPECT_EQ(std::vector<std::uint8_t>(v.memory.after.begin(), v.memory.after.begin() + checked), written);
        }
      }
    }
  }
};

TEST(TraceRecording, EveryEngineFunctionComesBackWithItsArgumentsRecordsAndAnswer) {
  TempDir dir;
  engine::bind(echo_table());
  const Contents trace = traced(dir, [] {
    // The table is fetched inside the session because start() swaps in the wrappers; function
    // pointers copied before it would reach the echo without being recorded.
    const engine::EngineApi& api = engine::api();
#define SELVANE_ENGINE_FUNCTION(Result, Name, Params) call_maker<decltype(api.Name)>::call(api.Name);
#include "selvane/boundary/engine_functions.def"
  });
  engine::unbind();
  ASSERT_TRUE(trace.error.empty()) << trace.error;
  // Must hold before the loop below, which takes one frame per list entry and does not check the
  // index.
  ASSERT_EQ(trace.frames.size(), engine::engine_function_count);
  std::size_t index = 0;
// The calls were made in list order, so the running index is at once the position of the frame and
// the number of the function expected in it.
#define SELVANE_ENGINE_FUNCTION(Result, Name, Params) \
  call_maker<decltype(engine::EngineApi::Name)>::check(index, trace.frames[index]), ++index;
#include "selvane/boundary/engine_functions.def"
  EXPECT_EQ(trace.header.session, "test");
  EXPECT_EQ(trace.header.flags & flag_secrets_kept, 0u);
}

TEST(TraceRecording, AnUntracedTableIsTheEnginesOwnAndTracingTakesItsPlaceOnlyWhileItRuns) {
  TempDir dir;
  const engine::EngineApi table = echo_table();
  engine::bind(table);
  EXPECT_EQ(engine::api().AV_GetVolume, table.AV_GetVolume);
  ASSERT_TRUE(start((dir.path() / "t.trace").u16string()));
  EXPECT_TRUE(active());
  EXPECT_NE(engine::api().AV_GetVolume, table.AV_GetVolume);
  // 2 is the echo's own default answer, so getting it through the wrapper shows that the call
  // reached the engine and its result came back.
  EXPECT_EQ(engine::api().AV_GetVolume(), 2);  // passed on
  // The refused start must leave the running trace alone; the stop() further down still has to
  // succeed.
  EXPECT_FALSE(start((dir.path() / "second.trace").u16string())) << "one trace at a time";
  EXPECT_TRUE(engine::missing_functions().empty()) << "the wrappers are not the engine's";
  EXPECT_TRUE(stop());
  EXPECT_FALSE(active());
  EXPECT_EQ(engine::api().AV_GetVolume, table.AV_GetVolume);
  engine::unbind();
}

// What a crashed trace left is kept: the next trace writes beside it.
TEST(TraceRecording, APartFileACrashLeftStaysAndTheNextTraceTakesTheNextName) {
  TempDir dir;
  dir.write("t.trace.part", "evidence");
  const engine::EngineApi table = echo_table();
  engine::bind(table);
  ASSERT_TRUE(start((dir.path() / "t.trace").u16string()));
  // Only the part file takes a number. On stop() it is moved to the name that was asked for,
  // t.trace, which was still free.
  EXPECT_TRUE(dir.exists("t.trace.1.part"));
  EXPECT_EQ(engine::api().AV_GetVolume(), 2);
  EXPECT_TRUE(stop());
  engine::unbind();
  EXPECT_EQ(dir.read("t.trace.part"), "evidence");
  EXPECT_FALSE(dir.exists("t.trace.1.part"));
  EXPECT_TRUE(dir.exists("t.trace"));
}

TEST(TraceRecording, TheCiAnswersTextIsKeptOnlyWhenSecretsAreAskedFor) {
  for (const bool secrets : {false, true}) {
    SCOPED_TRACE(secrets ? "SELVANE_TRACE_SECRETS=1" : "no secrets");
    TempDir dir;
    // Without secrets the variable is removed rather than left as found, so a value set in the
    // developer's environment cannot change the outcome.
    ScopedVariable variable("SELVANE_TRACE_SECRETS", secrets ? std::optional<std::string>("1") : std::nullopt);
    engine::bind(echo_table());
    const Contents trace = traced(dir, [] { (void)SelvaneEngine::CI::Answer(0, 0, u"4711"); });
    engine::unbind();
    ASSERT_EQ(trace.frames.size(), 1u);
    const Memory& text = trace.frames[0].arguments.at(2).memory;
    const std::vector<std::uint8_t> pin = {'4', 0, '7', 0, '1', 0, '1', 0, 0, 0};
    const std::vector<std::uint8_t> masked = {'*', 0, '*', 0, '*', 0, '*', 0, 0, 0};
    EXPECT_EQ(text.before, secrets ? pin : masked);
    EXPECT_EQ(text.is_masked(), !secrets);
    EXPECT_EQ((trace.header.flags & flag_secrets_kept) != 0, secrets);
    const std::string bytes = file_bytes(dir.path() / "session.trace");
    // The needle is the PIN in UTF-16, low byte first. Its literal is split because \0 followed by
    // 7 would be read as the single octal escape \07, and the explicit length of 8 keeps the
    // embedded zeros. Searching the raw file also catches a copy outside the frame's text field.
    EXPECT_EQ(bytes.find(std::string("4\0" "7\0" "1\0" "1\0", 8)) != std::string::npos, secrets)
        << "the PIN's characters appear nowhere in the file";
  }
}

// --- Every kind of call the engine makes into the library.

class TwoActions : public SelvaneEngine::IActionListInfo {
 public:
  std::int32_t GetItemCount() override { return 2; }
  // Both valid indexes give different captions, so an entry built for the wrong index would
  // differ. The action entry case asks for index 1.
  std::shared_ptr<SelvaneEngine::CActionListInfoItem> GetItems(std::int32_t index) override {
    if (index < 0 || index > 1) return nullptr;
    auto item = std::make_shared<SelvaneEngine::CActionListInfoItem>();
    item->m_Caption = index == 0 ? u"First" : u"Second";
    item->m_Command = u"cmd";
    return item;
  }
  // Differs from the 5 of ExecCmdLine, so the recorded answer shows which of the two methods the
  // notification reached.
  std::int32_t SendRemoteControlKey(const Text&) override { return 6; }
  std::int32_t ExecCmdLine(const Text&) override { return 5; }
};

struct NotificationCase {
  const char* name;
  std::uint32_t message;
  std::uint64_t wparam;  // the payload's address when `payload` is set and `in_lparam` is not
  std::uint64_t lparam;
  // Empty means that the message carries no record: both parameters are then passed as they stand
  // and a null payload is expected in the trace.
  std::vector<std::uint8_t> payload;
  bool in_lparam;
  std::size_t read;  // bytes of the payload the library may read
  std::int32_t answer;
  std::size_t written;  // bytes the library writes into the payload
};

// Puts the record's length in its first two bytes and fills the rest with one value, so that
// records in a list can be told apart. A length of 0 makes the record that ends a list.
std::vector<std::uint8_t> channel_bytes(std::int16_t length, std::uint8_t fill_byte) {
  std::vector<std::uint8_t> bytes(sizeof(ChListFormat::TChannelInfoStruct), fill_byte);
  std::memcpy(bytes.data(), &length, sizeof length);
  return bytes;
}

std::vector<NotificationCase> notification_cases() {
  constexpr std::size_t channel = sizeof(ChListFormat::TChannelInfoStruct);
  std::vector<std::uint8_t> two_channels = channel_bytes(884, 0x21);
  const auto second = channel_bytes(884, 0x22);
  const auto end = channel_bytes(0, 0x23);
  // The list is two full records and an end record. Of the last one only the two-byte length is
  // read, hence the expected 2 * channel + 2; its 0x23 filler must not show up in the trace.
  two_channels.insert(two_channels.end(), second.begin(), second.end());
  two_channels.insert(two_channels.end(), end.begin(), end.end());
  std::vector<std::uint8_t> status(sizeof(SelvaneEngine::TCIStatus), 0);
  std::memcpy(status.data() + 17, "\x01\0\0\0\x02\0\0\0", 8);  // Slot 1, State 2
  // Six UTF-16 units with the terminator are 12 bytes, so the recording should end at 25 + 12 = 37
  // bytes and not take the rest of the structure.
  std::memcpy(status.data() + 25, u"ready", 12);
  std::vector<std::uint8_t> item(sizeof(SelvaneEngine::TActionListItem), 0x7E);
  std::memcpy(item.data() + 4, "\x01\0\0\0", 4);  // Index 1
  // The x behind the terminator must not be recorded: only four bytes, r, u, n and 0, are
  // expected.
  std::vector<std::uint8_t> command = {'r', 'u', 'n', 0, 'x'};
  std::vector<std::uint8_t> menu(sizeof(SelvaneEngine::SCIMenu), 0);
  menu[17] = 1;
  std::vector<std::uint8_t> subtitle(sizeof(SelvaneEngine::TStringSubtitle), 0);
  std::memcpy(subtitle.data(), u"one", 8);
  std::vector<std::uint8_t> bitmap(sizeof(SelvaneEngine::TBitmapSubtitle), 0x0B);
  std::vector<std::uint8_t> id(sizeof(ChListFormat::TChannelIdEx2), 0x33);
  // Room for three records, while the test's subscriber supplies two channels. The trace must hold
  // the two that were written and leave out the untouched third.
  std::vector<std::uint8_t> fetch(3 * channel, 0);
  std::vector<std::uint8_t> input(sizeof(SelvaneEngine::TCIStatus), 0x44);
  return {
      {"EPG line", CMD_EPG_LINE_UPDATE, 1, 0, {}, false, 0, 0, 0},
      {"EPG current line", CMD_EPG_CURRENT_LINE_UPDATE, 0, 0, {}, false, 0, 0, 0},
      {"channel changed", CMD_AFTER_CHANNEL_CHANGE, 0, 0, channel_bytes(884, 0x11), false, channel, 0, 0},
      {"channel changed to none", CMD_AFTER_CHANNEL_CHANGE, 0, 0, {}, false, 0, 0, 0},
      {"renderer ready", CMD_AFTER_RENDER_INIT, 0, 0, {}, false, 0, 0, 0},
      {"channel list", CMD_RECEIVE_CHANNEL_LIST, 0, 0, two_channels, false, 2 * channel + 2, 1, 0},
      {"channel change asked", CMD_CHANNEL_CHANGE, 0, 0, id, false, id.size(), 0, 0},
      {"recording", CMD_RECORD_STATUS_UPDATE, 1, 0, {}, false, 0, 0, 0},
      {"action count", CMD_ACTION_LIST, 0, 0, {}, false, 0, 2, 0},
      // An entry: its Index is read; it is written up to its hint's terminator.
      {"action entry", CMD_ACTION_LIST, 1, 0, item, true, 8, 1, 314},
      {"action command", CMD_ACTION_LIST, 2, 0, command, true, 4, 5, 0},
      {"action key", CMD_ACTION_LIST, 3, 0, command, true, 4, 6, 0},
      {"channel count", CMD_GET_CHANNEL_LIST, 0, 1, {}, false, 0, 2, 0},
      {"channel fetch", CMD_GET_CHANNEL_LIST, 1, 0, fetch, true, 0, 2, 2 * channel},
      {"mute and volume", CMD_UPDATE_MUTE_AND_VOLUME, 0, 0, {}, false, 0, 1, 0},
      {"OSD hidden", CMD_OSD_WINDOW_HIDE, 0x80001000u, 0, {}, false, 0, 1, 0},
      {"graph created", CMD_AFTER_GRAPH_CREATE, 0, 0, {}, false, 0, 0, 0},
      {"bitmap subtitle", CMD_BITMAP_SUBTITLE, 0, 0, bitmap, false, bitmap.size(), 0, 0},
      // Two lines in their rooms, the third up to its terminator.
      {"text subtitle", CMD_STRING_SUBTITLE, 0, 0, subtitle, false, 166, 0, 0},
      {"subtitle hidden", CMD_HIDE_SUBTITLE, 0, 0, {}, false, 0, 0, 0},
      {"teletext page", CMD_TELETEXT_PAGE_UPDATED, 812, 3, {}, false, 0, 1, 0},
      {"CI menu", CMD_CI_MENU, 0, 0, menu, false, menu.size(), 0, 0},
      {"CI status", CMD_CI_STATUS_TEXT, 0, 0, status, false, 25 + 12, 0, 0},
      {"CI input", CMD_CI_REQUEST_INPUT, 0, 0, input, false, 26, 0, 0},
      {"PMT parser", CMD_PMT_PARSER_CHANNEL_UPDATE, 0, 0, {}, false, 0, 0, 0},
      {"unknown message", 1000, 5, 6, {}, false, 0, 0, 0},
  };
}

TEST(TraceRecording, EveryNotificationKindComesBackWithItsPayloadAsReadAndTheLibrarysAnswer) {
  TempDir dir;
  auto actions = std::make_shared<TwoActions>();
  // The action cases get their counts and answers from this object, and the channel cases get
  // their 2 from the subscription below, so both must be in place before the session runs.
  SelvaneEngine::Engine::SetActionListInfo(actions);
  ScopedSubscription lists(SelvaneEngine::Engine::OnGetChannelList,
                           [](SelvaneEngine::ESubListType) -> std::optional<std::vector<std::shared_ptr<SelvaneEngine::CChannel>>> {
                             return std::vector<std::shared_ptr<SelvaneEngine::CChannel>>{
                                 std::make_shared<SelvaneEngine::CChannel>(), std::make_shared<SelvaneEngine::CChannel>()};
                           });
  std::vector<NotificationCase> cases = notification_cases();
  std::vector<std::int32_t> answers;
  const Contents trace = traced(dir, [&] {
    // By reference and not const, because the library writes into some payloads and those bytes
    // are compared afterwards.
    for (NotificationCase& c : cases) {
      const auto address = c.payload.empty() ? std::uint64_t{0} : reinterpret_cast<std::uintptr_t>(c.payload.data());
      // The address replaces whichever parameter carries the record, and the other keeps its
      // value. For the action entry wparam stays 1 and lparam becomes the item's address; for a
      // channel change wparam is the address.
      const std::uint64_t w = c.payload.empty() || c.in_lparam ? c.wparam : address;
      const std::uint64_t l = c.in_lparam ? address : c.lparam;
      answers.push_back(SelvaneEngine::CmdCallBackProc(c.message, static_cast<WPARAM>(w), static_cast<LPARAM>(l)));
    }
  });
  SelvaneEngine::Engine::SetActionListInfo(nullptr);
  ASSERT_TRUE(trace.error.empty()) << trace.error;
  ASSERT_EQ(trace.frames.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const NotificationCase& c = cases[i];
    const Frame& f = trace.frames[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(f.kind, frame_kind::notification);
    EXPECT_EQ(f.message, c.message);
    EXPECT_EQ(answers[i], c.answer) << "the library's answer";
    EXPECT_EQ(f.answer, answers[i]) << "recorded as given";
    if (c.payload.empty()) {
      EXPECT_TRUE(f.payload.is_null());
      EXPECT_EQ(f.wparam, c.wparam);
      EXPECT_EQ(f.lparam, c.lparam);
      continue;
    }
    ASSERT_FALSE(f.payload.is_null());
    EXPECT_EQ(f.payload.before.size(), c.read) << "as far as the library reads";
    // Compared with a newly built case, since the library may already have changed c.payload. The
    // check of the bytes after the call uses c.payload for exactly that reason.
    EXPECT_TRUE(std::equal(f.payload.before.begin(), f.payload.before.end(), notification_cases()[i].payload.begin()))
        << "the bytes before the library answered";
    if (c.written == 0) {
      EXPECT_FALSE(f.payload.has_after());
    } else {
      ASSERT_EQ(f.payload.after.size(), c.written);
      EXPECT_TRUE(std::equal(f.payload.after.begin(), f.payload.after.end(), c.payload.begin()))
          << "the bytes the library wrote";
    }
  }
}

TEST(TraceRecording, EpgEventsAndVideoWindowMessagesComeBackWithTheirRecordsAndAnswers) {
  TempDir dir;
  std::vector<std::uint8_t> event(sizeof(SelvaneEngine::EPGEventEngine), 0);
  const std::uint32_t size = SelvaneEngine::EPGEventEngine::record_size;
  std::memcpy(event.data(), &size, 4);
  std::memcpy(event.data() + 28, u"News", 10);
  std::vector<std::uint8_t> wrong(sizeof(SelvaneEngine::EPGEventEngine), 0x55);
  std::memcpy(wrong.data(), "\x21\x12\0\0", 4);  // Size 4641
  // Starts at a value other than the expected 0, so the last check cannot pass unless the callback
  // really answered.
  LRESULT clicked = -1;
  const Contents trace = traced(dir, [&] {
    SelvaneEngine::EPGStreamManager_StreamCallback(reinterpret_cast<const SelvaneEngine::EPGEventEngine*>(event.data()));
    SelvaneEngine::EPGStreamManager_StreamCallback(reinterpret_cast<const SelvaneEngine::EPGEventEngine*>(wrong.data()));
    clicked = SelvaneEngine::VideoWindowEventCallBackProc(nullptr, 0x0201, 1, 0x00640032);
  });
  SelvaneEngine::EPGStreamManager::Disable();
  ASSERT_EQ(trace.frames.size(), 3u);
  EXPECT_EQ(trace.frames[0].kind, frame_kind::epg_event);
  EXPECT_EQ(trace.frames[0].payload.before, event) << "a record of the right size, whole";
  // The Size field does not match the record, so nothing behind it can be relied on and only its
  // four bytes are recorded.
  EXPECT_EQ(trace.frames[1].payload.before, std::vector<std::uint8_t>(wrong.begin(), wrong.begin() + 4))
      << "a record of another size: its Size field, all the library reads";
  const Frame& click = trace.frames[2];
  EXPECT_EQ(click.kind, frame_kind::video_window);
  EXPECT_EQ(click.message, 0x0201u);
  EXPECT_EQ(click.wparam, 1u);
  EXPECT_EQ(click.lparam, 0x00640032u);
  EXPECT_EQ(click.answer, clicked);
  EXPECT_EQ(clicked, 0);
}

TEST(TraceRecording, AFileCutAnywhereReadsToItsLastWholeFrameAndSaysWhereItStopped) {
  TempDir dir;
  engine::bind(echo_table());
  const Contents whole = traced(dir, [] {
    // Each round makes one engine call and one notification, which gives the 80 frames expected
    // below and mixes two frame kinds of different layout.
    for (int i = 0; i < 40; ++i) {
      SelvaneEngine::AV::SetVolume(i, i % 2 == 0);
      (void)SelvaneEngine::CmdCallBackProc(CMD_RECORD_STATUS_UPDATE, static_cast<WPARAM>(i % 2), 0);
    }
  });
  engine::unbind();
  const std::string bytes = file_bytes(dir.path() / "session.trace");
  ASSERT_TRUE(whole.error.empty()) << whole.error;
  ASSERT_EQ(whole.frames.size(), 80u);
  std::vector<std::size_t> ends;  // where each frame ends
  // Frames lie back to back, so each ends where the next begins and the last ends with the file.
  for (std::size_t i = 0; i < whole.frames.size(); ++i)
    ends.push_back(i + 1 < whole.frames.size() ? whole.frames[i + 1].offset : bytes.size());
  // A fixed seed repeats the same cuts on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 random(20261225);
  for (int round = 0; round < 200; ++round) {
    const std::size_t cut = std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random);
    SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(bytes.size()));
    const Contents part = read(std::string_view(bytes).substr(0, cut));
    // Counts the ends at or before the cut. With ends at 100, 150 and 210, a cut at 150 keeps two
    // frames and a cut at 149 keeps one.
    const auto expected = static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), cut) - ends.begin());
    EXPECT_EQ(part.frames.size(), part.header_read ? expected : 0u);
    // A cut exactly after the header or after a frame leaves a file that looks complete, so no
    // error is expected there. Any other cut, including one inside the header, must report one.
    const bool on_a_boundary = cut == whole.frames[0].offset || std::find(ends.begin(), ends.end(), cut) != ends.end();
    EXPECT_EQ(part.error.empty(), on_a_boundary) << part.error;
    if (part.header_read && !on_a_boundary) {
      EXPECT_NE(part.error.find("(cut)"), std::string::npos) << part.error;
    }
    for (std::size_t i = 0; i < part.frames.size(); ++i) EXPECT_EQ(part.frames[i].begin_sequence, whole.frames[i].begin_sequence);
  }
}

TEST(TraceRecording, ADamagedFrameOrHeaderIsAClearErrorAfterTheFramesBeforeIt) {
  TempDir dir;
  engine::bind(echo_table());
  const Contents whole = traced(dir, [] {
    for (int i = 0; i < 3; ++i) (void)SelvaneEngine::AV::GetVolume();
  });
  engine::unbind();
  const std::string bytes = file_bytes(dir.path() / "session.trace");
  ASSERT_EQ(whole.frames.size(), 3u);
  std::string damaged_length = bytes;
  // A frame begins with its 4-byte length, which becomes 0xFFFFFFFF. The two frames before it must
  // still be returned, and the error counts from one, so index 2 is reported as frame 3.
  std::memset(damaged_length.data() + whole.frames[2].offset, 0xFF, 4);
  std::string damaged_kind = bytes;
  // The kind is the byte right after the 4-byte length.
  damaged_kind[whole.frames[1].offset + 4] = 9;  // no such kind
  std::string other_version = bytes;
  other_version[8] = 7;
  // An EPG event whose 50 bytes say its record is 50,000,000 zeros.
  std::string swollen = bytes.substr(0, whole.frames[0].offset);
  // Appends the value low byte first, so 50 becomes 32 00 00 00 in hexadecimal.
  const auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) swollen.push_back(static_cast<char>(v >> (8 * i)));
  };
  // Counts what follows the length field itself: 1 for the kind, 4 for the thread, 32 for
  // sequences and times, 1 for the memory marker and three times 4 for the sizes, 50 in all.
  put32(50);                                // frame length
  swollen.push_back(3);                     // kind: EPG event
  put32(1);                                 // thread
  swollen.append(32, '\1');                 // sequences and times
  swollen.push_back(2);                     // memory: bytes before follow
  put32(50'000'000);                        // length
  // The sizes agree with each other, 50,000,000 zeros plus 0 literal bytes, and the frame length
  // is right too. Only a limit on the record's size can reject this frame before it is expanded.
  put32(50'000'000);                        // zeros
  put32(0);                                 // bytes as they are
  struct Case {
    const char* name;
    std::string bytes;
    // Number of intact frames that must still be returned ahead of the error.
    std::size_t frames;
    const char* error;
  } cases[] = {
      {"length past any frame", damaged_length, 2, "frame 3 at offset"},
      {"unknown frame kind", damaged_kind, 1, "frame 2 at offset"},
      {"another version", other_version, 0, "trace format version 7"},
      {"zeros beyond any record", swollen, 0, "frame 1 at offset"},
      {"not a trace", "PK\3\4 a zip file, not a trace at all", 0, "not a trace file"},
      {"empty", "", 0, "not a trace file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Contents part = read(c.bytes);
    EXPECT_EQ(part.frames.size(), c.frames);
    EXPECT_NE(part.error.find(c.error), std::string::npos) << part.error;
  }
}

}  // namespace
}  // namespace selvane::testing
