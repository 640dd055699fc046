// SPDX-License-Identifier: MIT
#include "tests/support/child_process.hpp"

#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// Starts a helper program for the tests, waits for it with a time limit, or kills it, on Windows
// and on POSIX systems. The constructor records whether the start succeeded, and the other methods
// do nothing useful without that. Once the child has ended, wait_for_exit or kill stores its exit
// code and sets reaped_, after which neither touches the process again. The two free functions
// find the helper beside the test program and wait for a file to appear.
extern char** environ;
#endif

namespace selvane::testing {
namespace {

constexpr auto poll_interval = std::chrono::milliseconds(10);

#if defined(_WIN32)
std::wstring quoted(const std::wstring& argument) {
  // Arguments here hold no quotes or trailing backslashes; quoting keeps
  // their spaces.
  return L"\"" + argument + L"\"";
}
#endif

}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
#if defined(_WIN32)
  std::wstring command_line = quoted(program.wstring());
  for (const std::string& argument : arguments)
    command_line += L" " + quoted(std::filesystem::path(argument).wstring());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
  // constant.
  started_ = CreateProcessW(program.wstring().c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &startup, &info) != FALSE;
  if (started_) {
    CloseHandle(info.hThread);
    process_ = info.hProcess;
  }
#else
  const std::string path = program.string();
  // Owns the text that argv points to. It is filled completely first, because growing it later
  // could move the strings.
  std::vector<std::string> storage{path};
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  started_ = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
  pid_ = pid;
#endif
}

ChildProcess::~ChildProcess() {
  // A child still running is killed and collected here, so none outlives its object.
  if (started_ && !reaped_) kill();
#if defined(_WIN32)
  if (process_ != nullptr) CloseHandle(process_);
#endif
}

std::optional<int> ChildProcess::wait_for_exit(std::chrono::milliseconds timeout) {
  if (!started_) return std::nullopt;
  if (reaped_) return exit_code_;
#if defined(_WIN32)
  if (WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  exit_code_ = static_cast<int>(code);
#else
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  for (;;) {
    // Returns 0 while the child still runs. A child can be collected only once, hence the stored
    // exit code.
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (done < 0 || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(poll_interval);
  }
  // Death by a signal is reported as 128 plus its number, so SIGKILL gives 137, the code that kill
  // sets on Windows too.
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
#endif
  reaped_ = true;
  return exit_code_;
}

void ChildProcess::kill() {
  if (!started_ || reaped_) return;
#if defined(_WIN32)
  TerminateProcess(process_, 137);
  // TerminateProcess returns before the process is gone, so this waits for its real end.
  WaitForSingleObject(process_, INFINITE);
  exit_code_ = 137;
#else
  ::kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  exit_code_ = 128 + SIGKILL;
#endif
  reaped_ = true;
}

std::filesystem::path program_beside_tests(const std::string& name) {
#if defined(_WIN32)
  std::vector<wchar_t> buffer(4096);
  GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  return std::filesystem::path(buffer.data()).parent_path() / (name + ".exe");
#else
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
#endif
}

bool wait_for_file(const std::filesystem::path& path, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The file is looked for before the clock, so even a timeout of zero checks once.
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(poll_interval);
  }
  return true;
}

}  // namespace selvane::testing
