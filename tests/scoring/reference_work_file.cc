/*
 * Answers the judge's repeat and region questions from the work file's text, to be held against
 * the index's answers. askLikeTheJudge() has to run before judgeQso() of the same QSO, because it
 * records the index's answer and the line count of that moment. Once the file is closed,
 * answersTheLinesContradict() reads it once and puts each question to just the lines that stood
 * before it.
 */
#include "scoring/reference_work_file.h"

#include <cstdlib>
#include <memory>

#include "base/line_file.h"
#include "scoring/judge.h"
#include "scoring/minute_stamp.h"

namespace qvtest {

using namespace qv;

WorkFileQuestion askLikeTheJudge(const CountedQsos& counted, const QsoFields& q,
                                 const ShortText& countryPrefix, const RunTotals& totals,
                                 bool& asked) {
  WorkFileQuestion question;
  const QsoFacts facts = factsOf(q, countryPrefix);
  asked = facts.band != 0;
  if (!asked) return question;
  const WorkFileKeys keys = workFileKeys(q, facts);
  question.repeatKey = keys.repeatKey;
  question.regionKey = keys.regionKey;
  question.now = facts.now;
  question.answer = matchOf(counted, keys.repeatKey, keys.regionKey, facts.now);
  // Relies on one work file line for each QSO counted in the totals.
  question.linesBefore = sumOfSix(totals.qsosPerBand);
  return question;
}

WorkFileMatch answerOfLines(const std::vector<ShortText>& lines, std::uint32_t count,
                            const WorkFileQuestion& question) {
  WorkFileMatch m;
  // Without the limit of count, a QSO would meet its own line and later ones and seem a repeat of
  // itself.
  for (std::uint32_t i = 0; i < count && i < lines.size(); ++i) {
    const ShortText& line = lines[i];
    // Columns count from 1. In "160PHSP1AAA      1ZPSP  2026-12-19 1700" key1 is "160PHSP1AAA
    // 1" and key2 is "160PH" joined to "1ZPSP  ".
    const ShortText key1 = substring(line, 1, 18);
    const ShortText key2 = joinText(substring(line, 1, 5), substring(line, 18, 7));
    // The gap is taken both ways, as a log need not be in time order: 29 minutes before or after
    // is a repeat, 30 is not.
    const std::int32_t gap = std::abs(minuteStampOf(substring(line, 25, 15)) - question.now);
    if (key1 == question.repeatKey && gap < 30) m.repeatWithin30Min = true;
    if (key2 == question.regionKey) m.regionWorked = true;
  }
  return m;
}

std::vector<ShortText> workFileLines(const PathName& path) {
  std::vector<ShortText> lines;
  const auto f = std::make_unique<LineFile>(systemFileSystem());
  bindName(*f, path);
  openRead(*f);
  forEachLine(*f, [&](const ShortText& line) { lines.push_back(line); });
  return lines;
}

std::size_t answersTheLinesContradict(const PathName& path,
                                      const std::vector<WorkFileQuestion>& questions) {
  const std::vector<ShortText> lines = workFileLines(path);
  std::size_t differ = 0;
  for (const WorkFileQuestion& question : questions) {
    const WorkFileMatch plain = answerOfLines(lines, question.linesBefore, question);
    // A question counts once, even if both of its answers differ.
    if (plain.repeatWithin30Min != question.answer.repeatWithin30Min ||
        plain.regionWorked != question.answer.regionWorked)
      ++differ;
  }
  return differ;
}

}  // namespace qvtest
