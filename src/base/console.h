// The console is the standard error stream. On a terminal the screen is
// cleared, the cursor moved with ANSI sequences and the progress line redrawn
// in place on row 3; elsewhere (a pipe, a file) no control sequence is
// written, each console line ends with a line feed and the progress line is
// written once, as its final text, when the scoring pass ends. Writing to the
// console never fails.
#pragma once

#include <cstdint>
#include <string_view>

namespace qv {

enum class ConsoleKind { Detect, Terminal, Plain };

// Each of standard input, output and error that is closed is opened on the
// null device, so that no file the run opens takes its place.
void openClosedStandardStreams();

// Writes `text` to standard output; false when it could not be written.
bool writeStandardOutput(std::string_view text);

// Prepares the console; `kind` Detect asks whether standard error is a
// terminal that takes control sequences (TERM set, not empty and not "dumb").
void openConsole(ConsoleKind kind = ConsoleKind::Detect);
// Shows what is still pending, and ends the line the cursor stands on.
void closeConsole();

void clearScreen();
void consoleWrite(std::string_view text);
void consoleWriteLine(std::string_view text);
// Starts a line of its own: a line feed first when the cursor is not at
// column 1 (on a terminal, after the progress line).
void consoleStartLine();

// The progress line at column 1, row 3: a count in decimal followed by
// `suffix` (a text that lives as long as the program). Each call replaces the
// line before it; the text is made only when it is shown.
void showProgress(std::uint32_t count, std::string_view suffix);
// The scoring pass is over: its final progress text shows now.
void finishProgress();

// Writes "^C" and a line end, as the user interrupt does before it stops.
void consoleInterrupted();

// A status line below the lines before it: on a terminal it stays without a
// line end, so that the screen keeps it until it is written again; elsewhere
// a line of its own. Acts on no interrupt.
void consoleStatusLine(std::string_view text);

// A last line of its own, after the status line; acts on no interrupt.
void consoleLastLine(std::string_view text);

}  // namespace qv
