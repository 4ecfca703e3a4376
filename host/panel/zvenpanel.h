// What the host knows of this module's panel beyond the plugin interface:
// which custom column holds the amount and how it is written, what marks a
// document with a parse error or with tag errors, and where the rendered page
// lists the tags' errors. Every command that judges documents (check, the
// totals under a listing) asks here, so a change of the module's panel is
// met in one place.
#ifndef JX_HOST_PANEL_ZVENPANEL_H
#define JX_HOST_PANEL_ZVENPANEL_H

#include <string>
#include <vector>

#include "host/panel/model.h"

namespace host {
namespace zvenpanel {

// Custom column 0: the amount, "-123.45" with blanks around it.
constexpr size_t kAmountColumn = 0;
// Custom column 4: the number of tags, then "/" and the number of errors.
constexpr size_t kCountsColumn = 4;
// Custom column 5: "!" marks a line that failed to parse.
constexpr size_t kMarkColumn = 5;
// The message that heads the page's section of tag errors.
constexpr size_t kTagErrorsMessage = 20;

bool HasParseError(const TPanelItem& item);
bool HasTagErrors(const TPanelItem& item);

// The amount text read exactly in hundredths; false for anything else
// ("****" when it did not fit its column, an empty text).
bool ReadAmount(const std::string& text, long long& hundredths);

// Counts one item into the totals.
void Count(const TPanelItem& item, TTotals& totals);

// "-1234.50" from hundredths.
std::string AmountText(long long hundredths);

// The lines of the page's tag-error section (ANSI), without its title line.
std::vector<std::string> TagErrorSection(const std::string& page);

// Why the module refused a file, in the operator's terms: the file (full
// Windows path, OEM) and the head the host offered.
std::string RefusalOf(const std::string& path, const std::string& head);

}  // namespace zvenpanel
}  // namespace host

#endif  // JX_HOST_PANEL_ZVENPANEL_H
