// The ADIF reader with arbitrary bytes: the same QSOs whatever pieces the
// bytes come in, every QSO on one of the six bands with a callsign, and its
// line in the mask of the forms no longer than the mask and decoded back to
// its band and callsign.
#include <memory>
#include <string>
#include <vector>

#include "decode/fields.h"
#include "forms/adif.h"
#include "forms/qso_record.h"
#include "fuzz_support.h"

using namespace qv;

namespace {

std::vector<ShortText> linesOf(std::string_view bytes, std::size_t piece) {
  const auto reader = std::make_unique<AdifReader>();
  std::vector<ShortText> lines;
  const ShortText mask(kFormsMask);
  const auto onQso = [&](const QsoRecord& q) {
    QV_FUZZ_CHECK(q.band >= 1 && q.band <= 6);
    QV_FUZZ_CHECK(!q.callsign.empty());
    lines.push_back(lineInMask(q, mask));
  };
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    readAdif(*reader, bytes.substr(at, piece), onQso);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<ShortText> whole = linesOf(bytes, bytes.size() + 1);
  const std::vector<ShortText> pieces = linesOf(bytes, 1 + size % 7);
  QV_FUZZ_CHECK(whole.size() == pieces.size());
  const MaskColumns plan = columnsOf(ShortText(kFormsMask));
  for (std::size_t i = 0; i < whole.size(); ++i) {
    QV_FUZZ_CHECK(whole[i] == pieces[i]);
    QV_FUZZ_CHECK(whole[i].size() <= static_cast<int>(kFormsMask.size()));
    const QsoFields q = decodeQso(whole[i], plan);
    QV_FUZZ_CHECK(q.band >= 1 && q.band <= 6);
    QV_FUZZ_CHECK(!q.callsign.empty());
  }
  return 0;
}
