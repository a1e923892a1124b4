/*
 * Checks how a QsoRecord is laid out in the columns of a mask, and how formOfLog tells one kind of
 * log from another. The layout tests take sample(), change a field or two and compare the whole
 * line, so a shifted column fails as surely as a wrong text. In a mask the digits 1 to 9 stand for
 * band, mode, date, time, sent number, callsign, sent code, received number and received code, and
 * any other character gives a blank.
 */
#include "forms/qso_record.h"

#include <gtest/gtest.h>

#include <string>

#include "forms/log_form.h"

namespace qv {
namespace {

QsoRecord sample() {
  QsoRecord q;
  // A band number, not a wavelength: 2 comes out as 80 in the expected lines.
  q.band = 2;
  q.mode = "LSB";
  q.date = "19-Dec-26";
  q.time = "17:02";
  q.sentNumber = "7";
  q.callsign = "UR5ZZ";
  q.sentCode = "KV";
  q.receivedNumber = "21";
  q.receivedCode = "ZP";
  return q;
}

// A field's columns need not be adjacent. In the scattered mask the band is right-aligned over
// three separate columns as blank, 8, 0, while the single columns for 9 and 8 take the first
// letter of ZP and the last digit of 21, giving Z1.
TEST(QsoRecord, LineInTheMask) {
  struct Case {
    std::string what;
    std::string mask;
    std::string line;
  } cases[] = {
      {"the logger's usual mask", "111222 333333333 44444 555 666666666666 77 888 99",
       " 80SSB 19-Dec-26 17:02   7 UR5ZZ        KV  21 ZP"},
      {"the mask of the forms", std::string(kFormsMask),
       " 80SSB 19-Dec-26 17:02    7 UR5ZZ        KV   21 ZP"},
      // Two mode columns: phone is PH; narrow fields keep the first
      // characters of a text and the last of a number.
      {"narrow columns", "11122 333333333 44444 5 6666 7 88 9",
       " 80PH 19-Dec-26 17:02 7 UR5Z K 21 Z"},
      {"scattered columns, and a line that ends before its blanks", "6x6x6x6x6x6 1 1 1 xx 98",
       "U R 5 Z Z     8 0    Z1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lineInMask(sample(), ShortText(c.mask)).str(), c.line) << c.what;
  QsoRecord cw = sample();
  cw.mode = "CW";
  // With both received fields empty the line stops after KV: the blanks of the unused columns are
  // not written.
  cw.receivedNumber = cw.receivedCode = ShortText();
  EXPECT_EQ(lineInMask(cw, ShortText("111222 333333333 44444 555 666666666666 77 888 99")).str(),
            " 80CW  19-Dec-26 17:02   7 UR5ZZ        KV");
  EXPECT_TRUE(hasEveryField(ShortText(std::string(kFormsMask))));
  // This mask has no 9, so the received code would have no column.
  EXPECT_FALSE(hasEveryField(ShortText("11122233344445555666677778888")));
}

// What each field of an export becomes in the logger's usual mask (3 columns
// for each number) and in the forms' mask (4), and whether a field was cut.
TEST(QsoRecord, WhatAnExportsFieldsBecome) {
  const std::string usual = "111222 333333333 44444 555 666666666666 77 888 99";
  const std::string forms(kFormsMask);
  struct Case {
    std::string what;
    std::string mask;
    void (*change)(QsoRecord&);
    std::string line;
    // True when characters are lost for want of columns: 1234 in three columns leaves 234. A mode
    // written under another name, or a received code left out because its number is missing, does
    // not count as a cut.
    bool cut;
  } cases[] = {
      {"a serial of 4 digits in 3 columns", usual, [](QsoRecord& q) { q.sentNumber = "1234"; },
       " 80SSB 19-Dec-26 17:02 234 UR5ZZ        KV  21 ZP", true},
      {"a serial of 4 digits in the forms' 4", forms, [](QsoRecord& q) { q.sentNumber = "1234"; },
       " 80SSB 19-Dec-26 17:02 1234 UR5ZZ        KV   21 ZP", false},
      {"a serial of 5 digits in the forms' 4", forms,
       [](QsoRecord& q) { q.receivedNumber = "12345"; },
       " 80SSB 19-Dec-26 17:02    7 UR5ZZ        KV 2345 ZP", true},
      {"a code longer than its columns", usual, [](QsoRecord& q) { q.sentCode = "KVX"; },
       " 80SSB 19-Dec-26 17:02   7 UR5ZZ        KV  21 ZP", true},
      {"RTTY", usual, [](QsoRecord& q) { q.mode = "RTTY"; },
       " 80RY  19-Dec-26 17:02   7 UR5ZZ        KV  21 ZP", false},
      {"RY", usual, [](QsoRecord& q) { q.mode = "RY"; },
       " 80RY  19-Dec-26 17:02   7 UR5ZZ        KV  21 ZP", false},
      {"PSK31 is a digital mode", usual, [](QsoRecord& q) { q.mode = "PSK31"; },
       " 80DG  19-Dec-26 17:02   7 UR5ZZ        KV  21 ZP", false},
      {"FT8", usual, [](QsoRecord& q) { q.mode = "FT8"; },
       " 80DG  19-Dec-26 17:02   7 UR5ZZ        KV  21 ZP", false},
      {"MFSK", usual, [](QsoRecord& q) { q.mode = "MFSK"; },
       " 80DG  19-Dec-26 17:02   7 UR5ZZ        KV  21 ZP", false},
      {"FM is phone", usual, [](QsoRecord& q) { q.mode = "FM"; },
       " 80SSB 19-Dec-26 17:02   7 UR5ZZ        KV  21 ZP", false},
      {"no mode", usual, [](QsoRecord& q) { q.mode = ShortText(); },
       " 80    19-Dec-26 17:02   7 UR5ZZ        KV  21 ZP", false},
      {"a received number without a code is kept", usual,
       [](QsoRecord& q) { q.receivedCode = ShortText(); },
       " 80SSB 19-Dec-26 17:02   7 UR5ZZ        KV  21", false},
      {"a received code without a number is left out", usual,
       [](QsoRecord& q) { q.receivedNumber = ShortText(); },
       " 80SSB 19-Dec-26 17:02   7 UR5ZZ        KV", false},
      // The callsign fills its columns, so that a summary row keeps its place.
      {"no sent code and no received exchange", usual,
       [](QsoRecord& q) { q.sentCode = q.receivedNumber = q.receivedCode = ShortText(); },
       " 80SSB 19-Dec-26 17:02   7 UR5ZZ       ", false},
  };
  for (const Case& c : cases) {
    QsoRecord q = sample();
    c.change(q);
    // Set anew for each case, so a cut in one cannot carry over to the next.
    bool cut = false;
    EXPECT_EQ(lineInMask(q, columnsOf(ShortText(c.mask)), cut).str(), c.line) << c.what;
    EXPECT_EQ(cut, c.cut) << c.what;
  }
}

// The first line outranks the name: START-OF-LOG: makes a log Cabrillo even when it is called
// night.adi. Letter case and leading blanks don't matter, but the colon does. For ADIF the name
// must end in .adi or .adif, so night.adi.log is Dos, the answer when nothing else fits.
TEST(LogForm, ToldByTheFirstLineAndTheName) {
  struct Case {
    const char* line;
    const char* name;
    LogForm form;
  } cases[] = {
      {"START-OF-LOG: 3.0", "night.log", LogForm::Cabrillo},
      {" \tstart-of-log: 2.0", "night.adi", LogForm::Cabrillo},
      {"<ADIF_VER:5>3.1.0", "night.log", LogForm::Adif},
      {"Exported by a logger", "NIGHT.ADIF", LogForm::Adif},
      {"Exported by a logger", "night.Adi", LogForm::Adif},
      {"160SSB 19-Dec-26 17:02", "night.adi.log", LogForm::Dos},
      {"START-OF-LOG 3.0", "night.log", LogForm::Dos},
      {"", "QY2BB.LOG", LogForm::Dos},
  };
  for (const Case& c : cases)
    EXPECT_EQ(formOfLog(c.line, c.name), c.form) << c.line << " " << c.name;
  // An export saved under another name: its header ends within the bytes searched.
  const std::string header = "Exported by a logger\r\n<ADIF_VER:5>3.1.0\r\n";
  EXPECT_EQ(formOfLog("Exported by a logger", "NIGHT.LOG", header + "<eoh>\r\n"), LogForm::Adif);
  // The search for the header's end is bounded. After 65530 blanks the five-character tag ends at
  // byte 65535 and is found; after 65532 it ends at byte 65537 and the log is taken as Dos.
  EXPECT_EQ(formOfLog("Exported", "NIGHT.LOG", std::string(65530, ' ') + "<EOH>"), LogForm::Adif);
  EXPECT_EQ(formOfLog("Exported", "NIGHT.LOG", std::string(65532, ' ') + "<EOH>"), LogForm::Dos);
  // An unclosed tag is no header end, and the ADIF_VER on the second line does not make up for it.
  EXPECT_EQ(formOfLog("Exported", "NIGHT.LOG", header + "<EOH"), LogForm::Dos);
}

}  // namespace
}  // namespace qv
