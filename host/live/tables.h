// What the interactive panel asks the operator for beyond a key: the filter's
// conditions (Shift+F7), a selection by condition (Gray+, Gray-), the value
// counts of a field (Alt+Shift+F7) and the file the chosen documents are
// exported to as CSV (Alt+Shift+F5). Each works on the host's figures of the
// panel (m.Figures, which must be read), never on the texts its columns show.
#ifndef JX_HOST_LIVE_TABLES_H
#define JX_HOST_LIVE_TABLES_H

#include <string>
#include <utility>
#include <vector>

#include "host/live/model.h"
#include "host/report/checkreport.h"

namespace host {

// The filter's prompt, holding the filter as it is; a text that cannot be
// read is shown again with the place and the reason, and Esc keeps the panel
// as it was. An empty text clears the filter.
void AskFilter(TLiveModel& m);
// Gray+ (add) and Gray- (remove): the condition's prompt, then the shown
// items that meet it selected or deselected.
void AskSelect(TLiveModel& m, bool add);

// The documents the panel shows, counted by their value of a field as check
// --group-by counts them.
report::TGroupTallies CountShown(const TLiveModel& m, report::TGroupField field);
// The condition that keeps to one value of a field ("payer=40702", quoted as
// the filter's language wants it).
std::string ValueCondition(report::TGroupField field, const std::string& value);
// A field chosen from a menu, then its counts; Enter on a value adds it to
// the filter.
void ShowCounts(TLiveModel& m);

// The documents an export takes, as indexes in file order: the selected
// ones, else those a filter shows, else the one under the cursor.
std::vector<size_t> ExportedDocuments(const TLiveModel& m);
// Asks for the file's name and writes the documents there, as export --csv
// writes them; a box says what was written, or why nothing was. file is the
// documents file (Windows path, OEM), which is never written over.
void AskExport(TLiveModel& m, const std::string& file);

}  // namespace host

#endif  // JX_HOST_LIVE_TABLES_H
