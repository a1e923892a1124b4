// The work file's questions answered the plain way: the file's lines read
// again from the first, their fixed columns compared. The program's index
// must give the same answers as the lines written before each question.
#pragma once

#include <cstdint>
#include <vector>

#include "base/path_name.h"
#include "base/short_text.h"
#include "decode/fields.h"
#include "scoring/counted_qsos.h"
#include "scoring/run_totals.h"

namespace qvtest {

// One question the judge asks of the work file, with the index's answer and
// the number of lines the file held then.
struct WorkFileQuestion {
  qv::ShortText repeatKey, regionKey;
  std::int32_t now = 0;
  qv::WorkFileMatch answer;
  std::uint32_t linesBefore = 0;
};

// Asks the counted QSOs the question that judgeQso() of `q` will ask next, as
// their index answers it. QSOs of no band ask nothing (`asked` is false).
WorkFileQuestion askLikeTheJudge(const qv::CountedQsos& counted, const qv::QsoFields& q,
                                 const qv::ShortText& countryPrefix, const qv::RunTotals& totals,
                                 bool& asked);

// What the first `count` of `lines` (as a read of the work file gives them)
// answer to a question.
qv::WorkFileMatch answerOfLines(const std::vector<qv::ShortText>& lines, std::uint32_t count,
                                const WorkFileQuestion& question);

// The lines of the closed work file `path`.
std::vector<qv::ShortText> workFileLines(const qv::PathName& path);

// How many of `questions` the lines of the closed work file `path` answer
// otherwise than the index did.
std::size_t answersTheLinesContradict(const qv::PathName& path,
                                      const std::vector<WorkFileQuestion>& questions);

}  // namespace qvtest
