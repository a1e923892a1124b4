#include "decode/dispatch.h"

namespace qv {

void dispatchLine(const ShortText& line, PassMode mode, LineFile& cabrilloFile) {
  (void)line;
  (void)mode;
  (void)cabrilloFile;
}

}  // namespace qv
