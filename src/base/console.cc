/*
 * Writes the run's console text to standard error and keeps one shared state of where the cursor
 * stands and which progress text is still unshown. The column is updated beside each write, so
 * that a later line knows whether a line feed is due first. showProgress stores a count and draws
 * it only on a terminal, once the redraw gap has passed; finishProgress or closeConsole shows what
 * is left. openConsole comes first, since it resets the state and settles whether control
 * sequences are used.
 */
#include "base/console.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "base/interrupt.h"
#include "base/system.h"

namespace qv {

namespace {

struct ConsoleState {
  bool terminal = false;
  int column = 1;
  // The latest progress count and text, and whether the screen shows them.
  bool hasProgress = false;
  std::uint32_t progressCount = 0;
  std::string_view progressSuffix;
  bool progressShown = true;
  std::chrono::steady_clock::time_point lastDraw{};
};

ConsoleState console;

// The redraw of the progress line is limited to about 20 times a second.
constexpr auto kRedrawGap = std::chrono::milliseconds(50);

void emit(std::string_view text) {
  // A closed or broken stream loses the text; nothing fails.
  sys::writeStream(sys::Stream::Error, text);
}

// The column counts bytes, not the characters shown; its readers ask only whether it is 1.
void track(std::string_view text) {
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      console.column = 1;
    } else {
      ++console.column;
    }
  }
}

int progressText(char* out, std::size_t room) {
  const int n =
      std::snprintf(out, room, "%u%.*s", console.progressCount,
                    static_cast<int>(console.progressSuffix.size()), console.progressSuffix.data());
  // snprintf returns the length the whole text would need, so a cut text is counted as what fits
  // before the ending zero: at most 153 in the 154 bytes drawProgress gives.
  return std::min(n, static_cast<int>(room) - 1);
}

void drawProgress() {
  char line[160] = "\x1b[3;1H";
  const int n = progressText(line + 6, sizeof line - 6);
  emit(std::string_view(line, static_cast<std::size_t>(6 + n)));
  // The six bytes of the cursor move take no column, so only the n after them count.
  console.column = 1 + n;
  console.progressShown = true;
  console.lastDraw = std::chrono::steady_clock::now();
}

// Ends the line the cursor stands on, if it has begun.
void endBegunLine() {
  if (console.column != 1) {
    emit("\n");
    console.column = 1;
  }
}

}  // namespace

void openClosedStandardStreams() {
  sys::openClosedStandardStreams();
}

bool writeStandardOutput(std::string_view text) {
  return sys::writeStream(sys::Stream::Output, text);
}

void openConsole(ConsoleKind kind) {
  console = ConsoleState{};
  console.terminal =
      kind == ConsoleKind::Terminal || (kind == ConsoleKind::Detect && sys::consoleIsTerminal());
}

void closeConsole() {
  if (console.terminal) {
    if (!console.progressShown) drawProgress();
    if (console.column != 1) emit("\n");
  }
  console.column = 1;
  console.hasProgress = false;
  console.progressShown = true;
}

void clearScreen() {
  if (console.terminal) emit("\x1b[2J\x1b[H");
  console.column = 1;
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

void consoleStartLine() {
  endBegunLine();
  actOnInterrupt();
}

void showProgress(std::uint32_t count, std::string_view suffix) {
  console.hasProgress = true;
  console.progressCount = count;
  console.progressSuffix = suffix;
  console.progressShown = false;
  // A count that comes sooner stays pending until a later one replaces it: of counts at 0, 20 and
  // 60 ms, the second is not drawn.
  if (console.terminal && std::chrono::steady_clock::now() - console.lastDraw >= kRedrawGap) {
    drawProgress();
  }
  actOnInterrupt();
}

void finishProgress() {
  // A count already drawn on the terminal is not repeated; elsewhere showProgress draws nothing,
  // so the last count is still pending here.
  if (console.hasProgress && !console.progressShown) {
    if (console.terminal) {
      drawProgress();
    } else {
      char line[160];
      const int n = progressText(line, sizeof line);
      emit(std::string_view(line, static_cast<std::size_t>(n)));
      emit("\n");
    }
  }
  console.progressShown = true;
  actOnInterrupt();
}

void consoleStatusLine(std::string_view text) {
  endBegunLine();
  emit(text);
  track(text);
  if (!console.terminal) endBegunLine();
}

void consoleLastLine(std::string_view text) {
  endBegunLine();
  emit(text);
  emit("\n");
}

void consoleInterrupted() {
  emit("^C\n");
  console.column = 1;
  console.progressShown = true;
}

}  // namespace qv
