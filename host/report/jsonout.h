// JSON texts for the reports: nlohmann's writer with ordered keys, one value
// at a time so long lists stream.
#ifndef JX_HOST_REPORT_JSONOUT_H
#define JX_HOST_REPORT_JSONOUT_H

#include <nlohmann/json.hpp>
#include <string>

namespace report {

using TJsonValue = nlohmann::ordered_json;

// Compact JSON text; texts that are not UTF-8 cannot reach here (records
// are converted), but a stray byte would be replaced rather than fail.
inline std::string JsonText(const TJsonValue& v) {
  return v.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace report

#endif  // JX_HOST_REPORT_JSONOUT_H
