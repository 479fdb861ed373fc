// Test helper for FileHolder (file_holder.h): opens the existing file that
// its argument names for reading and writing, shared with no other program,
// writes "held" on a line when it holds it, and lets go of it when its
// standard input closes.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::wstring path = std::filesystem::u8path(argv[1]).wstring();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  std::string line = file == INVALID_HANDLE_VALUE
                         ? "cannot open " + std::string(argv[1]) + " (error " +
                               std::to_string(GetLastError()) + ")\n"
                         : "held\n";
  DWORD count = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &count,
            nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  char byte = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &count, nullptr) && count > 0) {
  }
  CloseHandle(file);
  return 0;
}
