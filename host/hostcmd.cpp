/*
 * Carries out the host's commands on a plugin module and turns what the module shows into terminal
 * text or JSON. For list and view, OpenPanel opens a TPanel on a file or a command line, and
 * TPanel::Read copies the module's answers into a TPanelCopy. The table, the JSON and the totals
 * are built from that copy alone, so they stay valid once the module has its array back and the
 * panel is closed. view also keeps the panel open until GetPage has fetched its page through
 * GetFiles. info and config question the module without a panel, while check, export and diff hand
 * their options on to RunCheck, RunExport and RunDiff. Failures leave as EHost with an exit code,
 * refusals mostly as a returned ExitRefused.
 */
#include "host/hostcmd.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "host/hostbase.h"
#include "host/hostfs.h"
#include "host/hostjson.h"
#include "host/hostsvc.h"

namespace host {

namespace {

// The host reads this much of a file before it offers it to the plugins.
constexpr size_t kFileHeadBytes = 128 * 1024;
// The panel the listing is drawn in: 80 columns with its two frame lines.
constexpr int kPanelWidth = 80;
// View mode a panel starts in when the plugin does not choose one (medium).
constexpr int kHostViewMode = 2;

std::string Num(long long v) { return std::to_string(v); }

// A null text from the module becomes an empty one, so a caller that must tell the two apart has
// to test the pointer itself, as CopyItem does for the owner.
std::string Str(const char* s) { return s ? std::string(s) : std::string(); }

// ------------------------------------------------------ the host's own copy

struct TItemCopy {
  // After CopyItem its text, column and block pointers lead into the members below. Copying or
  // moving a TItemCopy would leave them pointing into the old object, which is why items are held
  // by unique_ptr.
  PluginPanelItem Item{};
  std::string Description;
  std::string Owner;
  std::vector<std::string> Columns;
  // The array behind Item.CustomColumnData, one pointer for each string in Columns; neither vector
  // may change once it is filled.
  std::vector<char*> ColumnPtrs;
  std::vector<unsigned char> UserBlock;  // the block of a PPIF_USERDATA item

  // Stops at the terminator or at MAX_PATH, whichever comes first.
  std::string Name() const { return std::string(Item.FindData.cFileName, strnlen(Item.FindData.cFileName, MAX_PATH)); }
  // A column the module did not supply reads as empty, so callers may ask for fixed numbers such
  // as 4 or 5 without checking the count.
  std::string Column(size_t k) const { return k < Columns.size() ? Columns[k] : std::string(); }
};

struct TModeCopy {
  // False means that the host's own view mode applies and the other fields hold nothing.
  bool Present = false;
  std::string ColumnTypes, ColumnWidths, StatusColumnTypes, StatusColumnWidths;
  bool HasTitles = false;
  std::vector<std::pair<bool, std::string>> Titles;  // null entries: the host's title
  int FullScreen = 0;
};

// Everything Read learned from one open panel. It holds no pointer into the module's memory for
// its texts, so it may outlive the panel.
struct TPanelCopy {
  DWORD Flags = 0;
  std::string HostFile, CurDir, Format, PanelTitle;
  int StartPanelMode = 0, StartSortMode = 0, StartSortOrder = 0;
  TModeCopy Mode;
  // The answer of GetFindData; with 0 there are no items, and the commands treat that as a
  // refusal.
  int FindResult = 0;
  std::vector<std::unique_ptr<TItemCopy>> Items;
};

// Splits at commas and trims blanks and tabs, keeping empty parts so that positions in parallel
// lists still match: "N, S,,D" gives "N", "S", "" and "D". The result has at least one entry,
// since an empty text gives one empty part.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> r;
  size_t i = 0;
  for (;;) {
    size_t j = text.find(',', i);
    std::string part = text.substr(i, j == std::string::npos ? std::string::npos : j - i);
    size_t b = part.find_first_not_of(" \t");
    size_t e = part.find_last_not_of(" \t");
    r.push_back(b == std::string::npos ? std::string() : part.substr(b, e - b + 1));
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return r;
}

// The host copies every item with its texts before FreeFindData returns the
// module's array; what the module got wrong is reported, never followed.
std::unique_ptr<TItemCopy> CopyItem(const PluginPanelItem& src, int index) {
  auto c = std::make_unique<TItemCopy>();
  c->Item = src;
  // The names sit in fixed arrays that the module may have filled to the last byte, so a
  // terminator is forced into the copy.
  c->Item.FindData.cFileName[MAX_PATH - 1] = '\0';
  c->Item.FindData.cAlternateFileName[sizeof c->Item.FindData.cAlternateFileName - 1] = '\0';
  c->Description = Str(src.Description);
  c->Owner = Str(src.Owner);
  // The count is corrected to 0 when it is negative or has no array behind it, so the loop below
  // never reads through a null array.
  int n = src.CustomColumnNumber;
  if (n < 0) {
    Note("item " + Num(index) + ": CustomColumnNumber " + Num(n));
    n = 0;
  }
  if (n > 0 && src.CustomColumnData == nullptr) {
    Note("item " + Num(index) + ": " + Num(n) + " custom columns but no CustomColumnData");
    n = 0;
  }
  for (int k = 0; k < n; ++k) c->Columns.push_back(Str(src.CustomColumnData[k]));
  // The pointers are taken only after the last push_back: a growing vector moves its strings, and
  // short strings keep their characters inside the object.
  for (auto& s : c->Columns) c->ColumnPtrs.push_back(&s[0]);
  // Never null, even where the module gave null; the owner on the next line keeps its null.
  c->Item.Description = &c->Description[0];
  c->Item.Owner = src.Owner ? &c->Owner[0] : nullptr;
  c->Item.CustomColumnNumber = n;
  c->Item.CustomColumnData = n > 0 ? c->ColumnPtrs.data() : nullptr;
  // With PPIF_USERDATA the value is the address of a block whose first DWORD holds its size, that
  // field included. Without the flag it is a plain number and stays as copied.
  if ((src.Flags & PPIF_USERDATA) && src.UserData != 0) {
    const unsigned char* block = reinterpret_cast<const unsigned char*>(src.UserData);
    DWORD size = 0;
    std::memcpy(&size, block, sizeof size);
    // Sizes below the field's own 4 bytes or above 16777216 are reported, and then just the size
    // field is copied, which bounds how much is read from the module's memory.
    if (size < sizeof size || size > (1u << 24)) {
      Note("item " + Num(index) + ": a user data block of " + Num(size) + " bytes");
      size = sizeof size;
    }
    c->UserBlock.assign(block, block + size);
    // The item now leads to the host's copy, so it can still be handed to GetFiles after
    // FreeFindData has released the module's block.
    c->Item.UserData = reinterpret_cast<DWORD_PTR>(c->UserBlock.data());
  }
  return c;
}

// Owns one panel handle of the module and closes it at the latest in the destructor, also when an
// exception passes through. Copying is forbidden because two owners would close the same handle
// twice. The THostModule must outlive it.
class TPanel {
 public:
  explicit TPanel(THostModule& m) : M(m) {}
  ~TPanel() { Close(); }
  TPanel(const TPanel&) = delete;
  TPanel& operator=(const TPanel&) = delete;

  void OpenFile(const std::string& path);
  void OpenCommandLine(const std::string& text);
  TPanelCopy Read();
  void Close();
  HANDLE Handle() const { return H; }

 private:
  THostModule& M;
  // Set only after an answer has passed the error tests, so -1 or -2 is never given to
  // ClosePlugin.
  HANDLE H = nullptr;
};

// Rejects folders and missing files before the module is asked, so that these end as ExitNotFound
// and not as a refusal by the module.
void TPanel::OpenFile(const std::string& path) {
  M.Need(reinterpret_cast<const void*>(M.Exports().OpenFilePlugin), "OpenFilePlugin");
  if (IsDir(path)) throw EHost(ExitNotFound, ToUtf8(path, CP_OEMCP) + " is a folder");
  if (!IsFile(path)) throw EHost(ExitNotFound, ToUtf8(path, CP_OEMCP) + ": no such file");
  std::string head = ReadFileBytes(path, kFileHeadBytes);
  // Both are valid only during the call, as the host's are.
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  // A writable copy of the file's head. The zero added after it is not counted in the size passed
  // on, and it keeps the pointer usable for an empty file.
  std::vector<unsigned char> data(head.begin(), head.end());
  data.push_back(0);
  HANDLE h = M.Exports().OpenFilePlugin(name.data(), data.data(), static_cast<int>(head.size()));
  // The handle doubles as a status, so it is compared as a signed number: -1 is not opened, -2 is
  // stopped, 0 is a failure, and other values are a real panel.
  INT_PTR v = reinterpret_cast<INT_PTR>(h);
  if (v == -1) throw EHost(ExitRefused, "the module does not open " + ToUtf8(path, CP_OEMCP) + " (OpenFilePlugin answered -1)");
  if (v == -2)
    throw EHost(ExitRefused, "the module stopped opening " + ToUtf8(path, CP_OEMCP) + " (OpenFilePlugin answered -2)");
  if (v == 0) throw EHost(ExitHostFailure, "OpenFilePlugin answered 0, for which the host unloads a module");
  H = h;
}

void TPanel::OpenCommandLine(const std::string& text) {
  M.Need(reinterpret_cast<const void*>(M.Exports().OpenPlugin), "OpenPlugin");
  // The module gets the address of a writable, terminated copy that lives only until this method
  // returns.
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  HANDLE h = M.Exports().OpenPlugin(OPEN_COMMANDLINE, reinterpret_cast<INT_PTR>(buf.data()));
  INT_PTR v = reinterpret_cast<INT_PTR>(h);
  if (v == -1) throw EHost(ExitRefused, "the module does not open the command line (OpenPlugin answered -1)");
  if (v == 0) throw EHost(ExitHostFailure, "OpenPlugin answered 0, for which the host unloads a module");
  H = h;
}

// Clearing the handle makes a second call harmless, which the commands rely on: they close early
// and the destructor closes again.
void TPanel::Close() {
  if (H && M.Exports().ClosePlugin) M.Exports().ClosePlugin(H);
  H = nullptr;
}

// Asks for the panel's description first and then for its items, copying both. The panel must have
// been opened before, as the handle is passed on unchecked.
TPanelCopy TPanel::Read() {
  TPanelCopy p;
  const TExports& x = M.Exports();
  if (x.GetOpenPluginInfo) {
    OpenPluginInfo info;
    // Fields the module leaves alone then read as 0 or null, which the code below takes as "not
    // given".
    std::memset(&info, 0, sizeof info);
    x.GetOpenPluginInfo(H, &info);
    p.Flags = info.Flags;
    p.HostFile = Str(info.HostFile);
    p.CurDir = Str(info.CurDir);
    p.Format = Str(info.Format);
    p.PanelTitle = Str(info.PanelTitle);
    p.StartPanelMode = info.StartPanelMode;
    p.StartSortMode = info.StartSortMode;
    p.StartSortOrder = info.StartSortOrder;
    // StartPanelMode holds a digit character, not a number: '7' (55) selects mode 7, 0 leaves the
    // host's default of 2, and other values are noted and also end at the default.
    int mode = kHostViewMode;
    if (info.StartPanelMode != 0) {
      if (info.StartPanelMode >= '0' && info.StartPanelMode <= '9')
        mode = info.StartPanelMode - '0';
      else
        Note("StartPanelMode " + Num(info.StartPanelMode) + " names no view mode");
    }
    if (info.PanelModesNumber < 0 || (info.PanelModesNumber > 0 && info.PanelModesArray == nullptr)) {
      Note(Num(info.PanelModesNumber) + " panel modes at " + (info.PanelModesArray ? "an address" : "null"));
    } else if (mode < info.PanelModesNumber) {
      const PanelMode& pm = info.PanelModesArray[mode];
      // A mode replaces the host's only with both its column texts.
      if (pm.ColumnTypes && pm.ColumnWidths) {
        TModeCopy& c = p.Mode;
        c.Present = true;
        c.ColumnTypes = pm.ColumnTypes;
        c.ColumnWidths = pm.ColumnWidths;
        c.StatusColumnTypes = Str(pm.StatusColumnTypes);
        c.StatusColumnWidths = Str(pm.StatusColumnWidths);
        c.FullScreen = pm.FullScreen;
        if (pm.ColumnTitles) {
          c.HasTitles = true;
          // The titles array carries no length, so it is read only as far as there are column
          // types, at most 20. For the types "N,S,C0" that is three titles.
          size_t n = std::min<size_t>(SplitList(c.ColumnTypes).size(), 20);
          for (size_t k = 0; k < n; ++k)
            c.Titles.emplace_back(pm.ColumnTitles[k] != nullptr, Str(pm.ColumnTitles[k]));
        }
      }
    }
  }
  M.Need(reinterpret_cast<const void*>(x.GetFindData), "GetFindData");
  PluginPanelItem* items = nullptr;
  int count = 0;
  p.FindResult = x.GetFindData(H, &items, &count, 0);
  // On a refusal the method leaves before looking at items and count, and FreeFindData is not
  // called.
  if (p.FindResult == 0) return p;
  // Trouble is only remembered here and thrown after FreeFindData, so that an exception does not
  // skip giving the array back.
  std::string trouble;
  if (count < 0)
    trouble = "GetFindData gave " + Num(count) + " items";
  else if (count > 0 && items == nullptr)
    trouble = "GetFindData gave " + Num(count) + " items but no array";
  else
    for (int i = 0; i < count; ++i) p.Items.push_back(CopyItem(items[i], i));
  if (x.FreeFindData) x.FreeFindData(H, items, count);
  if (!trouble.empty()) throw EHost(ExitHostFailure, trouble);
  return p;
}

// ------------------------------------------------------------- what is shown

UINT ColumnPage(size_t k) { return k >= 1 && k <= 3 ? CpAnsi : CpOem; }

// Local time as day, month, two-digit year and hours and minutes, as in "07.03.24 09:05". An unset
// time, recognised by a zero high half, and a failed conversion both give an empty text.
std::string FileTimeText(FILETIME ft, bool date, bool time) {
  if (ft.dwHighDateTime == 0) return std::string();
  FILETIME local;
  SYSTEMTIME st;
  if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToSystemTime(&local, &st)) return std::string();
  char buf[32];
  std::string r;
  if (date) {
    std::snprintf(buf, sizeof buf, "%02u.%02u.%02u", st.wDay, st.wMonth, st.wYear % 100);
    r += buf;
  }
  if (time) {
    std::snprintf(buf, sizeof buf, "%02u:%02u", st.wHour, st.wMinute);
    r += (r.empty() ? "" : " ") + std::string(buf);
  }
  return r;
}

// Joins the two 32-bit halves: a high part of 1 and a low part of 5 make 4294967301.
unsigned long long FileSize(const PluginPanelItem& it) {
  return (static_cast<unsigned long long>(it.FindData.nFileSizeHigh) << 32) | it.FindData.nFileSizeLow;
}

// The raw FILETIME as one number, in steps of 100 nanoseconds and not turned into local time,
// unlike FileTimeText.
unsigned long long TimeValue(FILETIME ft) {
  return (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

std::string Upper(std::string s) {
  // The cast to unsigned char matters: std::toupper is undefined for the negative values that
  // characters above 127 have where char is signed.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The first letter decides, except for D, where the two-letter forms are tried before the plain
// date. Types not listed, custom columns such as "C0" among them, get an empty title.
std::string HostTitle(const std::string& type) {
  std::string t = Upper(type);
  if (t.empty()) return std::string();
  switch (t[0]) {
    case 'N': return "Name";
    case 'S': return "Size";
    case 'P': return "Packed";
    case 'T': return "Time";
    case 'Z': return "Description";
    case 'O': return "Owner";
    case 'A': return "Attr";
    case 'L': return "Links";
    case 'D':
      if (t.compare(0, 2, "DM") == 0) return "Modified";
      if (t.compare(0, 2, "DC") == 0) return "Created";
      if (t.compare(0, 2, "DA") == 0) return "Accessed";
      return "Date";
  }
  return std::string();
}

// The text of one cell and its code page.
std::pair<std::string, UINT> Cell(const TItemCopy& c, const std::string& type) {
  // The code page travels with the text because names and custom columns 1 to 3 are in 1251 while
  // the rest are in 866. The two-letter D types must be tested before the single D, which would
  // otherwise catch them.
  std::string t = Upper(type);
  const FAR_FIND_DATA& fd = c.Item.FindData;
  if (t.empty()) return {std::string(), CpOem};
  if (t[0] == 'N') return {c.Name(), CpAnsi};
  if (t[0] == 'S') return {Num(static_cast<long long>(FileSize(c.Item))), CpOem};
  if (t[0] == 'Z') return {c.Description, CpOem};
  if (t[0] == 'O') return {c.Owner, CpOem};
  if (t[0] == 'T') return {FileTimeText(fd.ftLastWriteTime, false, true), CpOem};
  if (t.compare(0, 2, "DM") == 0) return {FileTimeText(fd.ftLastWriteTime, true, true), CpOem};
  if (t.compare(0, 2, "DC") == 0) return {FileTimeText(fd.ftCreationTime, true, true), CpOem};
  if (t.compare(0, 2, "DA") == 0) return {FileTimeText(fd.ftLastAccessTime, true, true), CpOem};
  if (t[0] == 'D') return {FileTimeText(fd.ftLastWriteTime, true, false), CpOem};
  // Only the one digit after C is read: "C3" shows custom column 3. Types matched by none of these
  // tests, such as P, A or LN, leave the cell empty.
  if (t[0] == 'C' && t.size() >= 2 && t[1] >= '0' && t[1] <= '9') {
    size_t k = static_cast<size_t>(t[1] - '0');
    return {c.Column(k), ColumnPage(k)};
  }
  return {std::string(), CpOem};
}

bool RightAligned(const std::string& type) {
  std::string t = Upper(type);
  return !t.empty() && (t[0] == 'S' || t[0] == 'P');
}

// Fits 8-bit text into w cells; a cut name ends with the host's "}" mark.
std::string Fit(const std::string& text, int w, bool right, bool markCut) {
  // One byte counts as one cell, so text must be fitted while still in its 8-bit page, before
  // ToUtf8. With width 8, "invoice.xml" becomes "invoice}" when cuts are marked.
  size_t width = static_cast<size_t>(std::max(w, 0));
  if (text.size() > width) {
    std::string cut = text.substr(0, width);
    if (markCut && width > 0) cut.back() = '}';
    return cut;
  }
  std::string pad(width - text.size(), ' ');
  return right ? pad + text : text + pad;
}

// Gives each column a width of at least 1. For "N,S,D,T" with "0,10,0,0" the inside is 80 - 2 - 3
// = 75; the fixed 10 leaves 65 for three open columns, giving 21, 10, 21 and 23.
std::vector<int> ColumnWidths(const std::vector<std::string>& types, const std::string& widthsText) {
  std::vector<std::string> ws = SplitList(widthsText);
  std::vector<int> w(types.size(), 0);
  for (size_t k = 0; k < types.size() && k < ws.size(); ++k) {
    try {
      // A width that is missing, negative or not a number counts as 0, which makes its column
      // share the free space.
      w[k] = std::max(0, std::stoi(ws[k]));
    } catch (...) {
      w[k] = 0;
    }
  }
  // Columns of width 0 share what the others leave of the panel's inside.
  int inside = kPanelWidth - 2 - static_cast<int>(types.size() - 1);
  int fixed = 0, zeros = 0;
  for (int x : w) {
    fixed += x;
    if (x == 0) ++zeros;
  }
  // Stays at 0 when the fixed columns already fill the panel; the open ones then get one cell each
  // and the table grows wider than the panel.
  int rest = std::max(0, inside - fixed);
  int seen = 0;
  for (auto& x : w) {
    if (x != 0) continue;
    ++seen;
    // The last open column also takes the remainder of the division. zeros cannot be 0 here, since
    // this column was itself counted.
    x = rest / zeros + (seen == zeros ? rest % zeros : 0);
    if (x < 1) x = 1;
  }
  return w;
}

// Two comma lists in the form a module's PanelMode uses, so PanelText handles both sources alike.
struct THostMode {
  const char* Types;
  const char* Widths;
};
// The host's own view modes 0 to 9.
const THostMode kHostModes[10] = {
    {"N,S,D,T", "0,10,0,0"}, {"N,N,N", "0,0,0"},         {"N,N", "0,0"},          {"N,S,D,T", "0,10,0,0"},
    {"N,S", "0,10"},         {"N,S,P,D,T,A", "0,10,10,0,0,6"}, {"N,Z", "12,0"}, {"N,S,Z", "15,10,0"},
    {"N,S,O", "0,10,15"},    {"N,S,LN", "0,10,3"}};

// --------------------------------------------------------------- the totals

struct TTotals {
  // One document can count under both kinds of error, so these numbers need not add up to
  // Documents.
  long long Documents = 0, ParseErrors = 0, TagErrors = 0, Unreadable = 0;
  // The sum is kept in whole hundredths, which avoids the rounding a floating-point sum would
  // bring.
  long long Hundredths = 0;
};

// A document counts as broken if it has any description or an exclamation mark in custom column 5.
bool HasParseError(const TItemCopy& c) {
  std::string mark = c.Column(5);
  return !c.Description.empty() || mark.find('!') != std::string::npos;
}

// Custom column 4 is read as two counts around a slash, and only what follows the slash matters:
// "12/0" has no errors, "12/3" and "12/10" have some. Without a slash it counts as free of errors.
bool HasTagErrors(const TItemCopy& c) {
  std::string counts = c.Column(4);
  size_t slash = counts.find('/');
  if (slash == std::string::npos) return false;
  std::string errs = counts.substr(slash + 1);
  return errs.find_first_not_of(" 0") != std::string::npos;
}

// The amount text of custom column 0, "-123.45" with blanks around, read
// exactly in hundredths; false for anything else ("****" when it did not
// fit its column, an empty text).
bool ReadAmount(const std::string& text, long long& hundredths) {
  size_t b = text.find_first_not_of(' ');
  size_t e = text.find_last_not_of(' ');
  if (b == std::string::npos) return false;
  std::string t = text.substr(b, e - b + 1);
  bool neg = false;
  if (!t.empty() && t[0] == '-') {
    neg = true;
    t.erase(0, 1);
  }
  size_t dot = t.find('.');
  // Requires exactly two digits after the point and at least one before it. At most 15 before it
  // means 17 digits in all, which fit a long long. In "123.45" the point is at 3 and the length is
  // 6, so 6 - 3 = 3 passes.
  if (dot == std::string::npos || dot == 0 || t.size() - dot != 3 || dot > 15) return false;
  long long v = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (i == dot) continue;
    if (t[i] < '0' || t[i] > '9') return false;
    // Skipping the point yields hundredths directly: "-123.45" ends as 12345, and the sign is put
    // back afterwards.
    v = v * 10 + (t[i] - '0');
  }
  hundredths = neg ? -v : v;
  return true;
}

// Works on the items present in the copy, so after filtering in CmdList it covers only the
// documents kept. An unreadable amount adds nothing to the sum and is counted apart.
TTotals Totals(const TPanelCopy& p) {
  TTotals t;
  for (const auto& c : p.Items) {
    ++t.Documents;
    if (HasParseError(*c)) ++t.ParseErrors;
    if (HasTagErrors(*c)) ++t.TagErrors;
    long long v = 0;
    if (ReadAmount(c->Column(0), v))
      t.Hundredths += v;
    else
      ++t.Unreadable;
  }
  return t;
}

std::string AmountText(long long h) {
  // The magnitude is taken in unsigned arithmetic, because negating the smallest long long would
  // overflow. The sign is written separately, so -5 gives "-0.05", where the whole part alone
  // would lose it.
  unsigned long long a = h < 0 ? 0ULL - static_cast<unsigned long long>(h) : static_cast<unsigned long long>(h);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%llu.%02llu", h < 0 ? "-" : "", a / 100, a % 100);
  return buf;
}

std::string TotalsLine(const TTotals& t) {
  std::string r = "documents: " + Num(t.Documents) + ", with a parse error: " + Num(t.ParseErrors) +
                  ", with tag errors: " + Num(t.TagErrors) + ", sum of amounts: " + AmountText(t.Hundredths);
  if (t.Unreadable > 0) r += ", amounts not readable: " + Num(t.Unreadable);
  return r + "\n";
}


// ------------------------------------------------------------------- output

std::string PanelText(const TPanelCopy& p) {
  std::string types, widths;
  const TModeCopy& m = p.Mode;
  // The same rule as in TPanel::Read, without the note; it matters only when the module brought no
  // mode of its own.
  int mode = p.StartPanelMode >= '0' && p.StartPanelMode <= '9' ? p.StartPanelMode - '0' : kHostViewMode;
  if (m.Present) {
    types = m.ColumnTypes;
    widths = m.ColumnWidths;
  } else {
    types = kHostModes[mode].Types;
    widths = kHostModes[mode].Widths;
  }
  std::vector<std::string> cols = SplitList(types);
  // Matches the limit on titles in Read, so each remaining column can have its title looked up.
  if (cols.size() > 20) cols.resize(20);
  std::vector<int> w = ColumnWidths(cols, widths);
  std::string out;
  // Frame with the title centred on the top line.
  std::string title = p.PanelTitle;
  // Two corners and the two blanks around the title take 4 of the 80 cells. A title of 11
  // characters leaves 67 for the lines, 33 on the left and 34 on the right.
  int room = kPanelWidth - 4;
  if (static_cast<int>(title.size()) > room) title.resize(static_cast<size_t>(room));
  int left = (kPanelWidth - 2 - static_cast<int>(title.size()) - 2) / 2;
  int right = kPanelWidth - 2 - static_cast<int>(title.size()) - 2 - left;
  auto rep = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  out += "╔" + rep("═", left) + " " + ToUtf8(title, CpOem) + " " + rep("═", right) + "╗\n";
  std::string head = "║";
  for (size_t k = 0; k < cols.size(); ++k) {
    std::string t = HostTitle(cols[k]);
    UINT cp = CpOem;
    // A null entry keeps the host's title, whereas an empty text from the module replaces it.
    if (m.Present && m.HasTitles && k < m.Titles.size() && m.Titles[k].first) t = m.Titles[k].second;
    std::string cell = Fit(t, w[k], false, false);
    // Titles stand in the middle of their column.
    size_t used = std::min(t.size(), cell.size());
    // An odd remainder goes to the right: "Name" in 21 cells gets 8 blanks before it and 9 after.
    size_t lpad = (static_cast<size_t>(w[k]) - used) / 2;
    cell = std::string(lpad, ' ') + t.substr(0, used);
    cell += std::string(static_cast<size_t>(w[k]) - cell.size(), ' ');
    head += (k ? "│" : "") + ToUtf8(cell, cp);
  }
  out += head + "║\n";
  for (const auto& c : p.Items) {
    std::string row = "║";
    for (size_t k = 0; k < cols.size(); ++k) {
      auto cell = Cell(*c, cols[k]);
      // Only a cut name is marked with "}"; other cells are simply shortened.
      bool isName = !cols[k].empty() && (cols[k][0] == 'N' || cols[k][0] == 'n');
      row += (k ? "│" : "") + ToUtf8(Fit(cell.first, w[k], RightAligned(cols[k]), isName), cell.second);
    }
    out += row + "║\n";
  }
  // The lower edge is measured from the real column widths plus the separators, so it matches the
  // rows even when they do not fill 80 columns.
  int inner = 0;
  for (int x : w) inner += x;
  inner += static_cast<int>(cols.size()) - 1;
  out += "╚" + rep("═", inner) + "╝\n";
  return out;
}

// Builds the same data for programs, with texts turned from their code pages into UTF-8. It also
// serves a refused listing, where items is empty and result is 0.
TJson PanelJson(const TPanelCopy& p) {
  TJson j = TJson::Object();
  j.Add("result", TJson::Int(p.FindResult));
  j.Add("title", TJson::Text(ToUtf8(p.PanelTitle, CpOem)));
  j.Add("flags", TJson::Int(p.Flags));
  j.Add("start_sort_mode", TJson::Int(p.StartSortMode));
  if (p.Mode.Present) {
    const TModeCopy& m = p.Mode;
    TJson pm = TJson::Object();
    pm.Add("column_types", TJson::Text(ToUtf8(m.ColumnTypes, CpOem)));
    pm.Add("column_widths", TJson::Text(ToUtf8(m.ColumnWidths, CpOem)));
    if (m.HasTitles) {
      TJson titles = TJson::Array();
      // A null entry stays null in the array, so that a reader can tell the host's title from an
      // empty one.
      for (const auto& t : m.Titles) titles.Add(t.first ? TJson::Text(ToUtf8(t.second, CpOem)) : TJson::Null());
      pm.Add("column_titles", titles);
    } else {
      pm.Add("column_titles", TJson::Null());
    }
    pm.Add("status_column_types", TJson::Text(ToUtf8(m.StatusColumnTypes, CpOem)));
    pm.Add("status_column_widths", TJson::Text(ToUtf8(m.StatusColumnWidths, CpOem)));
    pm.Add("full_screen", TJson::Int(m.FullScreen));
    j.Add("panel_mode", pm);
  } else {
    j.Add("panel_mode", TJson::Null());
  }
  TJson items = TJson::Array();
  for (const auto& c : p.Items) {
    TJson it = TJson::Object();
    it.Add("name", TJson::Text(ToUtf8(c->Name(), CpAnsi)));
    it.Add("size", TJson::Int(static_cast<long long>(FileSize(c->Item))));
    it.Add("creation_time", TJson::Int(static_cast<long long>(TimeValue(c->Item.FindData.ftCreationTime))));
    it.Add("description", TJson::Text(ToUtf8(c->Description, CpOem)));
    // A copied block is shown by its size alone, since its address changes from run to run and
    // means nothing outside the process.
    if (c->UserBlock.empty())
      it.Add("user_data", TJson::Int(static_cast<long long>(c->Item.UserData)));
    else
      it.Add("user_data", TJson::Text("block of " + Num(static_cast<long long>(c->UserBlock.size())) + " bytes"));
    TJson cols = TJson::Array();
    // Six columns are written for each item, missing ones as empty texts, so that the position in
    // the array is the column number.
    for (size_t k = 0; k < 6; ++k) cols.Add(TJson::Text(ToUtf8(c->Column(k), ColumnPage(k))));
    it.Add("columns", cols);
    items.Add(it);
  }
  j.Add("items", items);
  return j;
}

// ------------------------------------------------------------ opening a panel

void StartModule(THostModule& m) {
  m.Start();
}

// The prefixes the module registers, as the host splits them.
std::vector<std::string> CommandPrefixes(THostModule& m, DWORD& flags) {
  std::vector<std::string> r;
  // Cleared before the early return, so the caller has a defined value even when the module
  // exports no GetPluginInfo.
  flags = 0;
  if (!m.Exports().GetPluginInfo) return r;
  PluginInfo pi;
  std::memset(&pi, 0, sizeof pi);
  m.Exports().GetPluginInfo(&pi);
  flags = pi.Flags;
  std::string all = Str(pi.CommandPrefix);
  size_t i = 0;
  // Empty parts are dropped: "a::b" gives "a" and "b". After the last part i stands one past the
  // length, which ends the loop.
  while (i <= all.size() && !all.empty()) {
    size_t j = all.find(':', i);
    if (j == std::string::npos) j = all.size();
    if (j > i) r.push_back(all.substr(i, j - i));
    i = j + 1;
  }
  return r;
}

// Opens the panel from the command line if one was given, otherwise from the first argument. The
// caller passes null for shownName if it has no use for the name.
void OpenPanel(THostModule& m, const TOptions& o, TPanel& panel, std::string* shownName) {
  if (o.HasCommandLine) {
    DWORD flags = 0;
    std::vector<std::string> prefixes = CommandPrefixes(m, flags);
    // Must come before prefixes[0] is used below, which needs at least one entry.
    if (prefixes.empty())
      throw EHost(ExitRefused,
                  "the module registers no command prefix, so the host never hands it a command line "
                  "(Allow_OPEN_COMMANDLINE is off)");
    std::string text = ArgText(o.CommandLine, CP_OEMCP);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    // A module with PF_FULLCMDLINE expects its prefix in the text, so the first one is put back:
    // with prefix "zv", "a.xml" is passed as "zv:a.xml". Others get the text alone.
    if (flags & PF_FULLCMDLINE) text = prefixes[0] + ":" + text;
    Trace("command line for prefix " + Quote(prefixes[0]) + ": " + Quote(text));
    panel.OpenCommandLine(text);
    if (shownName) *shownName = text;
    return;
  }
  if (o.Args.empty()) throw EHost(ExitUsage, o.Command + " needs a FILE");
  std::string path = DosPathOfArg(o.Args[0]);
  panel.OpenFile(path);
  if (shownName) *shownName = path;
}

// Asks for the page of one item as F3 (or F4) does; returns GetFiles' answer
// and, when there is one, the page's bytes.
int GetPage(THostModule& m, TPanel& panel, TItemCopy& item, bool edit, std::string& page) {
  // The panel must still be open, and the item must come from that panel's own listing, since
  // GetFiles receives the panel's handle together with the item.
  m.Need(reinterpret_cast<const void*>(m.Exports().GetFiles), "GetFiles");
  std::string dir = MakeTempDir("ZVH");
  // Also when the run ends inside the module's GetFiles.
  AtCleanup([dir]() {
    if (IsDir(dir)) RemoveTree(dir);
  });
  std::vector<char> dest(dir.begin(), dir.end());
  // The host's buffer: MAX_PATH bytes, or more for a longer folder name.
  dest.resize(std::max<size_t>(MAX_PATH, dir.size() + 1), '\0');
  int opMode = OPM_SILENT | (edit ? OPM_EDIT : OPM_VIEW);
  // One item, copied and not moved (the 0), into the temporary folder; of the answers only 1 is
  // taken to mean that a file was written.
  int r = m.Exports().GetFiles(panel.Handle(), &item.Item, 1, 0, dest.data(), opMode);
  if (r == 1) {
    std::vector<std::string> files;
    for (const auto& e : ListDir(dir))
      if (!e.Dir) files.push_back(e.Name);
    // Sorting makes the choice the same whatever order the folder is listed in, should the module
    // write more than one file.
    std::sort(files.begin(), files.end());
    if (files.empty()) {
      RemoveTree(dir);
      throw EHost(ExitHostFailure, "GetFiles answered 1 but wrote no file");
    }
    // Read into memory first, as the folder is deleted right after.
    page = ReadFileBytes(JoinPath(dir, files[0]));
  }
  RemoveTree(dir);
  return r;
}

// Drops a CR only where an LF follows, so a lone CR stays: CR LF becomes LF. The conversion from
// 1251 comes last, on the whole page.
std::string PageForTerminal(const std::string& page) {
  std::string r;
  for (size_t i = 0; i < page.size(); ++i) {
    if (page[i] == '\r' && i + 1 < page.size() && page[i + 1] == '\n') continue;
    r += page[i];
  }
  return ToUtf8(r, CpAnsi);
}

}  // namespace

// ------------------------------------------------------------------ commands

int CmdList(THostModule& m, const TOptions& o) {
  StartModule(m);
  TPanel panel(m);
  OpenPanel(m, o, panel, nullptr);
  TPanelCopy p = panel.Read();
  // The copy is complete, so the module's panel can go before any output is made.
  panel.Close();
  if (p.FindResult == 0) {
    // JSON readers still get an object with result 0, while the exit code tells of the refusal.
    if (o.Json) Out(stdout, PanelJson(p).Dump());
    Note("the module gave no listing (GetFindData answered 0)");
    return ExitRefused;
  }
  report::TDocFilter filter = FilterOf(o.Report);
  if (filter.Active()) {
    // Checked before o.Args[0] is used on the next line, since with a command line there need be
    // no file argument.
    if (o.HasCommandLine) throw EHost(ExitUsage, "the filters go with list FILE, not with --command");
    TListFilter pass(o.Args[0], Setup().ModuleDir, filter);
    std::vector<std::unique_ptr<TItemCopy>> kept;
    // The item's UserData is the number the filter looks a document up by, not its place in the
    // list. Moving the unique_ptr leaves the item where it is, so its inner pointers stay valid.
    for (auto& c : p.Items)
      if (pass.Match(static_cast<size_t>(c->Item.UserData))) kept.push_back(std::move(c));
    p.Items = std::move(kept);
    // Finding nothing is no error: the empty table and totals still follow and the command ends
    // with ExitOk.
    if (p.Items.empty()) Note("no document matches " + filter.Describe());
  }
  if (o.Json) {
    Out(stdout, PanelJson(p).Dump());
  } else {
    Out(stdout, PanelText(p));
    Out(stdout, TotalsLine(Totals(p)));
  }
  return ExitOk;
}

// Checks its arguments before the module is started. INDEX is the place in the module's listing,
// counted from 0.
int CmdView(THostModule& m, const TOptions& o) {
  size_t need = o.HasCommandLine ? 1 : 2;
  if (o.Args.size() != need) throw EHost(ExitUsage, "view needs FILE INDEX (or --command TEXT INDEX)");
  const std::string& indexText = o.Args.back();
  long long index = -1;
  try {
    size_t used = 0;
    index = std::stoll(indexText, &used);
    // stoll stops at the first character that is no digit, so "3x" would pass as 3; comparing the
    // length used rejects it. Numbers too large throw and end as -1 as well.
    if (used != indexText.size()) index = -1;
  } catch (...) {
    index = -1;
  }
  if (index < 0) throw EHost(ExitUsage, "INDEX must be a number from 0: " + indexText);
  StartModule(m);
  TPanel panel(m);
  OpenPanel(m, o, panel, nullptr);
  TPanelCopy p = panel.Read();
  if (p.FindResult == 0) {
    Note("the module gave no listing (GetFindData answered 0)");
    return ExitRefused;
  }
  // Possible only now, as the number of items is known once the listing has been read.
  if (index >= static_cast<long long>(p.Items.size()))
    throw EHost(ExitUsage, "no item " + indexText + ": the listing has " + Num(static_cast<long long>(p.Items.size())) +
                               " items");
  std::string page;
  int r = GetPage(m, panel, *p.Items[static_cast<size_t>(index)], o.Edit, page);
  // Closed only after GetPage, which needs the handle, unlike in CmdList.
  panel.Close();
  if (r != 1) {
    Note("the module wrote no page (GetFiles answered " + Num(r) + ")");
    return ExitRefused;
  }
  // Raw output keeps the page's own bytes and line ends; otherwise it is made fit for a UTF-8
  // terminal.
  Out(stdout, o.Raw ? page : PageForTerminal(page));
  return ExitOk;
}

// This command and the next two work from the report options and the module's folder; none of them
// starts the module or opens a panel here.
int CmdCheck(THostModule& m, const TOptions& o) { return RunCheck(o.Report, Setup().ModuleDir); }

int CmdExport(THostModule& m, const TOptions& o) { return RunExport(o.Report, Setup().ModuleDir); }

int CmdDiff(THostModule& m, const TOptions& o) { return RunDiff(o.Report, Setup().ModuleDir); }

int CmdInfo(THostModule& m, const TOptions& o) {
  StartModule(m);
  m.Need(reinterpret_cast<const void*>(m.Exports().GetPluginInfo), "GetPluginInfo");
  PluginInfo pi;
  std::memset(&pi, 0, sizeof pi);
  m.Exports().GetPluginInfo(&pi);
  // Copies one menu list. A negative count or a missing array is noted and gives an empty list, so
  // the command goes on with the other menus.
  auto strings = [](const char* const* list, int n, const char* what) {
    std::vector<std::string> r;
    if (n < 0 || (n > 0 && list == nullptr)) {
      Note(std::string(what) + ": " + Num(n) + " strings at " + (list ? "an address" : "null"));
      return r;
    }
    for (int i = 0; i < n; ++i) r.push_back(Str(list[i]));
    return r;
  };
  auto disk = strings(pi.DiskMenuStrings, pi.DiskMenuStringsNumber, "DiskMenuStrings");
  auto plugin = strings(pi.PluginMenuStrings, pi.PluginMenuStringsNumber, "PluginMenuStrings");
  auto config = strings(pi.PluginConfigStrings, pi.PluginConfigStringsNumber, "PluginConfigStrings");
  // The order is the bit order: entry b names the flag 1 << b. Bits beyond these five show only in
  // the number.
  static const char* const kFlagNames[] = {"PF_PRELOAD", "PF_DISABLEPANELS", "PF_EDITOR", "PF_VIEWER",
                                           "PF_FULLCMDLINE"};
  std::string names;
  for (int b = 0; b < 5; ++b)
    if (pi.Flags & (1u << b)) names += (names.empty() ? "" : "|") + std::string(kFlagNames[b]);
  if (o.Json) {
    TJson j = TJson::Object();
    j.Add("flags", TJson::Int(pi.Flags));
    auto arr = [](const std::vector<std::string>& v) {
      TJson a = TJson::Array();
      for (const auto& s : v) a.Add(TJson::Text(ToUtf8(s, CpOem)));
      return a;
    };
    j.Add("disk_menu", arr(disk));
    // The numbers run parallel to the disk menu strings and have no count of their own, so they
    // are read only as far as there are strings.
    if (pi.DiskMenuNumbers && !disk.empty()) {
      TJson nums = TJson::Array();
      for (size_t i = 0; i < disk.size(); ++i) nums.Add(TJson::Int(pi.DiskMenuNumbers[i]));
      j.Add("disk_menu_numbers", nums);
    } else {
      j.Add("disk_menu_numbers", TJson::Null());
    }
    j.Add("plugin_menu", arr(plugin));
    j.Add("config_menu", arr(config));
    // No prefix at all gives null, an empty one gives an empty text.
    j.Add("command_prefix", pi.CommandPrefix ? TJson::Text(ToUtf8(pi.CommandPrefix, CpOem)) : TJson::Null());
    Out(stdout, j.Dump());
    return ExitOk;
  }
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(pi.Flags));
  std::string out = "flags: " + std::string(hex) + (names.empty() ? "" : " (" + names + ")") + "\n";
  auto lines = [&out](const char* what, const std::vector<std::string>& v, const int* numbers) {
    // An empty list gets a line of its own, so that the reader sees it was asked for.
    if (v.empty()) {
      out += std::string(what) + ": none\n";
      return;
    }
    for (size_t i = 0; i < v.size(); ++i) {
      out += std::string(what) + ": " + Quote(v[i]);
      if (numbers) out += " (hot key " + Num(numbers[i]) + ")";
      out += "\n";
    }
  };
  lines("disk menu", disk, pi.DiskMenuNumbers);
  lines("plugins menu", plugin, nullptr);
  lines("configuration menu", config, nullptr);
  out += "command prefix: " + (pi.CommandPrefix ? Quote(pi.CommandPrefix) : std::string("none")) + "\n";
  Out(stdout, out);
  return ExitOk;
}

int CmdConfig(THostModule& m, const TOptions& o) {
  StartModule(m);
  m.Need(reinterpret_cast<const void*>(m.Exports().Configure), "Configure");
  // The host lists the configuration entries from GetPluginInfo first.
  if (m.Exports().GetPluginInfo) {
    PluginInfo pi;
    std::memset(&pi, 0, sizeof pi);
    // The answer is not looked at; the call is made so that the module sees the same order of
    // calls as in the host.
    m.Exports().GetPluginInfo(&pi);
  }
  // 0 picks the first configuration entry. The module's answer is only shown and does not change
  // the exit code.
  int r = m.Exports().Configure(0);
  Show("Configure answered " + Num(r) + "\n");
  return ExitOk;
}

}  // namespace host
