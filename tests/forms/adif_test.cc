/*
 * Checks the ADIF reader by turning the QSOs it reports into lines of text and comparing them with
 * expected lines. A helper feeds the bytes to one reader, whole or in pieces, and collects a line
 * for each QSO reported. The table of rules goes through that helper four times per case, because
 * the result must not depend on where the input is cut. The last test looks at the records
 * themselves, to see which part of an overlong value is kept.
 */
#include "forms/adif.h"

#include <gtest/gtest.h>

#include "forms/record_text.h"

#include <string>
#include <vector>

namespace qv {
namespace {

// The QSOs of `bytes` read in pieces of `piece` bytes (0: at once).
std::vector<std::string> qsosOf(const std::string& bytes, std::size_t piece = 0) {
  // One reader serves all the pieces, since a tag or value cut between two calls must be carried
  // over from one to the next.
  AdifReader r;
  std::vector<std::string> out;
  const auto onQso = [&](const QsoRecord& q) { out.push_back(shownRecord(q)); };
  // Zero has its own branch, as a step of zero would never advance the loop below.
  if (piece == 0) {
    readAdif(r, bytes, onQso);
  } else {
    for (std::size_t at = 0; at < bytes.size(); at += piece)
      readAdif(r, std::string_view(bytes).substr(at, piece), onQso);
  }
  return out;
}

using Qsos = std::vector<std::string>;

const std::string kQso =
    "<CALL:5>UR5ZZ<BAND:4>160m<MODE:3>SSB<QSO_DATE:8>20261219<TIME_ON:4>1702"
    "<STX:3>001<STX_STRING:2>KV<SRX:1>5<SRX_STRING:2>ZP<EOR>\n";
// The order is band, mode, date, time, sent number, callsign, sent code, received number and
// received code. The band is shown as a number, 1 for 160m up to 6 for 29.7 MHz, and an absent
// value as "-".
const std::string kRecord = "1 SSB 19-Dec-26 17:02 001 UR5ZZ KV 5 ZP";

// Lengths, not brackets, decide what is data. In the case with <EOH> in a header field, the five
// bytes after PROGRAMID are its value, so the header runs past the first QSO to the next <EOH> and
// only the second QSO counts. With STX_STRING one byte too long, the last word becomes "9<", which
// is no number, so 007 stands; the tag that lost its bracket is plain text, and the received
// fields stay empty.
TEST(Adif, ReadingRules) {
  struct Case {
    std::string what;
    std::string bytes;
    // The expected lines in input order. An empty list means that no QSO may be reported, as when
    // the header never ends or the band is not one of the six.
    Qsos qsos;
  } cases[] = {
      {"no header", kQso, {kRecord}},
      {"a header up to <EOH>", "Exported by a logger\n<ADIF_VER:5>3.1.4 <EOH>\n" + kQso, {kRecord}},
      {"leading line ends before the first tag", "\r\n \t" + kQso, {kRecord}},
      {"a header that never ends", "Exported\n" + kQso, {}},
      {"<EOH> inside a header field's data",
       "Log\n<PROGRAMID:5><EOH>\n" + kQso + "<EOH>" + kQso,
       {kRecord}},
      {"<EOR> in the header, <EOH> in the body",
       "Log <EOR> <EOH>" + kQso + "<eoh>" + kQso,
       {kRecord, kRecord}},
      {"tags in any case and with types",
       "<call:5:S>ur5zz<Band:4>160M<mode:2:E>cw<qso_date:8:D>20261219<time_on:6:T>210512"
       "<stx:3:N>012<srx_string:6:S>021 kv<eor>",
       {"1 CW 19-Dec-26 21:05 012 UR5ZZ - 021 KV"}},
      {"a field whose data holds a line end and <EOR>",
       "<CALL:5>UR5ZZ<BAND:3>80m<COMMENT:12>a\r\n<EOR> b c<SRX_STRING:9>ZP\r\n\t 007<EOR>",
       {"2 - - - - UR5ZZ - 007 ZP"}},
      {"a duplicated field: the later one holds",
       "<CALL:5>AA1AA<BAND:4>160m<CALL:5>UR5ZZ<BAND:3>80m<EOR>",
       {"2 - - - - UR5ZZ - - -"}},
      {"an empty later field counts as absent",
       "<CALL:5>UR5ZZ<BAND:4>160m<BAND:2>  <FREQ:5>3.501<EOR>",
       {"2 - - - - UR5ZZ - - -"}},
      {"a truncated last QSO", kQso + "<CALL:5>UR5ZZ<BAND:4>160m", {kRecord}},
      {"a length longer than the file", kQso + "<CALL:99>UR5ZZ<BAND:4>160m<EOR>", {kRecord}},
      {"no CALL, and a band off the six",
       "<BAND:4>160m<EOR><CALL:5>UR5ZZ<BAND:2>6m<EOR><CALL:5>UR5ZZ<FREQ:6>50.125<EOR>",
       {}},
      {"FREQ in MHz only without BAND, band edges included",
       "<CALL:2>A1<FREQ:3>1.8<EOR><CALL:2>A2<FREQ:5>2.000<EOR><CALL:2>A3<FREQ:7>2.00001<EOR>"
       "<CALL:2>A4<FREQ:6>29.700<EOR><CALL:2>A5<FREQ:4>14.1<BAND:3>40m<EOR>",
       {"1 - - - - A1 - - -", "1 - - - - A2 - - -", "6 - - - - A4 - - -", "3 - - - - A5 - - -"}},
      {"a date or time not of its form",
       "<CALL:2>A1<BAND:3>80m<QSO_DATE:8>20261319<TIME_ON:3>170<EOR>"
       "<CALL:2>A2<BAND:3>80m<QSO_DATE:10>2026-12-19<TIME_ON:5>17:02<EOR>",
       {"2 - - - - A1 - - -", "2 - - - - A2 - - -"}},
      // Numbers and codes from the words of the _STRING fields; a 5NN is neither.
      {"exchange words",
       "<CALL:2>A1<BAND:3>80m<STX_STRING:12>5NN 007 kv 9<SRX_STRING:10>599 ZP 5nn<EOR>",
       {"2 - - - 9 A1 KV 599 ZP"}},
      {"a length one too long takes the next tag's < as data",
       "<CALL:2>A1<BAND:3>80m<STX_STRING:13>5NN 007 kv 9<SRX_STRING:10>599 ZP 5nn<EOR>",
       {"2 - - - 007 A1 KV - -"}},
      // Lines after the last QSO, so that at once every tag and value is read
      // sixteen bytes at a time and in pieces a byte at a time.
      {"one word in each _STRING field",
       "<CALL:2>A1<BAND:3>80m<STX_STRING:3>5nN<EOR>\n"
       "<call:2>a2<band:3>80M<stx_string:3>kv7<srx_string:2>zp<srx:3>599<eor>\n"
       "<CALL:2>A3<BAND:3>80m<STX_STRING:4>0042<EOR>\n" +
           std::string(40, '\n'),
       {"2 - - - - A1 - - -", "2 - - - - A2 KV7 599 ZP", "2 - - - 0042 A3 - - -"}},
      {"a received number without a code is kept",
       "<CALL:2>A1<BAND:3>80m<SRX:3>007<EOR>",
       {"2 - - - - A1 - 007 -"}},
      // A NUL is a byte of the name like any other: CALL<NUL> is not CALL.
      {"a NUL inside a tag's name",
       std::string("<CALL:2>A1<BAND:3>80m<CALL") + '\0' + ":2>B2<BAND" + '\0' + ":4>160m<EOR>",
       {"2 - - - - A1 - - -"}},
      {"a frequency with many leading zeros",
       "<CALL:2>A1<FREQ:12>0000000003.5<EOR>",
       {"2 - - - - A1 - - -"}},
      {"an STX that is not all digits is kept as it is",
       "<CALL:2>A1<BAND:3>80m<STX:4>12ab<EOR>",
       {"2 - - - 12ab A1 - - -"}},
      {"a < that begins no tag is text",
       "<<CALL:2>A1<BAND:3>80m< EOR><x y:2>zz<:3>abc<BAND:x>zz<EOR>",
       {"2 - - - - A1 - - -"}},
  };
  for (const Case& c : cases) {
    // The whole input goes first, then pieces of 1, 2 and 7 bytes, against the same expected
    // lines. Pieces of one byte cut inside each tag name, length and value.
    EXPECT_EQ(qsosOf(c.bytes), c.qsos) << c.what;
    // The same QSOs whatever pieces the bytes come in.
    for (std::size_t piece : {1, 2, 7})
      EXPECT_EQ(qsosOf(c.bytes, piece), c.qsos) << c.what << " in pieces of " << piece;
  }
}

TEST(Adif, LongFieldsInConstantMemory) {
  // A comment of 3 MB, then a callsign of 300 characters and a number of 400
  // digits: the text keeps its first 255 characters, the number its last.
  std::string bytes = "<COMMENT:3000000>" + std::string(3000000, 'x');
  // 5 and 295 characters make the 300 that the tag states, so the kept text is UR5ZZ and 250 of
  // the Qs.
  const std::string call = "UR5ZZ" + std::string(295, 'Q');
  std::string number = "9" + std::string(399, '0');
  // The two ends differ, 9 in front and 7 at the back, so the check can tell which end was kept:
  // dropping the first 145 of 400 digits removes the 9 and keeps the 7.
  number.back() = '7';
  // The length 403 covers the 400 digits, a space and ZP. One less would cut the code, and one
  // more would take the bracket of <EOR>.
  bytes += "<CALL:300>" + call + "<BAND:3>80m<SRX_STRING:403>" + number + " ZP<EOR>";
  AdifReader r;
  std::vector<QsoRecord> qsos;
  readAdif(r, bytes, [&](const QsoRecord& q) { qsos.push_back(q); });
  // Stops the test when the count is wrong, because the lines below index the first record.
  ASSERT_EQ(qsos.size(), 1u);
  EXPECT_EQ(qsos[0].callsign.str(), call.substr(0, 255));
  EXPECT_EQ(qsos[0].receivedNumber.str(), number.substr(number.size() - 255));
  // The code comes after the overlong number in the same field, so this shows that cutting the
  // number did not lose the next word.
  EXPECT_EQ(qsos[0].receivedCode.str(), "ZP");
}

}  // namespace
}  // namespace qv
