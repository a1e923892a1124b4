// The fields of a line of the check's CSV files that holds no quotes, for
// the tests and the fuzz target that read them back.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace qvtest {

inline std::vector<std::string> csvFields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream s(line);
  for (std::string f; std::getline(s, f, ',');)
    fields.push_back(f);
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

}  // namespace qvtest
