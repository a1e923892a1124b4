#include "forms/qso_record.h"

#include <gtest/gtest.h>

#include <string>

#include "forms/log_form.h"

namespace qv {
namespace {

QsoRecord sample() {
  QsoRecord q;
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
  cw.receivedNumber = cw.receivedCode = ShortText();
  EXPECT_EQ(lineInMask(cw, ShortText("111222 333333333 44444 555 666666666666 77 888 99")).str(),
            " 80CW  19-Dec-26 17:02   7 UR5ZZ        KV");
  EXPECT_TRUE(hasEveryField(ShortText(std::string(kFormsMask))));
  EXPECT_FALSE(hasEveryField(ShortText("11122233344445555666677778888")));
}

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
}

}  // namespace
}  // namespace qv
