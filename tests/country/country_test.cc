#include "country/country.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/stops.h"
#include "country/reference_country.h"
#include "fake_file_system.h"
#include "test_support.h"

namespace qv {
namespace {

const std::string kHeader69(69, '.');

// A folder in memory whose CTY.DAT holds `bytes`, and the table of it, read
// by the name "cty.dat" as the run opens it.
struct CountryFolder {
  qvtest::MemoryFiles files;
  const FileSystem fs = qvtest::memoryFileSystem(files);
  CountryTable table;
  explicit CountryFolder(const std::string& bytes) {
    files.put("CTY.DAT", bytes);
    readCountryFile(fs, "cty.dat", table);
  }
  // Both ways of reading the file must agree; the answer is returned.
  std::string lookedUp(const std::string& callsign) {
    const std::string kept = lookupCountry(table, callsign).str();
    EXPECT_EQ(kept, qvtest::lookupCountryByLines(fs, "cty.dat", callsign).str())
        << '"' << callsign << '"';
    return kept;
  }
};

TEST(Country, FiveLineFile) {
  CountryFolder f(kHeader69 + "QA:\r\n    QA,QB,\r\n    QC(3)[7],QD;\r\n" + kHeader69 +
                  "QB=X:\r\n    QB7,QB,QE;\r\n");
  struct Case {
    const char* callsign;
    const char* prefix;
  } cases[] = {
      {"QB7ZZ", "QB"},  // QB7 of the second record is longer than QB of the first
      {"QB1ZZ", "QA"},  // equal lengths keep the first record
      {"QC3ZZ", "QA"},  // QC(3)[7] is cut to QC
      {"QE1A", "QB"},   {"QD", "QA"}, {"QA1         ", "QA"}, {" QA1", "????"},
      {"ZZ1A", "????"}, {"", "????"}, {"Q", "????"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(f.lookedUp(c.callsign), c.prefix) << c.callsign;
}

TEST(Country, PlacesOfTheRecords) {
  // Latitude north and longitude west in the file; the place east.
  CountryFolder f(
      "Fed. Rep. of Germany:     14:  28:  EU:   51.00:   -10.00:    -1.0:  DL:\n    DL;\n"
      "United States:            05:  08:  NA:   37.53:    91.67:     5.0:  K:\n    K;\n"
      "Out of range:             01:  01:  NA:   91.00:    10.00:     0.0:  QA:\n    QA;\n"
      "Not a number:             01:  01:  NA:   1.5x:     10.00:     0.0:  QB:\n    QB;\n"
      "Too few fields:           01:  01:  NA:   10.00\n    QC;\n");
  struct Case {
    const char* callsign;
    bool known;
    double latitude, longitude;
  } cases[] = {{"DL1ABC", true, 51.0, 10.0}, {"K1ABC", true, 37.53, -91.67}, {"QA1A", false, 0, 0},
               {"QB1A", false, 0, 0},        {"QC1A", false, 0, 0},          {"ZZ1A", false, 0, 0}};
  for (const Case& c : cases) {
    const CountryPlace place = countryPlaceOf(f.table, countryRecordOf(f.table, c.callsign));
    EXPECT_EQ(place.known, c.known) << c.callsign;
    EXPECT_DOUBLE_EQ(place.latitude, c.latitude) << c.callsign;
    EXPECT_DOUBLE_EQ(place.longitude, c.longitude) << c.callsign;
  }
  EXPECT_EQ(countryPrefixOf(f.table, kNoCountry).str(), "????");
}

TEST(Country, OddRecords) {
  struct Case {
    const char* what;
    std::string file;
    const char* callsign;
    const char* prefix;
  } cases[] = {
      {"empty file", "", "QA1", "????"},
      {"last entry without ; is lost", kHeader69 + "QA:\n    QA,QB\n", "QB1", "????"},
      {"entries before it still count", kHeader69 + "QA:\n    QA,QB\n", "QA1", "QA"},
      {"no : behind column 69", kHeader69 + "QA\n    QA;\n", "QA1", ""},
      {"short header line", "QA:\n    QA;\n", "QA1", ""},
      {"blank before the prefix", kHeader69 + " QA:\n    QA;\n", "QA1", " QA"},
      {"* stays", kHeader69 + "*QA:\n    QA;\n", "QA1", "*QA"},
      {"= entries compare as text", kHeader69 + "QA:\n    =QX1Y;\n", "=QX1Y", "QA"},
      {"= entry of an earlier record wins",
       kHeader69 + "QA:\n    =QX1Y;\n" + kHeader69 + "QB:\n    =QX1Y,=QX;\n", "=QX1Y", "QA"},
      {"longest = entry", kHeader69 + "QA:\n    =QX;\n" + kHeader69 + "QB:\n    =QX1Y;\n", "=QX1YZ",
       "QB"},
      {"= entries alone", kHeader69 + "QA:\n    =QX;\n", "QX1", "????"},
      {"text after ; ignored", kHeader69 + "QA:\n    QA; QB,QC;\n", "QB1", "????"},
      // The empty line is read as a header, the QB header as its alias line.
      {"stray line read as a header", kHeader69 + "QA:\n    QA;\n\n" + kHeader69 + "QB:\n    QB;\n",
       "QB1", "????"},
      {"entries past 255 unseen",
       kHeader69 + "QA:\n    QA," + std::string(250, 'Z') + ",QB;\n" + kHeader69 + "QC:\n    QB;\n",
       "QB1", "QC"},
      {"file ending inside a record", kHeader69 + "QA:\n    QA,", "QA1", "QA"},
      {"Ctrl-Z ends the file", kHeader69 + "QA:\n    QA;\n\x1a" + kHeader69 + "QB:\n    QB;\n",
       "QB1", "????"},
  };
  for (const Case& c : cases) {
    CountryFolder f(c.file);
    EXPECT_EQ(f.lookedUp(c.callsign), c.prefix) << c.what;
  }
}

// The whole callsigns' table is made at its first use, which many threads
// may ask for at once; each gets the same answers.
TEST(Country, WholeCallsFirstAskedOnManyThreads) {
  CountryFolder f(qvtest::readFile(qvtest::realCountryFile()));
  const char* const calls[] = {"=4U1UN", "=4U1VIC", "4U1UN", "=K1ABC"};
  std::uint32_t alone[std::size(calls)];
  {
    CountryFolder g(qvtest::readFile(qvtest::realCountryFile()));
    for (std::size_t i = 0; i < std::size(calls); ++i)
      alone[i] = countryRecordOf(g.table, calls[i]);
  }
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t n = 0; n < std::size(calls); ++n) {
        const std::size_t i = (n + static_cast<std::size_t>(t)) % std::size(calls);
        if (countryRecordOf(f.table, calls[i]) != alone[i]) ++wrong;
      }
    });
  }
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_NE(alone[0], alone[2]);  // the whole call is not the prefix's country
}

TEST(Country, MissingFileStopsItsReading) {
  qvtest::MemoryFiles files;
  const FileSystem fs = qvtest::memoryFileSystem(files);
  CountryTable table;
  try {
    readCountryFile(fs, "cty.dat", table);
    FAIL() << "no stop";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.exitCode, 2);
    EXPECT_TRUE(stop.runtimeError);
  }
}

TEST(Country, RealCountryFile) {
  CountryFolder f(qvtest::readFile(qvtest::realCountryFile()));
  struct Case {
    const char* callsign;
    const char* prefix;
  } cases[] = {
      {"UR5ZZ       ", "UR"},
      {"UT7AA", "UR"},
      {"RA3AA", "UA"},
      {"UA9AA", "UA9"},
      {"DL1ABC", "DL"},
      {"SP9XYZ", "SP"},
      {"EW1AA", "EU"},
      {"LY2AB", "LY"},
      {"ER1AB", "ER"},
      {"OK1XYZ", "OK"},
      {"K1ABC", "K"},
      {"JA1XYZ", "JA"},
      {"1A0KM", "1A"},
      {"QQ9ZZ", "????"},
      {"G4ABC", "G"},
      // "=" entries are whole calls, compared as text: only a callsign that
      // holds the "=" matches them, so 4U1UN falls to the 4U of Italy.
      {"4U1UN", "I"},
      {"=4U1UN", "4U1U"},
      {"=4U1VIC", "*4U1V"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(f.lookedUp(c.callsign), c.prefix) << c.callsign;
}

TEST(Country, KeptTableAgreesWithLineReadingOnTheRealFile) {
  const std::string bytes = qvtest::readFile(qvtest::realCountryFile());
  CountryFolder f(bytes);
  // Every alias entry of the file, and each with a digit and letters behind it.
  std::set<std::string> calls;
  std::string token;
  for (char c : bytes) {
    if (c == ',' || c == ';' || c == '\n' || c == ' ' || c == ':') {
      if (!token.empty()) calls.insert(token);
      token.clear();
    } else {
      token += c;
    }
  }
  std::vector<std::string> all(calls.begin(), calls.end());
  std::mt19937 rng(7);
  std::vector<std::string> sample;
  for (int i = 0; i < 150; ++i) {
    std::string c = all[rng() % all.size()];
    sample.push_back(c);
    sample.push_back(c + "1ABC");
    sample.push_back(c.substr(0, c.size() / 2));
  }
  for (const std::string& c : sample)
    f.lookedUp(c);
}

}  // namespace
}  // namespace qv
