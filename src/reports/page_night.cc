#include <algorithm>
#include <cstring>
#include <optional>

#include "base/ascii.h"
#include "contest/calendar.h"
#include "reports/page.h"
#include "scoring/minute_stamp.h"

namespace qv {

namespace {

// The index of `country` in the night's countries, added when it is new.
std::uint32_t countryIndexOf(PageNight& night, const PageCountryOf& country) {
  const bool keyed = country.key < (1u << 20);
  if (keyed && country.key < night.countryOfKey.size() && night.countryOfKey[country.key] != 0)
    return night.countryOfKey[country.key] - 1;
  auto it = night.countryIndex.find(country.prefix);
  if (it == night.countryIndex.end()) {
    const auto index = static_cast<std::uint32_t>(night.countries.size());
    it = night.countryIndex.emplace(std::string(country.prefix), index).first;
    night.countries.push_back(PageCountry{std::string(country.prefix), std::string(country.name),
                                          country.place, 0, country.key});
  }
  if (keyed) {
    if (country.key >= night.countryOfKey.size()) night.countryOfKey.resize(country.key + 1, 0);
    night.countryOfKey[country.key] = it->second + 1;
  }
  return it->second;
}

void finishPageQso(PageNight& night, PageQso& q, const PageCountryOf& country) {
  q.country = countryIndexOf(night, country);
  ++night.countries[q.country].qsos;
  night.qsos.push_back(q);
}

}  // namespace

void addPageQso(PageNight& night, PageQso q, const std::string_view (&texts)[kPageTexts],
                const PageCountryOf& country) {
  q.texts = night.texts.size();
  std::size_t length = 0;
  for (int i = 0; i < kPageTexts; ++i) {
    length += std::min<std::size_t>(texts[i].size(), kMaxText);
    q.ends[i] = static_cast<std::uint16_t>(length);
  }
  night.texts.resize(q.texts + length);
  char* at = night.texts.data() + q.texts;
  for (int i = 0; i < kPageTexts; ++i) {
    const std::size_t n = std::min<std::size_t>(texts[i].size(), kMaxText);
    if (n > 0) std::memcpy(at, texts[i].data(), n);
    at += n;
  }
  finishPageQso(night, q, country);
}

namespace {

// The QSO of `q` on `band`, its texts those of `q` and then `remark` (its
// room held: the longest Remark's) and `verdict`.
void addQsoOf(PageNight& night, const QsoFields& q, int band, const PageCountryOf& country,
              std::string_view remark, std::string_view verdict) {
  PageQso p;
  p.band = static_cast<std::uint8_t>(band);
  p.stamp = minuteStampOf(q.dateTime);
  // The QSOs of a night share a day, whose days from 1970 are found once.
  if (q.date.view() != night.lastDate || night.qsos.empty()) {
    night.lastDate = q.date.view();
    night.lastDay = daysOfDate(q.date.view());
  }
  const std::optional<int> minute = minuteOfDay(q.time.view());
  p.hasHour = night.lastDay.has_value() && minute.has_value();
  p.minute = p.hasHour ? *night.lastDay * 1440 + *minute : 0;
  p.period = periodOfHour(subview(q.dateTime, 12, 2));
  // The exchanges as the summary joins them: code and number, 255 bytes at
  // most; made here rather than as two short texts of 256 bytes each.
  char sent[2 * kMaxText], received[2 * kMaxText];
  const auto joined = [](char* out, const ShortText& a, const ShortText& b) {
    std::memcpy(out, a.view().data(), a.view().size());
    std::memcpy(out + a.view().size(), b.view().data(), b.view().size());
    return std::string_view(out,
                            std::min<std::size_t>(a.view().size() + b.view().size(), kMaxText));
  };
  const std::string_view texts[kPageTexts] = {q.date.view(),
                                              q.time.view(),
                                              withoutTrailingBlanks(q.callsign.view()),
                                              q.mode.view(),
                                              joined(sent, q.txCode, q.txNumber),
                                              joined(received, q.rxCode, q.rxNumber),
                                              q.rxCode.view(),
                                              remark,
                                              verdict};
  addPageQso(night, p, texts, country);
}

// The room held for a Remark: the longest one's.
constexpr std::string_view kRemarkRoom = "       ";
static_assert([] {
  for (const MoveText& r : kRemarkTexts) {
    if (r.view().size() > kRemarkRoom.size()) return false;
  }
  return true;
}());

}  // namespace

void addJudgedQso(PageNight& night, const QsoFields& q, const Verdict& v,
                  const PageCountryOf& country, std::string_view verdict, bool removed) {
  addQsoOf(night, q, v.band, country, remarkText(v.remark).view(), verdict);
  PageQso& p = night.qsos.back();
  p.qsoPoints = v.qsoPoints;
  p.regionPoints = v.regionPoints;
  p.pointsSum = v.pointsSum;
  p.removed = removed;
  p.cause = v.cause;
}

void addDecodedQso(PageNight& night, const QsoFields& q, int band, const PageCountryOf& country) {
  addQsoOf(night, q, band, country, kRemarkRoom, {});
}

void setPageVerdict(PageNight& night, std::size_t i, const Verdict& v) {
  PageQso& p = night.qsos[i];
  p.qsoPoints = v.qsoPoints;
  p.regionPoints = v.regionPoints;
  p.pointsSum = v.pointsSum;
  p.cause = v.cause;
  // The Remark in its room, which then ends where it does; no verdict after it.
  const std::string_view remark = remarkText(v.remark).view();
  const std::size_t from = p.ends[kPageRemark - 1];
  std::memcpy(night.texts.data() + p.texts + from, remark.data(), remark.size());
  p.ends[kPageRemark] = static_cast<std::uint16_t>(from + remark.size());
  p.ends[kPageVerdict] = p.ends[kPageRemark];
}

void clearPageQsos(PageNight& night) {
  night.qsos.clear();
  night.texts.clear();
  night.countries.clear();
  night.countryIndex.clear();
  std::fill(night.countryOfKey.begin(), night.countryOfKey.end(), 0);
  night.lastDate.clear();
  night.lastDay.reset();
}

void addPageQsos(PageNight& night, const PageNight& part) {
  // The part's countries in the order it first worked them, which is their
  // order after the night's own; each found by its key, else its prefix.
  std::vector<std::uint32_t> index(part.countries.size());
  for (std::size_t c = 0; c < part.countries.size(); ++c) {
    const PageCountry& country = part.countries[c];
    index[c] = countryIndexOf(night, {country.prefix, country.place, country.key, country.name});
    night.countries[index[c]].qsos += country.qsos;
  }
  const std::uint64_t base = night.texts.size();
  night.texts.append(part.texts);
  for (PageQso q : part.qsos) {
    q.texts += base;
    q.country = index[q.country];
    night.qsos.push_back(q);
  }
}

}  // namespace qv
