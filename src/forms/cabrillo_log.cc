#include "forms/cabrillo_log.h"

#include <string_view>

#include "base/ascii.h"

namespace qv {

namespace {

constexpr int kMostWords = kMaxText;

// The words of `s`: runs of characters other than blanks and tabs. Inside a
// word every other byte below 32 then becomes a blank (in `copy`, which holds
// the same bytes as `s`, where the words then point), the word loses its
// leading and trailing blanks, and a word left empty is no word.
int wordsOf(std::string_view s, char* copy, std::string_view (&words)[kMostWords]) {
  int n = 0;
  std::size_t i = 0;
  while (i < s.size() && n < kMostWords) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
      ++i;
    std::size_t start = i;
    bool control = false;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') {
      control = control || static_cast<unsigned char>(s[i]) < 32;
      ++i;
    }
    std::size_t end = i;
    if (control) {
      for (std::size_t k = start; k < end; ++k)
        copy[k] = static_cast<unsigned char>(s[k]) < 32 ? ' ' : s[k];
      while (start < end && copy[start] == ' ')
        ++start;
      while (end > start && copy[end - 1] == ' ')
        --end;
      if (end > start) words[n++] = std::string_view(copy + start, end - start);
    } else if (end > start) {
      words[n++] = s.substr(start, end - start);
    }
  }
  return n;
}

// The last all-digit word and the last word that holds a letter and is no
// signal report, among `count` words from `first`.
void exchangeOf(const std::string_view* first, int count, ShortText& number, ShortText& code) {
  for (int i = 0; i < count; ++i) {
    const std::string_view w = first[i];
    if (allDigits(w)) {
      number.assign(w.size() > kMaxText ? w.substr(w.size() - kMaxText) : w);
    } else if (holdsLetter(w) && !forms::isShortReport(w)) {
      code = upperCase(w);
    }
  }
}

}  // namespace

bool isCabrilloQsoLine(const ShortText& line) {
  return line.size() >= 4 && sameBytes(upperCase(subview(line, 1, 4)).view(), "QSO:");
}

void setCabrilloWhen(QsoRecord& q, std::string_view date, std::string_view time) {
  q.date.length = q.time.length = 0;
  if (date.size() == 10 && date[4] == '-' && date[7] == '-' && allDigits(date.substr(0, 4)) &&
      allDigits(date.substr(5, 2)) && allDigits(date.substr(8, 2))) {
    q.date = forms::dateText(date.substr(0, 4), date.substr(5, 2), date.substr(8, 2));
  }
  if (time.size() == 4 && allDigits(time)) forms::assignTime(q.time, time);
}

bool cabrilloQso(const ShortText& line, QsoRecord& q, CabrilloWhen* when) {
  q = QsoRecord{};
  if (!isCabrilloQsoLine(line)) return false;
  std::string_view words[kMostWords];
  char copy[kMaxText];
  const int n = wordsOf(line.view().substr(4), copy, words);
  if (n < 6) return false;  // the rest after the time has two words at least
  q.band = forms::bandOfFrequency(words[0], 1);
  if (q.band == 0) return false;
  q.mode = upperCase(words[1]);
  setCabrilloWhen(q, words[2], words[3]);
  if (when != nullptr) {
    when->date = words[2];
    when->time = words[3];
  }
  const std::string_view* rest = words + 4;
  int restCount = n - 4;
  if (restCount % 2 == 1 && (rest[restCount - 1] == "0" || rest[restCount - 1] == "1")) --restCount;
  if (restCount < 2) return false;
  // The sent half is whole: it comes from the station's own log.
  const int sent = (restCount + 1) / 2;
  exchangeOf(rest + 1, sent - 1, q.sentNumber, q.sentCode);
  q.callsign = upperCase(rest[sent]);
  exchangeOf(rest + sent + 1, restCount - sent - 1, q.receivedNumber, q.receivedCode);
  return true;
}

bool callsignOfHeaderLine(std::string_view line, std::string& station) {
  constexpr std::string_view kKey = "CALLSIGN:";
  if (!startsCaseBlind(line, kKey)) return false;
  const std::string_view value = trimmed(line.substr(kKey.size()));
  station = upperString(value.substr(0, value.find_first_of(" \t")));
  return true;
}

}  // namespace qv
