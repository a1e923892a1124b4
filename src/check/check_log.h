// What the committee's check keeps of a log and its QSOs, and how a log of
// the folder is read into it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/file_system.h"
#include "base/path_name.h"
#include "forms/qso_record.h"

namespace qv {

// A text of a log, in the log's own store of texts.
struct Piece {
  std::uint32_t at = 0;
  std::uint16_t length = 0;
};

// The cross-check's verdicts, in the order of the reports' columns.
enum class Verdict8 : std::uint8_t {
  Ok,
  BustedExchange,
  BustedCall,
  PartnerBusted,
  Nil,
  Unique,
  NoLog,
};
inline constexpr int kVerdicts = 7;
inline constexpr std::string_view kVerdictNames[kVerdicts] = {
    "OK", "BUSTED-EXCHANGE", "BUSTED-CALL", "PARTNER-BUSTED", "NIL", "UNIQUE", "NO-LOG"};
inline constexpr bool kRemoved[kVerdicts] = {false, true, true, true, true, false, false};

inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// The texts of a QSO, kept one after another in its log's store of texts.
enum QsoText : std::uint8_t {
  kWorked,
  kSentNumber,
  kSentCode,
  kReceivedNumber,
  kReceivedCode,
  kDate,
  kTime,
  kQsoTexts
};

struct CheckQso {
  std::uint32_t number = 0;   // in its file, from 1
  std::uint32_t textsAt = 0;  // its first text's place in the log's store
  std::uint16_t lengths[kQsoTexts] = {};
  std::uint8_t band = 0;  // BandIndex
  std::uint8_t mode = 0;  // forms::ModeFamily
  bool hasMinute = false;
  std::uint8_t points = 0, checkedPoints = 0;
  Verdict8 verdict = Verdict8::NoLog;
  bool taken = false;
  std::int64_t minute = 0;  // absolute UTC minutes
  std::uint32_t partnerLog = kNone, partnerQso = kNone;
  std::uint32_t workedStation = kNone;  // the station of a log it worked, by number

  Piece text(QsoText k) const {
    std::uint32_t at = textsAt;
    for (int i = 0; i < k; ++i)
      at += lengths[i];
    return Piece{at, lengths[k]};
  }
  Piece worked() const { return text(kWorked); }
  Piece sentNumber() const { return text(kSentNumber); }
  Piece sentCode() const { return text(kSentCode); }
  Piece receivedNumber() const { return text(kReceivedNumber); }
  Piece receivedCode() const { return text(kReceivedCode); }
  Piece date() const { return text(kDate); }
  Piece time() const { return text(kTime); }
};

// The mode of a QSO of the cross-check by its family: phone is one mode,
// whatever its name, "PH".
inline std::string_view modeNameOf(const CheckQso& q) {
  return forms::modeNameOf(static_cast<forms::ModeFamily>(q.mode), "PH");
}

enum class LogKind : std::uint8_t { Station, NotCabrillo, NoCallsign, PassedOver };

struct CheckLog {
  std::string file;  // its name in LOGS
  LogKind kind = LogKind::NotCabrillo;
  std::string station, category, claimed, contest;
  std::string reportName;
  std::vector<CheckQso> qsos;
  std::string texts;
  std::uint32_t notJoined = 0;
  std::int32_t scored = 0, checked = 0;
  std::uint32_t counts[kVerdicts] = {};
  std::uint32_t notConfirmed = 0;  // QSOs of others naming it that it did not log
  std::vector<std::pair<std::uint32_t, std::uint32_t>> removedNamingIt;  // log, QSO

  std::string_view text(Piece p) const { return std::string_view(texts).substr(p.at, p.length); }
  // Keeps the texts of `q`, in the order of QsoText (each of at most 65,535
  // bytes).
  void keep(CheckQso& q, const std::string_view (&of)[kQsoTexts]) {
    q.textsAt = static_cast<std::uint32_t>(texts.size());
    for (int k = 0; k < kQsoTexts; ++k) {
      q.lengths[k] = static_cast<std::uint16_t>(std::min<std::size_t>(of[k].size(), 0xFFFF));
      texts.append(of[k].substr(0, q.lengths[k]));
    }
  }
};

// Reads the log `path` into `log` (whose `file` names it): its kind, and for a
// Cabrillo log with a station its header's station, category and claimed
// score and its QSOs, each as the Cabrillo reader takes it.
void readCheckLog(const FileSystem& fs, const PathName& path, CheckLog& log);

// The QSO record of a kept QSO, as the Cabrillo reader made it: what the
// line in a mask needs is all kept (a number by its value, which fills the
// number's columns with the same digits once its blanks are zeros).
QsoRecord recordOf(const CheckLog& log, const CheckQso& c);

}  // namespace qv
