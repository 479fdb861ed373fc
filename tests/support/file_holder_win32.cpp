#include "tests/support/file_holder.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <filesystem>

#include "tests/support/sandbox.h"

// Implementation details: the holder's line on its standard output is the
// event the test waits for, so that the program under test starts only once
// the file is held; closing the holder's standard input is the event that
// ends it, so that it holds the file for exactly as long as the test needs.

namespace test_support {

FileHolder::~FileHolder() {
  if (input_ != nullptr) CloseHandle(input_);
  if (process_ != nullptr) {
    WaitForSingleObject(process_, INFINITE);
    CloseHandle(process_);
  }
}

bool FileHolder::hold(const std::string& path, std::string* why) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE in_read, in_write, out_read, out_write;
  if (!CreatePipe(&in_read, &in_write, &inherit, 0)) {
    *why = "CreatePipe failed";
    return false;
  }
  if (!CreatePipe(&out_read, &out_write, &inherit, 0)) {
    CloseHandle(in_read);
    CloseHandle(in_write);
    *why = "CreatePipe failed";
    return false;
  }
  // Only the holder's own ends are inherited.
  SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  std::wstring exe = std::filesystem::u8path(windows_path(HOLD_FILE_PROGRAM)).wstring();
  std::wstring command =
      L"\"" + exe + L"\" \"" + std::filesystem::u8path(path).make_preferred().wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_read;
  startup.hStdOutput = out_write;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  BOOL started = CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                nullptr, nullptr, &startup, &process);
  CloseHandle(in_read);
  CloseHandle(out_write);
  if (!started) {
    CloseHandle(in_write);
    CloseHandle(out_read);
    *why = "cannot start " + std::string(HOLD_FILE_PROGRAM);
    return false;
  }
  CloseHandle(process.hThread);
  process_ = process.hProcess;
  input_ = in_write;
  std::string line;
  char byte = 0;
  DWORD got = 0;
  while (ReadFile(out_read, &byte, 1, &got, nullptr) && got == 1 && byte != '\n') line += byte;
  CloseHandle(out_read);
  if (line == "held") return true;
  *why = line.empty() ? "the holder ended without holding " + path : line;
  return false;
}

}  // namespace test_support
