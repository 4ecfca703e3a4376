// Prints the compiled-in settings table for the checks of the shipped files
// (dist/check-dist.sh): the number of message lines a language file holds,
// then one line per entry: kind, caption message id, label width, edit width
// and name ("-" for none), separated by tabs. Built from the table's header
// alone, so it needs nothing of the module.
#include <cstdio>

#include "config/cfgtable.h"

int main() {
  std::printf("messages\t%d\n", static_cast<int>(MsgIdCount));
  for (const TxxOptionRow& r : CfgTable)
    std::printf("%d\t%d\t%d\t%d\t%s\n", static_cast<int>(r.Kind), static_cast<int>(r.CaptionMsg),
                static_cast<int>(r.LabelWidth), static_cast<int>(r.EditWidth), *r.Name ? r.Name : "-");
  return 0;
}
