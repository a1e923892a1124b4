#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "reports/page_parts.h"

namespace qv {

namespace {

// Where a country lies seen from the map's centre: its distance in
// kilometres along the earth (a sphere of 6371 km) and its bearing in
// degrees from north.
struct Seen {
  double km = 0, bearing = 0;
};
constexpr double kEarthRadius = 6371.0;
constexpr double kHalfRound = std::numbers::pi * kEarthRadius;  // to the antipode

Seen seenFrom(const CountryPlace& centre, const CountryPlace& p) {
  constexpr double kRadian = std::numbers::pi / 180;
  const double f0 = centre.latitude * kRadian, f = p.latitude * kRadian;
  const double dl = (p.longitude - centre.longitude) * kRadian;
  const double c = std::acos(std::clamp(
      std::sin(f0) * std::sin(f) + std::cos(f0) * std::cos(f) * std::cos(dl), -1.0, 1.0));
  const double theta =
      std::atan2(std::sin(dl) * std::cos(f),
                 std::cos(f0) * std::sin(f) - std::sin(f0) * std::cos(f) * std::cos(dl));
  // The centre itself has no bearing: north.
  if (c < 1e-12) return {0, 0};
  return {c * kEarthRadius, std::fmod(theta / kRadian + 360.0, 360.0)};
}

// The map's centre: the station's own country, or the first country worked
// that has a place.
CountryPlace mapCentre(const PageNight& n) {
  if (n.home.known) return n.home;
  for (const PageCountry& c : n.countries) {
    if (c.place.known) return c.place;
  }
  return {};
}

// The countries by their prefixes, as the table lists them; the QSOs whose
// callsign the country file does not know last.
std::vector<std::uint32_t> countriesInOrder(const PageNight& n) {
  std::vector<std::uint32_t> order(n.countries.size());
  for (std::uint32_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::sort(order.begin(), order.end(), [&n](std::uint32_t a, std::uint32_t b) {
    const PageCountry &ca = n.countries[a], &cb = n.countries[b];
    if (isUnknownCountry(ca) != isUnknownCountry(cb)) return isUnknownCountry(cb);
    return ca.prefix < cb.prefix;
  });
  return order;
}

// "51.00 N": the degrees of a latitude or longitude and their side.
void degrees(Html& h, double value, std::string_view positive, std::string_view negative) {
  h.coord(std::fabs(value)).raw(" ").raw(value < 0 ? negative : positive);
}

void countriesTable(Html& h, const PageNight& n, const std::vector<std::uint32_t>& order) {
  const CountryPlace centre = mapCentre(n);
  h.raw("<div class=\"wide\"><table id=\"countries\">\n");
  row(h, {"Prefix", "Country", "QSO's", "Latitude", "Longitude", "Distance km", "Bearing"}, 7);
  for (const std::uint32_t i : order) {
    const PageCountry& c = n.countries[i];
    h.raw("<tr id=\"c").num(i + 1).raw("\">");
    if (isUnknownCountry(c)) {
      h.raw("<td class=\"l\"></td><td class=\"l\">not in CTY.DAT</td><td>").num(c.qsos);
      h.raw("</td><td></td><td></td><td></td><td></td></tr>\n");
      continue;
    }
    h.raw("<td class=\"l\">").text(c.prefix).raw("</td><td class=\"l\">").text(c.name);
    if (!c.place.known) {
      h.raw("</td><td>").num(c.qsos).raw("</td><td></td><td></td><td></td><td></td></tr>\n");
      continue;
    }
    const Seen s = seenFrom(centre, c.place);
    h.raw("</td><td>").num(c.qsos).raw("</td><td>");
    degrees(h, c.place.latitude, "N", "S");
    h.raw("</td><td>");
    degrees(h, c.place.longitude, "E", "W");
    h.raw("</td><td>");
    h.num(std::llround(s.km)).raw("</td><td>").num(std::llround(s.bearing) % 360);
    h.raw("</td></tr>\n");
  }
  h.raw("</table></div>\n");
}

// The map's geometry: a disk around the centre, as far out as the farthest
// country (the whole earth at most).
constexpr double kMapW = 420, kMapH = 460, kMapX = 210, kMapY = 230, kMapR = 190;

// The distance the map's rim stands for and that of its rings: four rings
// to the first rim past the farthest country with a margin (so that no dot
// lies on it), or the whole earth with a ring every 5000 km.
struct Reach {
  double rim, ring;
};
Reach mapReach(const PageNight& n, const CountryPlace& centre) {
  double farthest = 0;
  for (const PageCountry& c : n.countries) {
    if (c.place.known) farthest = std::max(farthest, seenFrom(centre, c.place).km);
  }
  for (const double ring : {125.0, 250.0, 500.0, 1000.0, 2000.0, 3000.0, 4000.0}) {
    if (farthest * 1.1 <= 4 * ring) return {4 * ring, ring};
  }
  return {kHalfRound, 5000};
}

// A text's box on the map, as wide as its characters could be at the map's
// font size, for keeping labels apart.
struct Box {
  double left, top, right, bottom;
  bool meets(const Box& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
};
Box boxOf(double x, double baseline, std::size_t characters) {
  return {x - 1, baseline - 11, x + 8.0 * static_cast<double>(characters) + 1, baseline + 3};
}

// The boxes of the map's texts so far, each also listed in the cells of a
// grid over the map that it touches, so that a new box is compared only with
// the few near it.
struct Taken {
  static constexpr double kCell = 40;
  static constexpr int kColumns = static_cast<int>(kMapW / kCell) + 1;
  static constexpr int kRows = static_cast<int>(kMapH / kCell) + 1;
  std::vector<Box> boxes;
  std::vector<std::uint32_t> cells[kColumns * kRows];

  // The cells a box touches, clamped to the grid.
  template <typename Each>
  void forEachCell(const Box& b, Each&& each) {
    const auto cell = [](double v, int most) {
      return std::clamp(static_cast<int>(v / kCell), 0, most - 1);
    };
    for (int row = cell(b.top, kRows); row <= cell(b.bottom, kRows); ++row) {
      for (int column = cell(b.left, kColumns); column <= cell(b.right, kColumns); ++column)
        each(cells[row * kColumns + column]);
    }
  }
  bool meetsAny(const Box& b) {
    bool meets = false;
    forEachCell(b, [&](const std::vector<std::uint32_t>& cell) {
      for (const std::uint32_t i : cell)
        meets = meets || b.meets(boxes[i]);
    });
    return meets;
  }
  void take(const Box& b) {
    const auto index = static_cast<std::uint32_t>(boxes.size());
    boxes.push_back(b);
    forEachCell(b, [&](std::vector<std::uint32_t>& cell) { cell.push_back(index); });
  }
};

// A text at `x`, `baseline` whose box meets none of `taken`, which then takes
// it; false, and nothing written, when it would meet one or leave the map.
bool labelApart(Html& h, Taken& taken, double x, double baseline, std::string_view text) {
  const Box box = boxOf(x, baseline, text.size());
  if (box.left < 0 || box.right > kMapW || box.top < 0 || box.bottom > kMapH) return false;
  if (taken.meetsAny(box)) return false;
  taken.take(box);
  label(h, x, baseline, "start", text);
  return true;
}

// How far from the centre a distance lies on the map: on a square-root
// scale, so that the near countries, which are this contest's, stand apart.
double outOf(double km, const Reach& reach) {
  return kMapR * std::sqrt(std::max(km, 0.0) / reach.rim);
}

// The rim and three rings between it and the centre, each named by its
// distance.
void mapRings(Html& h, const Reach& reach, Taken& taken) {
  h.raw("<circle cx=\"").coord(kMapX).raw("\" cy=\"").coord(kMapY).raw("\" r=\"").coord(kMapR);
  h.raw("\" fill=\"#eef3f8\" stroke=\"#6b6b6b\"/>\n");
  for (double km = reach.ring; km < reach.rim - 1; km += reach.ring) {
    const double r = outOf(km, reach);
    h.raw("<circle cx=\"").coord(kMapX).raw("\" cy=\"").coord(kMapY).raw("\" r=\"").coord(r);
    h.raw("\" fill=\"none\" stroke=\"#a9a9a9\" stroke-dasharray=\"3 3\"/>\n");
    labelApart(h, taken, kMapX + 3, kMapY - r - 3, number(std::llround(km)) + " km");
  }
  labelApart(h, taken, kMapX + 3, kMapY - kMapR - 3, number(std::llround(reach.rim)) + " km");
}

// The dot of a country, its area by its QSOs, linking to its row.
void countryDot(Html& h, const PageCountry& c, std::uint32_t index, double x, double y, double r) {
  h.raw("<a href=\"#c").num(index + 1).raw("\"><circle cx=\"").coord(x).raw("\" cy=\"").coord(y);
  h.raw("\" r=\"").coord(r).raw("\" fill=\"#1b3a5c\" fill-opacity=\"0.75\"><title>");
  h.text(c.prefix);
  if (!c.name.empty()) h.raw(" ").text(c.name);
  h.raw(": ").num(c.qsos).raw(" QSO's</title></circle></a>\n");
}

// A map of the worked countries: a dot per country at its place, its area
// by its QSOs, around the map's centre (azimuthal, the distances on a
// square-root scale), each named where its name has room and overlaps no
// other text, the countries of most QSOs first; the centre's mark above the
// dots.
void countryMap(Html& h, const PageNight& n, const std::vector<std::uint32_t>& order) {
  const CountryPlace centre = mapCentre(n);
  if (!centre.known) return;
  std::int64_t most = 1;
  for (const PageCountry& c : n.countries)
    most = std::max(most, c.qsos);
  const Reach reach = mapReach(n, centre);
  const auto taken = std::make_unique<Taken>();
  svgOpen(h, "country-map", kMapW, kMapH);
  labelApart(h, *taken, 10, 16, "North up, distances from the centre");
  mapRings(h, reach, *taken);
  taken->take({kMapX - 5, kMapY - 5, kMapX + 5, kMapY + 5});
  h.raw("<circle cx=\"16\" cy=\"").coord(kMapH - 16).raw("\" r=\"5\" fill=\"#1b3a5c\"/>");
  labelApart(h, *taken, 26, kMapH - 12, "a country, its area by its QSO's");
  rect(h, 276, kMapH - 20, 8, 8, "#c0392b");
  labelApart(h, *taken, 290, kMapH - 12, n.home.known ? "your country" : "the first worked");
  std::vector<std::uint32_t> byQsos = order;
  std::stable_sort(byQsos.begin(), byQsos.end(), [&n](std::uint32_t a, std::uint32_t b) {
    return n.countries[a].qsos > n.countries[b].qsos;
  });
  for (const std::uint32_t i : byQsos) {
    const PageCountry& c = n.countries[i];
    if (!c.place.known) continue;
    const Seen s = seenFrom(centre, c.place);
    constexpr double kRadian = std::numbers::pi / 180;
    const double out = outOf(s.km, reach);
    const double x = kMapX + out * std::sin(s.bearing * kRadian);
    const double y = kMapY - out * std::cos(s.bearing * kRadian);
    const double r = 2 + 8 * std::sqrt(static_cast<double>(c.qsos) / static_cast<double>(most));
    countryDot(h, c, i, x, y, r);
    if (!labelApart(h, *taken, x + r + 2, y + 4, c.prefix))
      labelApart(h, *taken, x - r - 2 - 8.0 * static_cast<double>(c.prefix.size()), y + 4,
                 c.prefix);
  }
  rect(h, kMapX - 4, kMapY - 4, 8, 8, "#c0392b");
  h.raw("\n</svg>\n");
}

}  // namespace

void countriesSection(Html& h, const PageNight& n) {
  const std::vector<std::uint32_t> order = countriesInOrder(n);
  countriesTable(h, n, order);
  h.raw("<div class=\"wide chart\">\n");
  countryMap(h, n, order);
  h.raw("</div>\n");
}

}  // namespace qv
