// The system calls of Windows. Names go through the wide-character interface,
// converted from and to UTF-8.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <cstring>
#include <new>
#include <string>

#include "base/error_numbers.h"
#include "base/interrupt.h"
#include "base/system.h"

namespace qv::sys {

const char kPathListSeparator = ';';
const char kFolderSeparator = '\\';

bool isFolderSeparator(char c) {
  return c == '\\' || c == '/';
}

namespace {

std::wstring wide(std::string_view s) {
  if (s.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

std::string narrow(const wchar_t* s, std::size_t length) {
  if (length == 0) return {};
  const int n =
      ::WideCharToMultiByte(CP_UTF8, 0, s, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, s, static_cast<int>(length), out.data(), n, nullptr, nullptr);
  return out;
}

HANDLE handleOf(Handle h) {
  return reinterpret_cast<HANDLE>(h);
}

const PathName kNoPath;

std::uint16_t lastError(const PathName& path = kNoPath) {
  return errorOfSystemCode(static_cast<int>(::GetLastError()), path);
}

FileIdentity identityOfInfo(const BY_HANDLE_FILE_INFORMATION& info) {
  // The volume serial number and the file index name one file.
  // Only files on a disk have this information; a pipe or a device has none.
  return FileIdentity{true, info.dwVolumeSerialNumber,
                      static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow,
                      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0};
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

std::uint16_t errorOfSystemCode(int code, const PathName& path) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return path.empty() ? std::uint16_t{kFileNotFound} : missingNameError(path);
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_DRIVE:
    case ERROR_DIRECTORY:
      return kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return kTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_CURRENT_DIRECTORY:
      return kAccessDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return kDiskWriteError;
    case ERROR_NOT_READY:
      return kDeviceNotReady;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return kOutOfMemory;
    case ERROR_GEN_FAILURE:
      return kDeviceFailure;
    default:
      return static_cast<std::uint16_t>(code);
  }
}

Handle openFile(const PathName& path, OpenAs how, std::uint16_t& error) {
  if (path.tooLong) {
    error = kPathNotFound;
    return kNoHandle;
  }
  DWORD access = GENERIC_READ, disposition = OPEN_EXISTING;
  switch (how) {
    case OpenAs::Read:
    case OpenAs::ReadOwn:
      break;
    case OpenAs::Replace:
      access = GENERIC_WRITE;
      disposition = CREATE_ALWAYS;
      break;
    case OpenAs::Update:
      access = GENERIC_READ | GENERIC_WRITE;
      break;
    case OpenAs::CreateNew:
      access = GENERIC_WRITE;
      disposition = CREATE_NEW;
      break;
  }
  const std::wstring name = wide(path.view());
  const HANDLE h = ::CreateFileW(name.c_str(), access, kShareAll, nullptr, disposition,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = lastError(path);
    return kNoHandle;
  }
  return reinterpret_cast<Handle>(h);
}

long readFile(Handle h, char* into, std::size_t size, std::uint16_t& error) {
  DWORD got = 0;
  if (::ReadFile(handleOf(h), into, static_cast<DWORD>(size), &got, nullptr)) {
    return static_cast<long>(got);
  }
  const DWORD code = ::GetLastError();
  // A pipe whose writer has gone is at its end.
  if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
  error = errorOfSystemCode(static_cast<int>(code), kNoPath);
  return -1;
}

long writeFile(Handle h, const char* from, std::size_t size, std::uint16_t& error) {
  DWORD put = 0;
  if (::WriteFile(handleOf(h), from, static_cast<DWORD>(size), &put, nullptr)) {
    return static_cast<long>(put);
  }
  error = lastError();
  return -1;
}

long writeGathered(Handle h, const std::string_view* texts, std::size_t count,
                   std::uint16_t& error) {
  // One text after another: Windows gathers only whole pages of memory.
  return writeOneByOne(writeFile, h, texts, count, error);
}

bool closeFile(Handle h, std::uint16_t& error) {
  if (::CloseHandle(handleOf(h))) return true;
  error = lastError();
  return false;
}

std::int64_t fileSize(Handle h, std::uint16_t& error) {
  LARGE_INTEGER size;
  if (::GetFileSizeEx(handleOf(h), &size)) return size.QuadPart;
  error = lastError();
  return -1;
}

long readAt(Handle h, std::int64_t offset, char* into, std::size_t size, std::uint16_t& error) {
  LARGE_INTEGER at;
  at.QuadPart = offset;
  if (!::SetFilePointerEx(handleOf(h), at, nullptr, FILE_BEGIN)) {
    error = lastError();
    return -1;
  }
  return readFile(h, into, size, error);
}

bool truncateAt(Handle h, std::int64_t size, std::uint16_t& error) {
  LARGE_INTEGER at;
  at.QuadPart = size;
  if (::SetFilePointerEx(handleOf(h), at, nullptr, FILE_BEGIN) && ::SetEndOfFile(handleOf(h))) {
    return true;
  }
  error = lastError();
  return false;
}

bool seekToEnd(Handle h, std::uint16_t& error) {
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  if (::SetFilePointerEx(handleOf(h), zero, nullptr, FILE_END)) return true;
  error = lastError();
  return false;
}

bool isFolderHandle(Handle h) {
  BY_HANDLE_FILE_INFORMATION info;
  return ::GetFileInformationByHandle(handleOf(h), &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

FileIdentity identityOfHandle(Handle h) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handleOf(h), &info)) return {};
  return identityOfInfo(info);
}

EntryKind entryKind(const PathName& path) {
  if (path.tooLong || path.empty()) return EntryKind::None;
  const DWORD attributes = ::GetFileAttributesW(wide(path.view()).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::None;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryKind::Link;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::Folder;
  return EntryKind::File;
}

FileIdentity identityOfPath(const PathName& path) {
  if (path.tooLong || path.empty()) return {};
  // No access asked for: only the file's identity is read. A folder opens
  // with backup semantics.
  const HANDLE h = ::CreateFileW(wide(path.view()).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = ::GetFileInformationByHandle(h, &info);
  ::CloseHandle(h);
  return ok ? identityOfInfo(info) : FileIdentity{};
}

FileLook lookAtPath(const PathName& path) {
  if (path.tooLong || path.empty()) return {};
  // The attributes alone, read without opening the file.
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(wide(path.view()).c_str(), GetFileExInfoStandard, &data)) return {};
  return FileLook{true, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0,
                  static_cast<std::int64_t>(static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 |
                                            data.nFileSizeLow),
                  static_cast<std::int64_t>(
                      static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 |
                      data.ftLastWriteTime.dwLowDateTime)};
}

bool isFolder(const PathName& path) {
  if (path.tooLong || path.empty()) return false;
  const DWORD attributes = ::GetFileAttributesW(wide(path.view()).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<PathName> linkTarget(const PathName&) {
  // Links are the file system's own business here: where one leads is not read.
  return std::nullopt;
}

bool eraseEntry(const PathName& path, std::uint16_t& error) {
  if (path.tooLong) {
    error = kPathNotFound;
    return false;
  }
  if (::DeleteFileW(wide(path.view()).c_str())) return true;
  error = lastError(path);
  return false;
}

bool makeFolder(const PathName& path, std::uint16_t& error) {
  if (path.tooLong) {
    error = kPathNotFound;
    return false;
  }
  if (::CreateDirectoryW(wide(path.view()).c_str(), nullptr)) return true;
  error = lastError(path);
  return false;
}

bool removeFolder(const PathName& path, std::uint16_t& error) {
  if (path.tooLong) {
    error = kPathNotFound;
    return false;
  }
  if (::RemoveDirectoryW(wide(path.view()).c_str())) return true;
  error = lastError(path);
  return false;
}

std::uint16_t listFolder(const PathName& path,
                         const std::function<void(std::string_view name)>& each) {
  if (path.tooLong) return kPathNotFound;
  std::wstring pattern = wide(path.view());
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  const HANDLE h = ::FindFirstFileW(pattern.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    return code == ERROR_FILE_NOT_FOUND ? std::uint16_t{0} : lastError(path);
  }
  // The search is closed whatever `each` does.
  struct Closer {
    HANDLE h;
    ~Closer() { ::FindClose(h); }
  } closer{h};
  do {
    const std::string name = narrow(found.cFileName, std::wcslen(found.cFileName));
    each(name);
  } while (::FindNextFileW(h, &found));
  const DWORD code = ::GetLastError();
  return code == ERROR_NO_MORE_FILES ? std::uint16_t{0} : lastError(path);
}

std::optional<std::string> environmentValue(std::string_view name) {
  const std::wstring key = wide(name);
  const DWORD n = ::GetEnvironmentVariableW(key.c_str(), nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring value(n, L'\0');
  const DWORD got = ::GetEnvironmentVariableW(key.c_str(), value.data(), n);
  return narrow(value.data(), got);
}

bool writeStream(Stream s, std::string_view text) {
  const HANDLE h = ::GetStdHandle(s == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
  while (!text.empty()) {
    DWORD put = 0;
    if (!::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &put, nullptr) || put == 0) {
      return false;
    }
    text.remove_prefix(put);
  }
  return true;
}

bool consoleIsTerminal() {
  // A console that takes the usual control sequences once asked to.
  const HANDLE h = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (h == nullptr || h == INVALID_HANDLE_VALUE || !::GetConsoleMode(h, &mode)) return false;
  return ::SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

void openClosedStandardStreams() {
  const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (const DWORD s : streams) {
    const HANDLE h = ::GetStdHandle(s);
    if (h != nullptr && h != INVALID_HANDLE_VALUE) continue;
    const HANDLE null = ::CreateFileW(L"NUL", s == STD_INPUT_HANDLE ? GENERIC_READ : GENERIC_WRITE,
                                      kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (null != INVALID_HANDLE_VALUE) ::SetStdHandle(s, null);
  }
}

namespace {

BOOL WINAPI onConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // Only the first event counts; any later one while the run stops is let go.
      if (firstStopSignal == 0) {
        firstStopSignal = kInterruptSignal;
        interruptFlag = kInterruptSignal;
      }
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The window goes: the run stops as on a lost terminal. The process
      // ends once this returns, so the run is given the time to stop.
      if (firstStopSignal == 0) {
        firstStopSignal = kHangUpSignal;
        interruptFlag = kHangUpSignal;
      }
      ::Sleep(4000);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// The console's handler is added and taken away; nothing else to keep.
struct SignalGuard::Saved {};

SignalGuard::SignalGuard() : saved_(std::make_unique<Saved>()) {
  firstStopSignal = 0;
  interruptFlag = 0;
  ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

SignalGuard::~SignalGuard() {
  // A run that an event stopped keeps the handler, which lets every later
  // event go, so that the process ends with the first one's exit code.
  if (firstStopSignal != 0) return;
  ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
}

bool holdStackRoom() {
  // Windows commits a thread's stack as it grows, from room it reserved at
  // the start: there is no limit of address space to meet.
  return true;
}

void growHeapsInLargeSteps() {
  // The Windows heap is left as it comes.
}

void takeMemoryInLargePages() {
  // Large pages need a right ("Lock pages in memory") that a user's account
  // lacks: nothing is asked.
}

void keepLargeBlocksInHeaps() {
  // The Windows heap is left as it comes.
}

SmallPages takeSmallPages(std::size_t size) {
  SmallPages pages;
  if (size == 0) return pages;
  // Pages of a user's process are small unless large ones are asked for.
  void* const at = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (at == nullptr) throw std::bad_alloc();
  pages.bytes = static_cast<char*>(at);
  pages.size = size;
  return pages;
}

SmallPages::~SmallPages() {
  if (bytes != nullptr) ::VirtualFree(bytes, 0, MEM_RELEASE);
}

void keepSignalsAway() {
  // Console events come on a thread of their own: none to keep away.
}

ProgramArguments programArguments(int, char**) {
  // The words as the system holds them, in UTF-16, not as the C library's
  // code page gives them.
  ProgramArguments args;
  int count = 0;
  wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (words != nullptr) {
    for (int i = 0; i < count; ++i)
      args.words.push_back(narrow(words[i], std::wcslen(words[i])));
    ::LocalFree(words);
  }
  for (const std::string& w : args.words)
    args.argv.push_back(w.c_str());
  return args;
}

}  // namespace qv::sys
