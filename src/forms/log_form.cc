#include "forms/log_form.h"

namespace qv {

namespace {

bool endsCaseBlind(std::string_view s, std::string_view end) {
  if (s.size() < end.size()) return false;
  s = s.substr(s.size() - end.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    const char c = s[i] >= 'A' && s[i] <= 'Z' ? static_cast<char>(s[i] + 32) : s[i];
    if (c != end[i]) return false;
  }
  return true;
}

bool startsCaseBlind(std::string_view s, std::string_view start) {
  if (s.size() < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i) {
    const char c = s[i] >= 'a' && s[i] <= 'z' ? static_cast<char>(s[i] - 32) : s[i];
    if (c != start[i]) return false;
  }
  return true;
}

// True when `bytes` hold "<EOH>" in any case.
bool holdsHeaderEnd(std::string_view bytes) {
  for (std::size_t at = bytes.find('<'); at != std::string_view::npos;
       at = bytes.find('<', at + 1)) {
    if (startsCaseBlind(bytes.substr(at), "<EOH>")) return true;
  }
  return false;
}

}  // namespace

LogForm formOfLog(std::string_view firstLine, std::string_view argument,
                  std::string_view firstBytes) {
  const std::size_t text = firstLine.find_first_not_of(" \t");
  const std::string_view line = text == std::string_view::npos ? "" : firstLine.substr(text);
  if (startsCaseBlind(line, "START-OF-LOG:")) return LogForm::Cabrillo;
  if (line.starts_with('<') || endsCaseBlind(argument, ".adi") ||
      endsCaseBlind(argument, ".adif") || holdsHeaderEnd(firstBytes.substr(0, kHeaderSearched)))
    return LogForm::Adif;
  return LogForm::Dos;
}

}  // namespace qv
