// JSON texts for the reports: nlohmann's writer with ordered keys, one value
// at a time so long lists stream.
#ifndef JX_HOST_REPORT_JSONOUT_H
#define JX_HOST_REPORT_JSONOUT_H

#include <nlohmann/json.hpp>
#include <string>

#include "host/report/docfile.h"

namespace host::report {

using TJsonValue = nlohmann::ordered_json;

// Compact JSON text; texts that are not UTF-8 cannot reach here (records
// are converted), but a stray byte would be replaced rather than fail.
inline std::string JsonText(const TJsonValue& v) {
  return v.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// A document's amount: its decimal text, or null when it is not readable.
inline TJsonValue AmountJson(const TDocRecord& r) {
  return r.AmountUnreadable ? TJsonValue(nullptr) : TJsonValue(MoneyText(r.Amount));
}

}  // namespace host::report

#endif  // JX_HOST_REPORT_JSONOUT_H
