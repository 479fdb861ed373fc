#include "dos/dos_error.h"
#include "dos/host/exit_cleanup.h"
#include "dos/host/host.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Implementation details: host paths are UTF-8 inside the layer, as on the
// other hosts, and become UTF-16 only at the Win32 and C runtime calls
// (_wopen, CreateFileW, ...), so a drive folder may have any name Windows
// allows. A path that is not valid UTF-8 cannot name a host file and fails as
// a missing one. Descriptors are C runtime descriptors, always in binary mode:
// the layer does its own text translation. Calls that report through
// GetLastError() leave the matching errno value, as the interface promises;
// a file that another program holds open without sharing it, or locked,
// leaves the layer's own kFileInUse, which the runtime's calls would report
// as EACCES, a refusal of permission, and so tell the user nothing. A file
// marked read-only is refused to every write and replace, as DOS and
// Windows refuse it, by this host itself: Wine run by root would write it.

namespace dos {
namespace {

int errno_from_win32(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_DIRECTORY:
      return ENOENT;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return kFileInUse;
    case ERROR_ACCESS_DENIED:
    case ERROR_CURRENT_DIRECTORY:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_BUSY:
      return EBUSY;
    default:
      return EIO;
  }
}

void set_errno_from_last_error() { errno = errno_from_win32(GetLastError()); }

// After a C runtime call failed: the runtime keeps the Windows code beside
// its own errno value, which for a file in use is EACCES. Only a failure
// that the runtime took from Windows sets the code, so an EACCES alone is
// read with it.
void note_file_in_use() {
  if (errno == EACCES &&
      (_doserrno == ERROR_SHARING_VIOLATION || _doserrno == ERROR_LOCK_VIOLATION)) {
    errno = kFileInUse;
  }
}

// Whether `path` is a file marked read-only.
bool marked_read_only(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// Whether another program holds the existing file `path` open without
// letting it be deleted, which a replace of it needs: Windows refuses such
// a replace as a denied access, not as the sharing violation it is.
bool held_against_replace(const std::wstring& path) {
  HANDLE handle =
      CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

bool to_wide(const std::string& text, std::wstring* wide) {
  wide->clear();
  if (text.empty()) return true;
  int size = static_cast<int>(text.size());
  int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (count <= 0) {
    errno = ENOENT;
    return false;
  }
  wide->resize(static_cast<std::size_t>(count));
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, &(*wide)[0], count);
  return true;
}

std::string to_utf8(const wchar_t* wide, std::size_t length) {
  if (length == 0) return "";
  int size = static_cast<int>(length);
  int count = WideCharToMultiByte(CP_UTF8, 0, wide, size, nullptr, 0, nullptr, nullptr);
  if (count <= 0) return "";
  std::string text(static_cast<std::size_t>(count), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, size, &text[0], count, nullptr, nullptr);
  return text;
}

std::string to_utf8(const std::wstring& wide) { return to_utf8(wide.data(), wide.size()); }

// Opens a file or folder only to look at it: no data access, and sharing
// everything, so that it never stands in another program's way. Links are
// followed, as stat() follows them.
HANDLE open_for_info(const std::string& path) {
  std::wstring wide;
  if (!to_wide(path, &wide)) return INVALID_HANDLE_VALUE;
  HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) set_errno_from_last_error();
  return handle;
}

// Wine gives a file that a POSIX parent opened (a standard stream that a
// Linux shell redirected) no Windows name, and the call that asks for all of
// a file's information asks for its name too, and fails with
// ERROR_INVALID_HANDLE. The same facts, asked for one by one, need no name.
// Its identity has the right file index but no volume serial number, so it
// is never the same file as one the program opens by name, even itself.
bool fill_info_of_unnamed_file(HANDLE handle, BY_HANDLE_FILE_INFORMATION* data) {
  FILE_BASIC_INFO basic;
  FILE_STANDARD_INFO standard;
  FILE_ID_INFO id;
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
      !GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) ||
      !GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    return false;
  }
  *data = BY_HANDLE_FILE_INFORMATION{};
  data->dwFileAttributes = basic.FileAttributes;
  data->ftLastWriteTime.dwLowDateTime = static_cast<DWORD>(basic.LastWriteTime.QuadPart);
  data->ftLastWriteTime.dwHighDateTime = static_cast<DWORD>(basic.LastWriteTime.QuadPart >> 32);
  data->nNumberOfLinks = standard.NumberOfLinks;
  data->nFileSizeLow = static_cast<DWORD>(standard.EndOfFile.QuadPart);
  data->nFileSizeHigh = static_cast<DWORD>(standard.EndOfFile.QuadPart >> 32);
  data->dwVolumeSerialNumber = static_cast<DWORD>(id.VolumeSerialNumber);
  std::uint64_t index = 0;
  std::memcpy(&index, id.FileId.Identifier, sizeof index);
  data->nFileIndexLow = static_cast<DWORD>(index);
  data->nFileIndexHigh = static_cast<DWORD>(index >> 32);
  return true;
}

// The file's identity is its volume serial number and file index, the
// host's counterpart of a device and inode number.
bool fill_info(HANDLE handle, FileInfo* info) {
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    // A device or a pipe: it has no file information to ask for.
    *info = FileInfo{};
    info->mode = 0666u;
    return true;
  }
  BY_HANDLE_FILE_INFORMATION data;
  if (!GetFileInformationByHandle(handle, &data)) {
    DWORD code = GetLastError();
    if (!fill_info_of_unnamed_file(handle, &data)) {
      errno = errno_from_win32(code);
      return false;
    }
  }
  info->is_dir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  info->is_regular = !info->is_dir;
  info->links = data.nNumberOfLinks;
  info->device = data.dwVolumeSerialNumber;
  info->inode = (static_cast<std::uint64_t>(data.nFileIndexHigh) << 32) | data.nFileIndexLow;
  info->size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  info->allocated = info->size;
  info->modified = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
      data.ftLastWriteTime.dwLowDateTime);
  // Windows knows only the read-only attribute.
  info->mode = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444u : 0666u;
  if (info->is_dir) info->mode |= 0111u;
  return true;
}

HANDLE os_handle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

void RealHost::guard_standard_streams() {
  static bool done = false;
  if (done) return;
  done = true;
  for (int fd = 0; fd <= 2; ++fd) {
    // A process started without the stream has no handle behind the
    // descriptor: -1, or -2 where the runtime marks it "no console".
    intptr_t handle = _get_osfhandle(fd);
    if (handle == -1 || handle == -2) {
      int null_fd = _wopen(L"NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
      if (null_fd != -1 && null_fd != fd) {
        _dup2(null_fd, fd);
        _close(null_fd);
      }
    }
    // The console code does the line ends itself, on the way out (CR LF, see
    // console_line_end) as on the way in (the DOS rules): the runtime's text
    // mode would swallow CRs and a Ctrl-Z of the answers.
    _setmode(fd, _O_BINARY);
  }
}

bool RealHost::is_terminal(int fd) {
  // _isatty says yes for every character device, NUL among them, where no
  // one watches: only a console's handle takes a console mode.
  DWORD mode = 0;
  return _isatty(fd) != 0 && GetConsoleMode(os_handle(fd), &mode) != 0;
}

bool RealHost::stat_path(const std::string& path, FileInfo* info) {
  HANDLE handle = open_for_info(path);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool ok = fill_info(handle, info);
  CloseHandle(handle);
  return ok;
}

// A link here is a reparse point; the layer only needs to know that the
// entry is one, which the attributes tell without opening it.
bool RealHost::link_info(const std::string& path, FileInfo* info) {
  if (!stat_path(path, info)) return false;
  std::wstring wide;
  if (!to_wide(path, &wide)) return false;
  DWORD attributes = GetFileAttributesW(wide.c_str());
  info->is_link =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  return true;
}

// Permissions here are access lists that bind an administrator too.
bool RealHost::is_superuser() { return false; }

// A folder's last write time on Windows is kept lazily on some file systems
// and not at all on others (FAT, many network shares): no listing is kept.
bool RealHost::folder_clock(const std::string& dir, FolderClock* clock) {
  (void)dir;
  (void)clock;
  return false;
}

// With no listing kept, there is nothing to watch.
int RealHost::watch_folder(const std::string&) {
  errno = ENOSYS;
  return -1;
}

void RealHost::end_watch(int) {}

bool RealHost::folder_events(std::vector<FolderEvent>*) { return true; }

bool RealHost::list_dir(const std::string& dir, NameList* names) {
  std::wstring pattern;
  if (!to_wide(paths().join(dir, "*"), &pattern)) return false;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  names->clear();
  if (search == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return true;  // nothing in it
    set_errno_from_last_error();
    return false;
  }
  do {
    names->push_back(to_utf8(std::wstring(found.cFileName)));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return true;
}

std::string RealHost::current_dir() {
  wchar_t* wide = _wgetcwd(nullptr, 0);
  if (wide == nullptr) return "";
  std::string text = to_utf8(std::wstring(wide));
  std::free(wide);
  return text;
}

std::string RealHost::real_path(const std::string& path) {
  HANDLE handle = open_for_info(path);
  if (handle == INVALID_HANDLE_VALUE) return "";
  std::wstring buffer(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle, &buffer[0], static_cast<DWORD>(buffer.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length >= buffer.size()) {
    buffer.resize(length + 1);
    length = GetFinalPathNameByHandleW(handle, &buffer[0], static_cast<DWORD>(buffer.size()),
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  CloseHandle(handle);
  if (length == 0 || length >= buffer.size()) return "";
  buffer.resize(length);
  // The call answers in the \\?\ form; the user knows C:\... and \\server\...
  const std::wstring unc = L"\\\\?\\UNC\\";
  const std::wstring local = L"\\\\?\\";
  if (buffer.compare(0, unc.size(), unc) == 0) {
    buffer = L"\\\\" + buffer.substr(unc.size());
  } else if (buffer.compare(0, local.size(), local) == 0) {
    buffer = buffer.substr(local.size());
  }
  return to_utf8(buffer);
}

const HostConventions& RealHost::conventions() { return kWindowsConventions; }

bool RealHost::get_env(const char* name, std::string* value) {
  std::wstring wide_name;
  if (!to_wide(name, &wide_name)) return false;
  const wchar_t* text = _wgetenv(wide_name.c_str());
  if (text == nullptr) return false;
  *value = to_utf8(std::wstring(text));
  return true;
}

std::string RealHost::home_dir() {
  std::string home;
  if (get_env("USERPROFILE", &home) && !home.empty()) return home;
  std::string drive;
  std::string path;
  if (get_env("HOMEDRIVE", &drive) && get_env("HOMEPATH", &path)) return drive + path;
  return "";
}

int RealHost::open_file(const std::string& path, OpenFlags flags) {
  std::wstring wide;
  if (!to_wide(path, &wide)) return -1;
  int host_flags = _O_BINARY | _O_NOINHERIT;
  switch (flags) {
    case OpenFlags::kRead:
      host_flags |= _O_RDONLY;
      break;
    case OpenFlags::kReadWrite:
      host_flags |= _O_RDWR;
      break;
    case OpenFlags::kWriteTruncate:
      host_flags |= _O_WRONLY | _O_CREAT | _O_TRUNC;
      break;
  }
  if (flags != OpenFlags::kRead && marked_read_only(wide)) {
    errno = EACCES;
    return -1;
  }
  int fd = _wopen(wide.c_str(), host_flags, _S_IREAD | _S_IWRITE);
  if (fd == -1) note_file_in_use();
  return fd;
}

bool RealHost::can_write(const std::string& path) {
  std::wstring wide;
  if (!to_wide(path, &wide)) return false;
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    set_errno_from_last_error();
    return false;
  }
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    errno = EACCES;
    return false;
  }
  return true;
}

int RealHost::create_temp_file(const std::string& dir, const std::string& stem, std::string* path,
                               int* exit_ticket) {
  *exit_ticket = -1;
  static unsigned counter = 0;
  static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned long long seed =
      GetTickCount64() ^ (static_cast<unsigned long long>(GetCurrentProcessId()) << 20);
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned long long value = seed + 7919ull * ++counter;
    std::string name = stem;
    for (int i = 0; i < 6; ++i) {
      value = value * 6364136223846793005ull + 1442695040888963407ull;
      name += kDigits[(value >> 33) % 36];
    }
    std::string candidate = paths().join(dir, name);
    std::wstring wide;
    if (!to_wide(candidate, &wide)) return -1;
    int fd = _wopen(wide.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
    if (fd != -1) {
      *path = candidate;
      *exit_ticket = dos::remove_at_exit(candidate);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// A file of the system's temporary folder that the system deletes when it
// is closed, however the program ends.
int RealHost::create_scratch_file() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"vtr", 0, name) == 0) {
    set_errno_from_last_error();
    return -1;
  }
  return _wopen(name, _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT | _O_TEMPORARY,
                _S_IREAD | _S_IWRITE);
}

// Windows has no file without a name that can take one later.
int RealHost::create_unnamed_file(const std::string& dir) {
  (void)dir;
  errno = EOPNOTSUPP;
  return -1;
}

bool RealHost::name_unnamed_file(int fd, const std::string& path) {
  (void)fd;
  (void)path;
  errno = EOPNOTSUPP;
  return false;
}

long RealHost::read_file(int fd, void* data, std::size_t size) {
  unsigned count = size > INT_MAX ? INT_MAX : static_cast<unsigned>(size);
  int got = _read(fd, data, count);
  if (got == -1) note_file_in_use();
  return got;
}

bool RealHost::write_file(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    unsigned count = size > INT_MAX ? INT_MAX : static_cast<unsigned>(size);
    int put = _write(fd, p, count);
    if (put == -1) {
      note_file_in_use();
      return false;
    }
    if (put == 0) {
      errno = ENOSPC;
      return false;
    }
    p += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

std::int64_t RealHost::seek_file(int fd, std::int64_t offset, int whence) {
  return _lseeki64(fd, offset, whence);
}

bool RealHost::truncate_file(int fd, std::uint64_t size) {
  errno_t error = _chsize_s(fd, static_cast<__int64>(size));
  if (error != 0) {
    errno = error;
    note_file_in_use();
  }
  return error == 0;
}

bool RealHost::file_info(int fd, FileInfo* info) {
  HANDLE handle = os_handle(fd);
  // -2 is the runtime's mark for a standard stream the process was started
  // without, as closed as -1.
  if (handle == INVALID_HANDLE_VALUE || handle == reinterpret_cast<HANDLE>(-2)) {
    errno = EBADF;
    return false;
  }
  return fill_info(handle, info);
}

// Windows keeps no permission bits, only a read-only attribute, and the
// replace call refuses a read-only target anyway: nothing to carry over.
bool RealHost::set_mode(int, unsigned) { return true; }

// Every file a program makes is readable and writable: no umask here.
unsigned RealHost::new_file_mode() { return 0666u; }

// Files and folders here have no owner the program could carry over or
// give away.
bool RealHost::set_owner(int, const FileInfo&) { return true; }
bool RealHost::set_folder_owner(const std::string&, const FileInfo&) { return true; }

// The write itself reports a full disk; nothing to reserve beforehand.
// The call that sets a file's allocation here cuts a file that is longer
// than the allocation asked for; untested on the hosts the tests run on, it
// stays out.
ReserveResult RealHost::reserve_space(int, std::uint64_t) { return ReserveResult::kNotOffered; }

// The host's own copy call (CopyFileEx, which clones blocks on ReFS) carries
// the source's attributes and last write time over, which an installed file
// must not keep (a read-only attribute from a CD). The control that clones
// extents into an open file needs ReFS or a Dev Drive, which no host the
// tests run on has; untested, it stays out, and the copy is the caller's loop.
CopyResult RealHost::copy_data(int, int) { return CopyResult::kNotOffered; }

bool RealHost::sync_file(int fd) { return _commit(fd) == 0; }

bool RealHost::close_file(int fd) { return _close(fd) == 0; }

bool RealHost::make_dir(const std::string& path) {
  std::wstring wide;
  if (!to_wide(path, &wide)) return false;
  return _wmkdir(wide.c_str()) == 0;
}

bool RealHost::remove_file(const std::string& path) {
  std::wstring wide;
  if (!to_wide(path, &wide)) return false;
  if (_wunlink(wide.c_str()) == 0) return true;
  note_file_in_use();
  return false;
}

bool RealHost::remove_dir(const std::string& path) {
  std::wstring wide;
  if (!to_wide(path, &wide)) return false;
  return _wrmdir(wide.c_str()) == 0;
}

// The host's own replace call: the target keeps its name throughout, and a
// crash leaves either the old or the new file under it.
bool RealHost::rename_replace(const std::string& from, const std::string& to) {
  std::wstring wide_from;
  std::wstring wide_to;
  if (!to_wide(from, &wide_from) || !to_wide(to, &wide_to)) return false;
  if (marked_read_only(wide_to)) {
    errno = EACCES;
    return false;
  }
  if (!MoveFileExW(wide_from.c_str(), wide_to.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DWORD code = GetLastError();
    if (code == ERROR_ACCESS_DENIED && held_against_replace(wide_to)) {
      code = ERROR_SHARING_VIOLATION;
    }
    errno = errno_from_win32(code);
    return false;
  }
  return true;
}

int RealHost::remove_at_exit(const std::string& path) { return dos::remove_at_exit(path); }

void RealHost::forget_at_exit(int ticket) { dos::forget_at_exit(ticket); }

void RealHost::keep_at_exit(int ticket, const std::string& note) {
  dos::keep_at_exit(ticket, note);
}

void RealHost::set_exit_note(const std::string& note) { dos::set_exit_note(note); }

void RealHost::write_error_now(const char* text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written,
            nullptr);
}

void RealHost::remove_file_now(const char* path) {
  // The console's interrupt handler runs in a thread of its own; a buffer on
  // the stack keeps it free of allocation all the same.
  wchar_t wide[4096];
  if (MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, 4096) > 0) DeleteFileW(wide);
}

// A lock file here is opened without sharing: a second run finds it in use.
// One that this run makes is deleted when its handle closes, which the
// system does for a process that ends in any way, so no file is left behind
// by a killed one; an existing file of that name (a user's own) is used as
// the lock and kept. A file locked where it is (its folder takes no new
// file) is not locked: Windows byte-range locks would stand in the way of
// the program's own writes.
LockTry RealHost::try_lock(const std::string& path, LockKind kind, LockHandle* handle) {
  if (kind == LockKind::kFileItself) {
    handle->value = -1;
    handle->created = false;
    return LockTry::kTaken;
  }
  std::wstring wide;
  if (!to_wide(path, &wide)) return LockTry::kFailed;
  bool created = true;
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD code = ERROR_SUCCESS;
  bool left_behind = false;
  // A lock file that its holder deletes between the create and the open is
  // taken anew.
  for (int attempt = 0; attempt < 64; ++attempt) {
    created = true;
    file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    code = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) break;
    created = false;
    file = CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    code = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    if (code != ERROR_FILE_NOT_FOUND) break;
  }
  if (!created) {
    // One with a run's mark was left by a run the system could not clean
    // up after; it goes with this lock.
    char mark[sizeof kLockFileMark] = {};
    DWORD got = 0;
    left_behind = file != INVALID_HANDLE_VALUE &&
                  ReadFile(file, mark, sizeof mark, &got, nullptr) &&
                  got == sizeof kLockFileMark - 1 && std::memcmp(mark, kLockFileMark, got) == 0;
  }
  if (file == INVALID_HANDLE_VALUE) {
    if (code == ERROR_SHARING_VIOLATION) return LockTry::kBusy;
    if (code == ERROR_ACCESS_DENIED) {
      // A lock file that is being deleted refuses access until it is gone.
      DWORD attributes = GetFileAttributesW(wide.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES) return LockTry::kBusy;
    }
    errno = errno_from_win32(code);
    return LockTry::kFailed;
  }
  handle->value = reinterpret_cast<std::intptr_t>(file);
  handle->created = created || left_behind;
  // The system deletes a file this try made when it is closed; one left
  // behind is deleted by unlock().
  handle->delete_after = left_behind;
  return LockTry::kTaken;
}

// A new lock file that another run makes between the close and the delete
// is open without sharing, and so is not deleted.
void RealHost::unlock(const std::string& path, const LockHandle& handle) {
  if (handle.value != -1) CloseHandle(reinterpret_cast<HANDLE>(handle.value));
  std::wstring wide;
  if (handle.delete_after && to_wide(path, &wide)) DeleteFileW(wide.c_str());
}

void RealHost::sleep_ms(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

void RealHost::on_interrupt(void (*handler)(int signal)) {
  std::signal(SIGINT, handler);
  std::signal(SIGTERM, handler);
  std::signal(SIGBREAK, handler);
}

void RealHost::end_by_signal(int signal_number) {
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
  std::_Exit(128 + signal_number);
}

}  // namespace dos
