#include "host/panel/figures.h"

#include "host/term/files.h"
#include "host/term/streams.h"

namespace host {

TDocFigures TDocFigures::None(const std::string& why, int code) {
  TDocFigures f;
  f.Failure = why;
  f.FailureCode = code;
  return f;
}

TDocFigures ReadFigures(const std::string& path, const std::string& moduleDir, const std::vector<std::string>& messages,
                        const report::TDocFilter& filter, const std::string& shown) {
  try {
    report::TDocSource src(path, JoinPath(moduleDir, "zven3.ini"), messages, shown);
    TDocFigures f;
    f.Stamp = src.FileStamp();
    f.Pass.resize(src.Count());
    f.Errors.resize(src.Count());
    report::TDocRecord doc;
    for (size_t i = 0; i < src.Count(); ++i) {
      src.Summarize(i, doc);
      f.Errors[i] = doc.HasErrors();
      f.Pass[i] = filter.Match(doc);
      if (f.Pass[i]) f.Tally.Add(doc);
    }
    f.Read = true;
    return f;
  } catch (const EHost& e) {
    return TDocFigures::None(e.what(), e.Code);
  }
}

}  // namespace host
