// The helpers that start processes and make folders, on Windows (and Wine).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "test_support.h"

namespace qvtest {

namespace fs = std::filesystem;

namespace {

std::wstring wide(const std::string& s) {
  // A length of zero is an error for MultiByteToWideChar, so empty text is answered here.
  if (s.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

// One word of a command line, quoted as the system splits it again.
std::wstring quoted(const std::wstring& word) {
  std::wstring out = L"\"";
  // Backslashes are held back until the next character is known, since they are special only
  // before a quote: a\b keeps its one backslash.
  std::size_t backslashes = 0;
  for (wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Each backslash before a quote is doubled and one more escapes the quote, so one backslash
    // and a quote become three backslashes and a quote.
    if (c == L'"') backslashes = backslashes * 2 + 1;
    out.append(backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  out += L'"';
  return out;
}

HANDLE createCapture(const std::string& path, bool inherit) {
  // The child can use the handle only if it is inheritable; runInChild stays in this process and
  // passes false.
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, inherit ? TRUE : FALSE};
  const HANDLE h =
      ::CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
  return h;
}

// The environment entry PATH as a test sets it, put back afterwards.
struct PathSetting {
  std::wstring saved;
  bool had = false;
  PathSetting(const RunOptions& o) {
    // The size asked for counts the ending null, while the second call returns the length without
    // it: for a PATH of 4 characters, 5 and then 4, which trims the string.
    const DWORD n = ::GetEnvironmentVariableW(L"PATH", nullptr, 0);
    had = n > 0;
    if (had) {
      saved.resize(n);
      saved.resize(::GetEnvironmentVariableW(L"PATH", saved.data(), n));
    }
    ::SetEnvironmentVariableW(L"PATH", o.unsetPath ? nullptr : wide(o.path).c_str());
  }
  ~PathSetting() { ::SetEnvironmentVariableW(L"PATH", had ? saved.c_str() : nullptr); }
};

}  // namespace

std::string hostPath(const std::string& path) {
  // A path of the build machine's file system, as Wine shows it on drive Z:.
  return !path.empty() && path[0] == '/' ? "Z:" + path : path;
}

void setEnvironment(const std::string& name, const std::optional<std::string>& value) {
  ::SetEnvironmentVariableW(wide(name).c_str(), value ? wide(*value).c_str() : nullptr);
}

TempDir::TempDir() {
  // The counter is shared by all objects in the process, so each attempt gets a new name; a name
  // already taken makes create_directory return false and the loop goes on.
  static std::atomic<unsigned> made{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, "quorvant-test-%lu-%u-%lu", ::GetCurrentProcessId(), made++,
                  static_cast<unsigned long>(::GetTickCount()));
    const fs::path dir = fs::temp_directory_path() / name;
    std::error_code ec;
    if (fs::create_directory(dir, ec)) {
      // Forward slashes, to match the "/" that file() adds.
      path = dir.generic_string();
      return;
    }
  }
  throw std::runtime_error("no temporary folder");
}

void makeLink(const std::string& target, const std::string& path) {
  std::error_code ec;
  fs::create_symlink(target, path, ec);
  if (ec) throw std::runtime_error("cannot link " + path);
}

RunResult runQuorvant(const std::string& dir, const std::vector<std::string>& args,
                      const RunOptions& options) {
  TempDir capture;
  const std::string outPath = capture.file("out"), errPath = capture.file("err");
  const HANDLE out = createCapture(outPath, true), err = createCapture(errPath, true);
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  const HANDLE in = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                                  OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = options.closeInput ? nullptr : in;
  si.hStdOutput = options.closeOutput ? nullptr : out;
  si.hStdError = options.closeOutput ? nullptr : err;
  const std::string binary =
      hostPath(options.binary.empty() ? std::string(QUORVANT_BINARY) : options.binary);
  std::wstring commandLine = quoted(wide(binary));
  for (const std::string& a : args)
    commandLine += L" " + quoted(wide(a));
  PROCESS_INFORMATION pi = {};
  BOOL started = FALSE;
  DWORD why = 0;
  // Wine's server now and then refuses a start while many processes come and
  // go at once; the same start a moment later goes through. A start refused
  // five times over a second is a failure of the test.
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    if (attempt > 0) ::Sleep(200);
    const PathSetting path(options);
    started = ::CreateProcessW(wide(binary).c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                               nullptr, wide(dir).c_str(), &si, &pi);
    if (!started) why = ::GetLastError();
  }
  ::CloseHandle(out);
  ::CloseHandle(err);
  ::CloseHandle(in);
  if (!started)
    throw std::runtime_error("cannot start " + binary + " (error " + std::to_string(why) + ")");
  if (options.whileRunning) options.whileRunning(static_cast<int>(pi.dwProcessId));
  ::WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  RunResult r;
  r.exitCode = static_cast<int>(code & 0xFF);
  r.out = readFile(outPath);
  r.console = readFile(errPath);
  return r;
}

RunResult runInChild(const std::string& dir, const std::function<int()>& body) {
  // No fork here: the body runs in this process, in the folder, with the
  // standard streams sent to files and put back after it.
  TempDir capture;
  const std::string outPath = capture.file("out"), errPath = capture.file("err");
  const HANDLE out = createCapture(outPath, false), err = createCapture(errPath, false);
  // The swap covers the process's Win32 standard handles, so it reaches code that asks
  // GetStdHandle for them while the body runs.
  const HANDLE savedOut = ::GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE savedErr = ::GetStdHandle(STD_ERROR_HANDLE);
  const fs::path savedDir = fs::current_path();
  ::SetStdHandle(STD_OUTPUT_HANDLE, out);
  ::SetStdHandle(STD_ERROR_HANDLE, err);
  fs::current_path(dir);
  int code = 125;
  try {
    code = body();
  } catch (...) {
    // Catching here lets the folder and the streams be put back even when the body throws.
    code = 124;
  }
  // Windows does not remove a folder that is a process's current one, so this one must be left
  // before a TempDir holding it is destroyed.
  fs::current_path(savedDir);
  ::SetStdHandle(STD_OUTPUT_HANDLE, savedOut);
  ::SetStdHandle(STD_ERROR_HANDLE, savedErr);
  ::CloseHandle(out);
  ::CloseHandle(err);
  RunResult r;
  // The body's value is kept whole, not cut to a byte as in runQuorvant.
  r.exitCode = code;
  r.out = readFile(outPath);
  r.console = readFile(errPath);
  return r;
}

std::string programCopyFor(const TempDir& dir) {
  const std::string copy = dir.file("quorvant.exe");
  // The built program's path may be one of the build machine, hence hostPath; the copy's
  // permissions are left alone.
  fs::copy_file(hostPath(QUORVANT_BINARY), copy, fs::copy_options::overwrite_existing);
  return copy;
}

void dropRootPrivileges() {}

double interruptOnceThere(int, const std::string&) {
  return 0;  // no such test runs here
}

}  // namespace qvtest
