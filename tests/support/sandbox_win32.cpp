#include "tests/support/sandbox.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <stdexcept>
#include <thread>

// Implementation details: host paths are UTF-8 here as in the layer, with
// backslashes. A program runs with its standard streams on anonymous pipes;
// one thread feeds its input and two drain its output and error streams, so
// that none of the three can block the others. Windows console programs end
// their lines with CR LF; the tests expect newlines, as on every host, and
// the runner holds each line end to its CR.

namespace test_support {

namespace fs = std::filesystem;

namespace {

std::wstring wide(const std::string& text) { return fs::u8path(text).wstring(); }

// One argument as the C runtime's command line parser reads it back.
std::wstring quote_argument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      quoted.append(backslashes, L'\\');
    }
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

std::wstring upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

// The environment block for CreateProcessW: this process's variables with
// the changes applied. Names compare without regard to case on Windows, and
// the block is sorted that way.
std::wstring build_environment(const RunOptions& options) {
  std::vector<std::pair<std::wstring, std::wstring>> vars;
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* e = block; *e != L'\0'; e += wcslen(e) + 1) {
    std::wstring entry = e;
    // Entries such as "=C:=C:\x" keep each drive's current folder.
    std::wstring::size_type eq = entry.find(L'=', 1);
    if (eq == std::wstring::npos) continue;
    vars.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
  }
  FreeEnvironmentStringsW(block);
  for (const auto& change : options.env) {
    std::wstring name = wide(change.first);
    vars.erase(std::remove_if(vars.begin(), vars.end(),
                              [&](const auto& var) { return upper(var.first) == upper(name); }),
               vars.end());
    if (change.second) vars.emplace_back(name, wide(*change.second));
  }
  std::stable_sort(vars.begin(), vars.end(),
                   [](const auto& a, const auto& b) { return upper(a.first) < upper(b.first); });
  std::wstring result;
  for (const auto& var : vars) {
    result += var.first + L"=" + var.second;
    result += L'\0';
  }
  result += L'\0';
  return result;
}

void read_all(HANDLE pipe, std::string* into) {
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) into->append(buffer, got);
}

void write_all(HANDLE pipe, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    DWORD put = 0;
    DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1 << 16));
    // A program that ends without reading all its input breaks the pipe.
    if (!WriteFile(pipe, bytes.data() + written, size, &put, nullptr)) break;
    written += put;
  }
  CloseHandle(pipe);
}

// The text a Windows console program printed as `bytes`: each CR LF a
// newline. A newline without its CR is a fault of the program.
std::string console_text(const std::string& bytes, const std::string& program, const char* stream) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
      ADD_FAILURE() << program << " ended a line of its " << stream << " without CR LF, at byte "
                    << i << " of:\n"
                    << bytes;
      return bytes;
    }
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += bytes[i];
  }
  return text;
}

// A pipe whose one end the child inherits.
void make_pipe(HANDLE* read_end, HANDLE* write_end, bool child_reads) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!CreatePipe(read_end, write_end, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
  SetHandleInformation(child_reads ? *write_end : *read_end, HANDLE_FLAG_INHERIT, 0);
}

}  // namespace

std::string windows_path(std::string path) {
  if (!path.empty() && path[0] == '/' && (path.size() < 2 || path[1] != '/')) path = "Z:" + path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

Sandbox::Sandbox() {
  fs::path temp = fs::temp_directory_path();
  DWORD seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned value = seed + 2654435761u * ++counter;
    std::string name = "vantrel-test-";
    for (int i = 0; i < 6; ++i) {
      name += "abcdefghijklmnopqrstuvwxyz0123456789"[value % 36];
      value = value / 36 + 40503u * value;
    }
    std::error_code ec;
    if (fs::create_directory(temp / name, ec)) {
      root_ = fs::canonical(temp / name).make_preferred().u8string();
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

std::string Sandbox::path(const std::string& relative) const {
  if (relative.empty()) return root_;
  std::string native = relative;
  std::replace(native.begin(), native.end(), '/', '\\');
  return root_ + "\\" + native;
}

// Windows has no root, and no unprivileged user to run a program as: tests
// that need them skip. (Wine run by root lets a read-only attribute stop
// nobody, so no test may rely on it.)
bool running_as_root() { return false; }

bool make_symlink(const std::string& target, const std::string& link) {
  DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  std::error_code ec;
  if (fs::is_directory(fs::u8path(target), ec)) flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
  if (!CreateSymbolicLinkW(wide(link).c_str(), wide(target).c_str(), flags)) return false;
  // Wine says yes and makes nothing.
  DWORD attributes = GetFileAttributesW(wide(link).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::string full_device() {
  const wchar_t* kWineFull = L"Z:\\dev\\full";
  HANDLE device = CreateFileW(kWineFull, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (device == INVALID_HANDLE_VALUE) return "";
  CloseHandle(device);
  return "Z:\\dev\\full";
}

std::string folder_read_reason() { return "Invalid argument"; }

// On Windows the programs keep what they keep in %LOCALAPPDATA%, which the
// tests leave as the system sets it.
std::string programs_data_home(bool) {
  const char* local = std::getenv("LOCALAPPDATA");
  return local == nullptr ? "" : local;
}

std::string programs_record_folder() {
  return programs_data_home(false) + "\\Vantrel\\installations";
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const RunOptions& options) {
  RunResult result;
  if (options.as_nobody) {
    ADD_FAILURE() << "running a program as another user needs a POSIX host";
    return result;
  }
  if (options.stderr_terminal) {
    ADD_FAILURE() << "a terminal for the standard error stream needs a POSIX host";
    return result;
  }
  std::wstring exe = wide(windows_path(program));
  std::wstring command = quote_argument(exe);
  for (const std::string& arg : args) command += L" " + quote_argument(wide(arg));
  std::wstring environment = build_environment(options);
  std::wstring cwd = wide(options.cwd);

  HANDLE in_read, in_write, out_read, out_write, err_read, err_write;
  make_pipe(&in_read, &in_write, true);
  make_pipe(&out_read, &out_write, false);
  make_pipe(&err_read, &err_write, false);
  HANDLE child_out = out_write;
  if (options.close_stdout) {
    // No handle at all: Wine gives a child whose handle is null a console of
    // its own instead.
    child_out = INVALID_HANDLE_VALUE;
  } else if (!options.stdout_path.empty()) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    child_out =
        CreateFileW(wide(options.stdout_path).c_str(), GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    if (child_out == INVALID_HANDLE_VALUE) {
      ADD_FAILURE() << "cannot open " << options.stdout_path;
      child_out = nullptr;
    }
  }

  HANDLE child_in = in_read;
  if (!options.stdin_path.empty()) {
    // Backup semantics let a folder be opened as well as a file.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    child_in = CreateFileW(wide(options.stdin_path).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (child_in == INVALID_HANDLE_VALUE) {
      ADD_FAILURE() << "cannot open " << options.stdin_path;
      child_in = nullptr;
    }
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = child_in;
  startup.hStdOutput = child_out;
  startup.hStdError = err_write;
  PROCESS_INFORMATION process{};
  BOOL started = CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, TRUE,
                                CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, &environment[0],
                                cwd.empty() ? nullptr : cwd.c_str(), &startup, &process);
  DWORD start_error = GetLastError();
  // Only the child may hold its ends now, or the reads below never end.
  CloseHandle(in_read);
  CloseHandle(out_write);
  CloseHandle(err_write);
  if (child_out != nullptr && child_out != INVALID_HANDLE_VALUE && child_out != out_write)
    CloseHandle(child_out);
  if (child_in != nullptr && child_in != in_read) CloseHandle(child_in);
  if (!started) {
    CloseHandle(in_write);
    CloseHandle(out_read);
    CloseHandle(err_read);
    ADD_FAILURE() << "cannot start " << program << " (error " << start_error << ")";
    result.status = 127;
    return result;
  }

  std::thread feeder(write_all, in_write, options.stdin_path.empty() ? options.input : "");
  std::thread out_reader(read_all, out_read, &result.out);
  std::thread err_reader(read_all, err_read, &result.err);
  if (WaitForSingleObject(process.hProcess, 60000) == WAIT_TIMEOUT) {
    TerminateProcess(process.hProcess, 137);
    WaitForSingleObject(process.hProcess, INFINITE);
    ADD_FAILURE() << program << " did not finish within 60 seconds";
  }
  feeder.join();
  out_reader.join();
  err_reader.join();
  CloseHandle(out_read);
  CloseHandle(err_read);
  if (!options.console_bytes) {
    result.out = console_text(result.out, program, "standard output");
    result.err = console_text(result.err, program, "standard error stream");
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  result.status = static_cast<int>(code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}

}  // namespace test_support
