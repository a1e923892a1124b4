/*
 * Picks a log's form by tests in order, the first that holds deciding; the byte search comes last,
 * run only when line and name settle nothing.
 */
#include "forms/log_form.h"

#include "base/ascii.h"

namespace qv {

namespace {

// True when `bytes` hold "<EOH>" in any case.
bool holdsHeaderEnd(std::string_view bytes) {
  // Resuming one past each "<" finds the tag in "<<EOH>" too.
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
  // A blank line gives npos, on which substr would throw.
  const std::string_view line = text == std::string_view::npos ? "" : firstLine.substr(text);
  if (startsCaseBlind(line, "START-OF-LOG:")) return LogForm::Cabrillo;
  if (line.starts_with('<') || endsCaseBlind(argument, ".adi") ||
      endsCaseBlind(argument, ".adif") || holdsHeaderEnd(firstBytes.substr(0, kHeaderSearched)))
    return LogForm::Adif;
  return LogForm::Dos;
}

}  // namespace qv
