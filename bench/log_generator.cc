/*
 * Builds contest logs as text and turns them into ADIF. Prefixes gathered from a country file feed
 * the log generator, which makes up one QSO after another and lays each out by a mask whose digits
 * 1 to 9 mark the columns of a field. The ADIF step cuts the lines apart again, so it must get the
 * same mask. The generator's draws all come from one seeded sequence: with the same library, the
 * same shape and prefixes repeat the same log, and an added draw changes all that follows. Nothing
 * is kept between calls.
 */
#include "log_generator.h"

#include <algorithm>
#include <random>
#include <set>

namespace qvbench {

namespace {

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kRegions[] = {"CH", "CN", "CR", "DN", "DO", "HA", "HE", "HM", "IF",
                                "KI", "KO", "KR", "KV", "LU", "LV", "NI", "OD", "PO",
                                "RI", "SL", "SU", "TE", "VI", "VO", "ZA", "ZH", "ZP"};
// Three characters each, blank first, since the band overwrites the first three columns of a line.
const char* const kOtherBands[] = {" 40", " 20", " 15", " 10"};

// The code stays with the call, so a station worked again sends the same one.
struct Station {
  std::string call;
  std::string rxCode;
};

// Places `value` into the columns of `digit`, left-aligned and blank-filled.
void place(std::string& line, const std::string& mask, char digit, const std::string& value) {
  std::size_t k = 0;
  for (std::size_t i = 0; i < mask.size() && i < line.size(); ++i) {
    if (mask[i] != digit) continue;
    line[i] = k < value.size() ? value[k] : ' ';
    ++k;
  }
}

std::string rightAligned(int n, int width) {
  std::string s = std::to_string(n);
  return std::string(width > static_cast<int>(s.size()) ? width - s.size() : 0, ' ') + s;
}

}  // namespace

// A record is one header line, skipped unread, and its alias lines. The set drops duplicates and
// sorts, so the result does not depend on the order of the file.
std::vector<std::string> prefixesOfCountryFile(const std::string& bytes) {
  std::set<std::string> found;
  bool expectHeader = true;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
      line.pop_back();
    if (expectHeader) {
      expectHeader = false;
      continue;
    }
    // A record's alias lines run until one that does not end in ",".
    expectHeader = line.empty() || line.back() != ',';
    std::string entry;
    // The added comma closes an entry at the end of the line; where the line already ends in one,
    // the empty entry is dropped.
    for (char ch : line + ",") {
      if (ch == ',' || ch == ';') {
        // Cuts off bracketed additions: K(4)[7] is kept as K.
        const std::size_t cut = entry.find_first_of("([");
        if (cut != std::string::npos) entry.resize(cut);
        if (!entry.empty() && entry[0] != '=' && entry.size() <= 4) found.insert(entry);
        entry.clear();
      } else if (ch != ' ') {
        entry += ch;
      }
    }
  }
  return std::vector<std::string>(found.begin(), found.end());
}

std::string generateLog(const LogShape& shape, const std::vector<std::string>& prefixes) {
  std::mt19937 rng(shape.seed);
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

  auto newStation = [&]() {
    Station s;
    if (chance(shape.unknownCall) || prefixes.empty()) {
      s.call = "QQ" + std::to_string(pick(10));
    } else {
      s.call = prefixes[static_cast<std::size_t>(pick(static_cast<int>(prefixes.size())))];
      // A prefix that ends in a digit keeps it, as UA9 does; UR gets one and becomes, say, UR5.
      if (s.call.back() < '0' || s.call.back() > '9') s.call += std::to_string(pick(10));
    }
    const int suffix = 1 + pick(3);
    for (int i = 0; i < suffix; ++i)
      s.call += letters[static_cast<std::size_t>(pick(26))];
    if (chance(0.03)) s.call += "/P";
    if (chance(0.3)) {
      for (char& c : s.call)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const bool ukraine = s.call.size() > 1 && (s.call[0] == 'U' || s.call[0] == 'u') &&
                         std::string("RTUVWXYZrtuvwxyz").find(s.call[1]) != std::string::npos;
    if (ukraine && !chance(0.1)) {
      s.rxCode = kRegions[pick(27)];
    } else {
      s.rxCode = std::string(1, letters[static_cast<std::size_t>(pick(6))]) +
                 letters[static_cast<std::size_t>(pick(26))];
    }
    return s;
  };

  std::vector<Station> recent;
  // Repeats at the edge of the 30-minute rule: a station called again exactly
  // 29, 30 or 31 minutes after an earlier QSO, on the same band.
  struct Pending {
    int minute;
    Station station;
    std::string band;
  };
  // In rising order of minute, with no minute twice, which lets the code below look only at the
  // front for the next one due.
  std::vector<Pending> pending;
  int lastHour = -1, stormHour = -1;
  std::string out = "Contest log generated for the benchmark\r\n";
  out += "BANDMODE DATE      TIME   NR CALL         TX RCV RX\r\n";
  int day = 1, month = 12, minute = 16 * 60 + 50;
  std::string band = "160";
  for (int n = 1; n <= shape.qsos; ++n) {
    if (chance(shape.otherLine)) {
      // The second draw is made only with longLines set, so that switch changes the rest of the
      // log too.
      out += shape.longLines && chance(0.3) ? std::string(300 + pick(200), 'x')
                                            : std::string("; comment line ") + std::to_string(n);
      out += "\r\n";
    }
    // Time moves on by 0 to 3 minutes; the contest evening ends at 23:10.
    const int next = minute + pick(4);
    // The clock stops at a pending repeat instead of jumping over it: at minute 1049 with one due
    // at 1051, a step of 3 gives 1051, not 1052.
    const bool edgeRepeat =
        !pending.empty() && pending.front().minute >= minute && pending.front().minute <= next;
    minute = edgeRepeat ? pending.front().minute : next;
    if (minute >= 23 * 60 + 10) {
      minute = 16 * 60 + 50 + pick(20);
      pending.clear();
      if (++day > 28) {
        day = 1;
        month = month % 12 + 1;
      }
    }
    while (!pending.empty() && pending.front().minute < minute)
      pending.erase(pending.begin());
    // Now and then an hour of hopping between the bands.
    if (minute / 60 != lastHour) {
      lastHour = minute / 60;
      stormHour = chance(shape.stormHours) ? lastHour : -1;
    }
    if (chance(shape.otherBands)) {
      band = kOtherBands[pick(4)];
    } else if (chance(stormHour == minute / 60 ? 0.8 : shape.bandChange) ||
               (band != "160" && band != " 80")) {
      // From 40, 20, 15 or 10 m this goes to 160, so a visit there ends with the next QSO that
      // does not draw one of those bands.
      band = band == "160" ? " 80" : "160";
    }
    Station st;
    // A repeat that is due overrides the band chosen above, since it must be on the band of the
    // earlier QSO.
    if (!pending.empty() && pending.front().minute == minute) {
      st = pending.front().station;
      band = pending.front().band;
      pending.erase(pending.begin());
    } else if (!recent.empty() && chance(shape.repeat)) {
      st = recent[static_cast<std::size_t>(pick(static_cast<int>(recent.size())))];
    } else {
      st = newStation();
      recent.push_back(st);
      if (recent.size() > 20) recent.erase(recent.begin());
    }
    // Accepted only when the last entry is earlier than the soonest new minute, which keeps the
    // list rising: a QSO at 1020 is repeated at 1049, 1050 or 1051, and one at 1021 can then join
    // only if that entry is 1049.
    if (chance(shape.repeat) && (pending.empty() || pending.back().minute < minute + 29)) {
      pending.push_back({minute + 29 + pick(3), st, band});
    }
    // Before 19:00 phone, from 21:00 CW, in between either; the two draws below then put in some
    // modes that do not fit the period.
    const int period = minute / 60 < 19 ? 1 : minute / 60 < 21 ? 2 : 3;
    std::string mode = period == 1 ? "SSB" : period == 3 ? "CW " : (chance(0.5) ? "SSB" : "CW ");
    if (chance(0.05)) mode = chance(0.5) ? "CW " : "SSB";
    if (chance(0.01)) mode = "RTY";

    char date[48], time[32];
    std::snprintf(date, sizeof date, "%02d-%s-26", day, kMonths[month - 1]);
    std::snprintf(time, sizeof time, "%02d:%02d", minute / 60, minute % 60);
    std::string line(shape.mask.size(), ' ');
    place(line, shape.mask, '1', band);
    place(line, shape.mask, '2', mode);
    place(line, shape.mask, '3', date);
    place(line, shape.mask, '4', time);
    // Three columns hold the number, so QSO 1000 is written as 0.
    place(line, shape.mask, '5', rightAligned(n % 1000, 3));
    place(line, shape.mask, '6', st.call);
    place(line, shape.mask, '7', chance(0.5) ? "KV" : "kv");
    place(line, shape.mask, '8', chance(0.01) ? "   " : rightAligned(1 + pick(999), 3));
    place(line, shape.mask, '9', st.rxCode);
    // The dispatch looks at columns 1 to 3 whatever the mask says.
    line.replace(0, 3, band);
    if (chance(shape.shortLine)) {
      const std::size_t rx = shape.mask.find('9');
      if (rx != std::string::npos) line.resize(rx);
    }
    while (!line.empty() && line.back() == ' ')
      line.pop_back();
    out += line + "\r\n";
  }
  out += "End of log\r\n";
  return out;
}

namespace {

std::string trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The length tells a reader where the value ends, so a CALL of UR5AB is announced with 5; an empty
// value leaves the whole field out.
void addField(std::string& out, const char* name, const std::string& value) {
  if (value.empty()) return;
  out.append("<").append(name).append(":").append(std::to_string(value.size())).append(">");
  out.append(value);
}

}  // namespace

std::string adifOfLog(const std::string& log, const std::string& mask) {
  // Must spell the months as the generator's table does; a name not found here leaves the month at
  // 00.
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::string out = "Exported from the benchmark's log\r\n<ADIF_VER:5>3.1.4<EOH>\r\n";
  std::size_t at = 0;
  while (at < log.size()) {
    std::size_t end = log.find("\r\n", at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    at = end + 2;
    std::string field[10];
    for (std::size_t i = 0; i < mask.size(); ++i) {
      const char c = mask[i];
      // Generated lines have lost their trailing blanks, so columns past the end are read as
      // blanks and each field keeps its full width, which the number step below relies on.
      if (c >= '1' && c <= '9') field[c - '0'] += i < line.size() ? line[i] : ' ';
    }
    const std::string band = trimmed(field[1]);
    // Header, comment and closing lines have no band in these columns and drop out here.
    if (band != "160" && band != "80" && band != "40" && band != "20" && band != "15" &&
        band != "10")
      continue;
    const std::string date = trimmed(field[3]);  // dd-Mon-yy
    std::string month = "00";
    for (int m = 0; m < 12 && date.size() >= 6; ++m) {
      if (date.substr(3, 3) == kMonths[m]) {
        // December has m = 11 and gives the digits 1 and 2, so 02-Dec-26 becomes 20261202.
        month.assign(1, static_cast<char>('0' + (m + 1) / 10));
        month.push_back(static_cast<char>('0' + (m + 1) % 10));
      }
    }
    std::string record;
    addField(record, "CALL", trimmed(field[6]));
    addField(record, "BAND", band + "m");
    addField(record, "MODE", trimmed(field[2]));
    if (date.size() == 9)
      addField(record, "QSO_DATE", "20" + date.substr(7, 2) + month + date.substr(0, 2));
    const std::string time = trimmed(field[4]);
    if (time.size() == 5) addField(record, "TIME_ON", time.substr(0, 2) + time.substr(3, 2));
    // Numbers as the logger's columns read: blanks are zeros.
    auto number = [](std::string n) {
      // Works on the untrimmed field: two blanks and a 7 become 007, and a blank number becomes
      // 000 instead of a field left out.
      for (char& c : n)
        c = c == ' ' ? '0' : c;
      return n;
    };
    addField(record, "STX", number(field[5]));
    addField(record, "STX_STRING", trimmed(field[7]));
    addField(record, "SRX", number(field[8]));
    addField(record, "SRX_STRING", trimmed(field[9]));
    out += record + "<EOR>\r\n";
  }
  return out;
}

}  // namespace qvbench
