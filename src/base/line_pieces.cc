// The lines of a file handed on in pieces of whole lines, as the read loop
// cuts them: the join and the scoring pass read their logs so.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/line_file.h"
#include "base/line_stops.h"

namespace qv {

void forEachPieceOfLines(LineFile& f, std::size_t atLeast,
                         const std::function<void(std::string_view)>& onPiece, Where at) {
  std::string whole;    // whole lines not yet handed on
  std::string tail;     // the start of the line after them, no line stop in it
  bool skipLf = false;  // the bytes before ended in a CR, whose LF may come next
  bool any = false;
  std::string_view bytes;
  while (readBytes(f, bytes, at)) {
    any = true;
    if (skipLf && bytes.front() == '\n') bytes.remove_prefix(1);
    skipLf = false;
    const std::size_t last = lines::pastLastLineEnd(bytes.data(), bytes.size());
    if (last == 0) {
      // All of one line: of a long one only what it keeps and one more.
      const std::size_t room = tail.size() > kMaxText ? 0 : kMaxText + 1 - tail.size();
      tail.append(bytes.substr(0, room));
      continue;
    }
    skipLf = bytes[last - 1] == '\r' && last == bytes.size();
    std::string_view text = bytes.substr(0, last);
    // Room for a whole piece at once: growing it copied it again.
    if (whole.empty() && atLeast > 0) whole.reserve(atLeast + tail.size() + text.size());
    if (!tail.empty()) {
      // The line the read before began is ended first, so that the rest of
      // this read may be handed on as it is (the join of a 100,000-QSO log
      // copies 5 MB less).
      const char* const end = text.data() + text.size();
      const auto first = static_cast<std::size_t>(
          lines::pastLineEnd(lines::findLineStop(text.data(), end), end) - text.data());
      whole.append(tail);
      whole.append(text.substr(0, first));
      text.remove_prefix(first);
      if (whole.size() >= atLeast) {
        onPiece(whole);
        whole.clear();
      }
    }
    if (whole.empty() && text.size() >= atLeast) {
      if (!text.empty()) onPiece(text);
    } else {
      whole.append(text);
      if (whole.size() >= atLeast) {
        onPiece(whole);
        whole.clear();
      }
    }
    tail.assign(bytes.substr(last));
  }
  whole.append(tail);
  if (!any) whole = "\r\n";
  if (!whole.empty()) onPiece(whole);
  closeFile(f, at);
}

void forEachOwnPieceOfLines(LineFile& f, std::size_t atLeast,
                            const std::function<void(std::string&)>& onPiece, Where at) {
  constexpr std::size_t kRead = sizeof(LineFileState::buffer);
  // The pieces are read straight into their strings, never copied from the
  // buffer (the pass over a 100,000-QSO log copies 5 MB less); the start of
  // the line after a piece's last goes on to the next.
  std::string piece, next;
  std::size_t lineStart = 0;  // before it only whole lines in `piece`
  bool skipLf = false;        // `piece` was handed on after a CR, whose LF may come next
  bool any = false;
  piece.reserve(atLeast + kRead);
  for (;;) {
    const std::size_t before = piece.size();
    if (!appendBytes(f, piece, std::max(kRead, atLeast - std::min(atLeast, before)), at)) break;
    any = true;
    if (skipLf && piece[before] == '\n') piece.erase(before, 1);
    skipLf = false;
    const std::size_t last =
        before + lines::pastLastLineEnd(piece.data() + before, piece.size() - before);
    if (last == before) {
      // All of one line: of a long one only what it keeps and one more.
      if (piece.size() - lineStart > kMaxText + 1) piece.resize(lineStart + kMaxText + 1);
      continue;
    }
    lineStart = last;
    if (last < atLeast) continue;
    skipLf = piece[last - 1] == '\r' && last == piece.size();
    next.assign(piece, last);
    piece.resize(last);
    onPiece(piece);
    // What is left in its place is of no piece; its room is taken for the next.
    piece.assign(next);
    if (piece.capacity() < atLeast + kRead) piece.reserve(atLeast + kRead);
    lineStart = 0;
  }
  if (!any) piece = "\r\n";
  if (!piece.empty()) onPiece(piece);
  closeFile(f, at);
}

}  // namespace qv
