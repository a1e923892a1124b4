#include "base/console.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "base/interrupt.h"

namespace qv {

namespace {

struct ConsoleState {
  bool terminal = false;
  int column = 1;
  // The latest progress text, and whether the screen already shows it.
  char progress[64] = {};
  std::size_t progressLength = 0;
  bool progressShown = true;
  std::chrono::steady_clock::time_point lastDraw{};
};

ConsoleState console;

// The redraw of the progress line is limited to about 20 times a second.
constexpr auto kRedrawGap = std::chrono::milliseconds(50);

void emit(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n <= 0) return;  // a closed or broken stream loses the text; nothing fails
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void track(std::string_view text) {
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      console.column = 1;
    } else {
      ++console.column;
    }
  }
}

void drawProgress() {
  char line[96];
  const int n = std::snprintf(line, sizeof line, "\x1b[3;1H%.*s",
                              static_cast<int>(console.progressLength), console.progress);
  emit(std::string_view(line, static_cast<std::size_t>(n)));
  console.column = 1 + static_cast<int>(console.progressLength);
  console.progressShown = true;
  console.lastDraw = std::chrono::steady_clock::now();
}

}  // namespace

void openConsole(ConsoleKind kind) {
  console = ConsoleState{};
  console.terminal = kind == ConsoleKind::Terminal ||
                     (kind == ConsoleKind::Detect && ::isatty(STDERR_FILENO) == 1);
}

void closeConsole() {
  if (console.terminal) {
    if (!console.progressShown) drawProgress();
    if (console.column != 1) emit("\n");
  }
  console.column = 1;
  console.progressLength = 0;
  console.progressShown = true;
}

void clearScreen() {
  if (console.terminal) emit("\x1b[2J\x1b[H");
  console.column = 1;
}

void gotoColumnRow(int column, int row) {
  if (column < 1 || row < 1 || !console.terminal) return;
  char seq[32];
  const int n = std::snprintf(seq, sizeof seq, "\x1b[%d;%dH", row, column);
  emit(std::string_view(seq, static_cast<std::size_t>(n)));
  console.column = column;
}

void consoleWrite(std::string_view text) {
  emit(text);
  track(text);
  actOnInterrupt();
}

void consoleWriteLine(std::string_view text) {
  emit(text);
  emit("\n");
  console.column = 1;
  actOnInterrupt();
}

void showProgress(std::string_view text) {
  const std::size_t n = std::min(text.size(), sizeof console.progress);
  if (n > 0) std::memcpy(console.progress, text.data(), n);
  console.progressLength = n;
  console.progressShown = false;
  if (console.terminal && std::chrono::steady_clock::now() - console.lastDraw >= kRedrawGap) {
    drawProgress();
  }
  actOnInterrupt();
}

void finishProgress() {
  if (console.progressLength > 0 && !console.progressShown) {
    if (console.terminal) {
      drawProgress();
    } else {
      emit(std::string_view(console.progress, console.progressLength));
      emit("\n");
    }
  }
  console.progressShown = true;
  actOnInterrupt();
}

void consoleInterrupted() {
  emit("^C\n");
  console.column = 1;
  console.progressShown = true;
}

}  // namespace qv
