#include "reports/report_names.h"

namespace qv {

PathName reportFileName(const ShortText& myCall, std::string_view ending) {
  std::string_view call = myCall.view();
  while (!call.empty() && call.back() == ' ')
    call.remove_suffix(1);
  char part[kMaxText];
  std::size_t n = 0;
  for (char c : call) {
    // A "/" would name a directory, and control bytes have no place in a name.
    part[n++] = c == '/' || static_cast<unsigned char>(c) < 32 ? '_' : c;
  }
  PathName name(std::string_view(part, n));
  name.append(ending);
  return name;
}

}  // namespace qv
