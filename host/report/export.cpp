#include "host/report/export.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "host/report/jsonout.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"
#include "zven/zvenline.h"

namespace host::report {

// The order must match the order in which Add appends the fields of a row, since nothing else ties
// a title to its values.
const char* const kExportColumns[14] = {"index", "line",  "signature", "number", "type", "subtype", "date",
                                        "amount", "creator", "payer", "payee", "tags", "errors", "parse_error"};

// Names are compared exactly, case included; an unknown one leaves enc as it was.
bool ParseCsvEncoding(const std::string& name, TCsvEncoding& enc) {
  if (name == "utf-8") enc = TCsvEncoding::Utf8;
  else if (name == "utf-8-bom") enc = TCsvEncoding::Utf8Bom;
  else if (name == "cp1251") enc = TCsvEncoding::Cp1251;
  else return false;
  return true;
}

namespace {

inline bool HasByte(uint64_t w, char c) { return WordHasByte(w, static_cast<unsigned char>(c)); }

inline bool NeedsQuote(char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; }

inline bool FormulaStart(char c) { return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r'; }

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A tag's code (at most two bytes) as a number below kCodeKeys, or kLongCode
// for a longer one.
constexpr uint32_t kCodeKeys = 3u << 16;
constexpr uint32_t kLongCode = UINT32_MAX;
uint32_t CodeKey(std::string_view code) {
  if (code.size() > 2) return kLongCode;
  uint32_t key = static_cast<uint32_t>(code.size()) << 16;
  if (code.size() > 0) key |= static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 8;
  if (code.size() > 1) key |= static_cast<unsigned char>(code[1]);
  return key;
}

}  // namespace

bool LooksLikeFormula(std::string_view text) {
  if (text.empty() || !FormulaStart(text[0])) return false;
  size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
  const size_t digits = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  if (i == digits) return true;
  if (i < text.size() && text[i] == '.') {
    const size_t point = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == point) return true;
  }
  return i != text.size();
}

void AppendCsvField(std::string& row, std::string_view text, bool guard) {
  if (text.empty()) return;  // many fields are
  if (guard && LooksLikeFormula(text)) {
    AppendCsvField(row, "'" + std::string(text), false);
    return;
  }
  bool quote = !text.empty() && (text.front() == ' ' || text.back() == ' ');
  // Eight bytes at a time: most fields hold none of the four.
  size_t i = 0;
  for (; !quote && i + 8 <= text.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    quote = HasByte(w, ',') || HasByte(w, '"') || HasByte(w, '\r') || HasByte(w, '\n');
  }
  for (; !quote && i < text.size(); ++i) quote = NeedsQuote(text[i]);
  if (!quote) {
    row.append(text.data(), text.size());
    return;
  }
  row += '"';
  // Runs between quotes are copied whole; each quote is doubled.
  for (size_t from = 0; from < text.size();) {
    const void* q = std::memchr(text.data() + from, '"', text.size() - from);
    const size_t to = q ? static_cast<size_t>(static_cast<const char*>(q) - text.data()) + 1 : text.size();
    row.append(text.data() + from, to - from);
    if (q) row += '"';
    from = to;
  }
  row += '"';
}

namespace {

// Appends a text of the file (ANSI) as one CSV field in UTF-8, guarded
// against formulas with guard.
void AppendFileField(std::string& row, std::string_view ansi, bool guard) {
  if (ansi.empty()) return;
  // Text of the file as it stands when it is ASCII and needs no quotes or
  // guard, the common case; otherwise converted first.
  bool plain = ansi.empty() || (ansi.front() != ' ' && ansi.back() != ' ' && !(guard && FormulaStart(ansi.front())));
  size_t i = 0;
  for (; plain && i + 8 <= ansi.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, ansi.data() + i, 8);
    plain = (w & 0x8080808080808080ULL) == 0 && !HasByte(w, ',') && !HasByte(w, '"') && !HasByte(w, '\r') &&
            !HasByte(w, '\n');
  }
  for (; plain && i < ansi.size(); ++i) plain = static_cast<unsigned char>(ansi[i]) < 0x80 && !NeedsQuote(ansi[i]);
  if (plain) {
    row.append(ansi.data(), ansi.size());
    return;
  }
  static thread_local std::string converted;
  converted.clear();
  AppendUtf8(converted, ansi, CpAnsi);
  AppendCsvField(row, converted, guard);
}

// The line break between two texts makes AppendCsvField quote the cell.
std::string Joined(const std::vector<std::string>& texts) {
  std::string r;
  for (size_t k = 0; k < texts.size(); ++k) r += (k ? "\n" : "") + texts[k];
  return r;
}

template <class T>
void AppendNumber(std::string& out, T v) {
  // A 64-bit integer takes at most 20 characters, so to_chars cannot run out of room.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, static_cast<size_t>(r.ptr - buf));
}

void WriteAll(std::FILE* f, const std::string& bytes) {
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
    throw EHost(ExitNotFound, "cannot write a temporary file (is the disk full?)");
}

}  // namespace

TExporter::TExporter(TOutput& out, bool json, TCsvEncoding encoding, bool keepFormulas)
    : Out(out), Json(json), Encoding(encoding), Guard(!keepFormulas) {
  if (Json)
    Out.Write("[");
  else
    Body = std::make_unique<TScratch>();
}

TExporter::~TExporter() = default;

void TExporter::Emit(const std::string& utf8, std::FILE* to) {
  const std::string* bytes = &utf8;
  if (Encoding == TCsvEncoding::Cp1251) {
    Encoded.clear();
    AppendCp1251(Encoded, utf8, LostChars);
    bytes = &Encoded;
  }
  // BodyBytes counts bytes after encoding, whether still pending or already in the file, so the
  // row ends taken from it are offsets in the finished body.
  if (to) {
    Pending += *bytes;
    BodyBytes += bytes->size();
    if (Pending.size() >= (1u << 20)) {
      WriteAll(to, Pending);
      Pending.clear();
    }
  } else {
    Out.Write(*bytes);
  }
}

size_t TExporter::ColumnOf(size_t k, std::string_view code) {
  // Documents of a file mostly carry their tags in the same order, so the
  // column of the tag at the same place in the last document is tried first.
  if (k < LastColumns.size() && RawCodes[LastColumns[k]] == code) return LastColumns[k];
  size_t col;
  const std::string key(code);
  auto hit = CodeIndex.find(key);
  if (hit == CodeIndex.end()) {
    if (Streaming) throw EColumnsUnforeseen();
    col = Codes.size();
    CodeIndex.emplace(key, col);
    RawCodes.push_back(key);
    // A long code's column is never taken for a prepared row's.
    ColumnKeys.push_back(CodeKey(key) == kLongCode ? kLongCode - 1 : CodeKey(key));
    Codes.push_back(Utf8Of(key, CpAnsi));
    CodeTitles.push_back(Codes.back());
    Cells.emplace_back();
  } else {
    col = hit->second;
  }
  if (k >= LastColumns.size()) LastColumns.resize(k + 1);
  LastColumns[k] = col;
  return col;
}

namespace {

// The fixed columns of a document's row, their texts guarded with guard.
void AppendFixedColumns(std::string& row, const TDocRecord& r, bool guard) {
  AppendNumber(row, r.Index);
  row += ',';
  AppendNumber(row, r.Line);
  row += ',';
  AppendCsvField(row, r.Signature, guard);
  row += ',';
  AppendNumber(row, r.Number);
  row += ',';
  AppendCsvField(row, r.Type, guard);
  row += ',';
  AppendCsvField(row, r.SubType, guard);
  row += ',';
  row += r.Date;
  row += ',';
  // An amount that is not readable stays empty: the errors column says why.
  if (!r.AmountUnreadable) AppendMoney(row, r.Amount);
  row += ',';
  AppendCsvField(row, r.Creator, guard);
  row += ',';
  AppendCsvField(row, r.Payer, guard);
  row += ',';
  AppendCsvField(row, r.Payee, guard);
  row += ',';
  AppendNumber(row, r.TagCount);
  row += ',';
  if (!r.Errors.empty()) AppendCsvField(row, Joined(r.Errors), guard);
  row += ',';
  AppendCsvField(row, r.ParseError, guard);
}

// Appends a text as a JSON string: a plain one as it stands, another as the
// JSON writer escapes it, converted to UTF-8 first when it is a text of the
// file (Ansi).
void AppendJsonString(std::string& out, std::string_view text, bool ansi = false) {
  if (!PlainJsonText(text)) {
    out += JsonText(TJsonValue(ansi ? Utf8Of(text, CpAnsi) : std::string(text)));
    return;
  }
  out += '"';
  out.append(text.data(), text.size());
  out += '"';
}

// The document's JSON object, as the JSON writer gives it compact, with its
// keys in this order; written here member by member, without a tree.
void AppendJsonOf(std::string& out, const TDocRecord& r, const TxxZvenTagArr& tags) {
  const auto number = [&out](const char* key, auto v) {
    out += key;
    AppendNumber(out, v);
  };
  const auto text = [&out](const char* key, const std::string& v) {
    out += key;
    AppendJsonString(out, v);
  };
  number("{\"index\":", r.Index);
  number(",\"line\":", r.Line);
  text(",\"signature\":", r.Signature);
  number(",\"number\":", r.Number);
  text(",\"type\":", r.Type);
  text(",\"subtype\":", r.SubType);
  text(",\"date\":", r.Date);
  out += ",\"amount\":";
  if (r.AmountUnreadable) {
    out += "null";
  } else {
    out += '"';
    AppendMoney(out, r.Amount);
    out += '"';
  }
  text(",\"creator\":", r.Creator);
  text(",\"payer\":", r.Payer);
  text(",\"payee\":", r.Payee);
  number(",\"tags\":", r.TagCount);
  out += ",\"errors\":[";
  for (size_t k = 0; k < r.Errors.size(); ++k) {
    if (k) out += ',';
    AppendJsonString(out, r.Errors[k]);
  }
  out += "],\"parse_error\":";
  if (r.ParseError.empty())
    out += "null";
  else
    AppendJsonString(out, r.ParseError);
  out += ",\"tag_values\":[";
  for (size_t k = 0; k < tags.size(); ++k) {
    out += k ? ",{\"code\":" : "{\"code\":";
    AppendJsonString(out, tags[k].Code, true);
    out += ",\"value\":";
    AppendJsonString(out, tags[k].Value, true);
    out += '}';
  }
  out += "]}";
}

std::string JsonOf(const TDocRecord& r, const TxxZvenTagArr& tags) {
  std::string text;
  AppendJsonOf(text, r, tags);
  return text;
}

}  // namespace

void TExporter::Prepare(bool json, bool guard, const TDocRecord& r, const TxxZvenTagArr& tags, std::string& text,
                        std::vector<uint32_t>& marks) {
  text.clear();
  marks.clear();
  if (json) {
    AppendJsonOf(text, r, tags);
    return;
  }
  // The fixed columns, then ",cell" for each tag in the document's order,
  // which is the row itself when the tags stand in the columns' order.
  // Marks: where the cells end, then each tag's code as a number.
  AppendFixedColumns(text, r, guard);
  for (const TxxZvenTag& t : tags) {
    text += ',';
    AppendFileField(text, t.Value, guard);
  }
  marks.push_back(static_cast<uint32_t>(text.size()));
  for (const TxxZvenTag& t : tags) marks.push_back(CodeKey(t.Code));
}

void TExporter::SetFile(const std::string& shown) {
  FileColumn = true;
  FileCell.clear();
  if (Json) {
    FileCell = "{\"file\":" + JsonText(TJsonValue(shown)) + ",";
    return;
  }
  AppendCsvField(FileCell, shown, Guard);
  FileCell += ',';
}

bool TExporter::AddPrepared(std::string_view text, const std::vector<uint32_t>& marks) {
  if (Json) {
    ++RowCount;
    Out.Write(RowCount > 1 ? ",\n" : "\n");
    if (FileColumn) {
      Out.Write(FileCell);
      text.remove_prefix(1);
    }
    Out.Write(text);
    return true;
  }
  // Mostly the document's tags are the first columns, in their order: then
  // its cells stand as prepared.
  const size_t n = marks.size() - 1;
  if (n > ColumnKeys.size()) return false;
  for (size_t k = 0; k < n; ++k)
    if (ColumnKeys[k] != marks[k + 1]) return false;
  ++RowCount;
  AddCsvRow(text.substr(0, marks[0]), n, RowCount);
  return true;
}

void TExporter::Add(const TDocRecord& r, const TxxZvenTagArr& tags) {
  const size_t stamp = RowCount + 1;
  ++RowCount;
  if (Json) {
    Out.Write(RowCount > 1 ? ",\n" : "\n");
    const std::string text = JsonOf(r, tags);
    if (FileColumn) Out.Write(FileCell + text.substr(1));
    else Out.Write(text);
    return;
  }
  FillTagCells(tags, stamp);
  Prepared.clear();
  AppendFixedColumns(Prepared, r, Guard);
  AddCsvRow(Prepared, 0, stamp);
}

size_t TExporter::ColumnFor(size_t k, const TxxZvenTag& t) {
  const size_t before = Codes.size();
  const size_t col = ColumnOf(k, t.Code);
  if (Codes.size() > before && !t.SDescr.empty()) CodeTitles.back() += " " + Utf8Of(t.SDescr.str(), CpOem);
  return col;
}

void TExporter::Foresee(const TxxZvenTagArr& tags) {
  for (size_t k = 0; k < tags.size(); ++k) ColumnFor(k, tags[k]);
}

void TExporter::StartRows() {
  Streaming = true;
  Body.reset();
  Used.assign(Codes.size(), 0);
  WriteHeader();
}

void TExporter::CheckForeseen() const {
  if (!Streaming) return;
  for (size_t k = Placed; k < Used.size(); ++k)
    if (!Used[k]) throw EColumnsUnforeseen();
}

void TExporter::FillTagCells(const TxxZvenTagArr& tags, size_t stamp) {
  for (size_t k = 0; k < tags.size(); ++k) {
    const TxxZvenTag& t = tags[k];
    const size_t col = ColumnFor(k, t);
    if (Streaming) Used[col] = 1;
    TCell& c = Cells[col];
    if (c.Stamp != stamp) {
      c.Stamp = stamp;
      c.Value = &t.Value;
      c.Many = false;
      continue;
    }
    // A code that comes twice in one document keeps both values.
    if (!c.Many) {
      c.Joined.clear();
      AppendUtf8(c.Joined, *c.Value, CpAnsi);
      c.Many = true;
    }
    c.Joined += "\n";
    AppendUtf8(c.Joined, t.Value, CpAnsi);
  }
}

void TExporter::AddCsvRow(std::string_view head, size_t placed, size_t stamp) {
  const bool recode = Encoding == TCsvEncoding::Cp1251;
  // After the header, a row in the columns' order goes out as prepared.
  if (Streaming && !recode && placed > 0) {
    Placed = std::max(Placed, placed);
    Out.Write(head);
    Row.assign(Cells.size() - placed, ',');
    Row += "\r\n";
    Out.Write(Row);
    return;
  }
  // Rows go straight into the pending bytes of the scratch file unless they
  // are to be recoded or follow the header.
  std::string& row = recode || Streaming ? Row : Pending;
  if (&row == &Row) Row.clear();
  const size_t start = row.size();
  if (FileColumn) row += FileCell;
  row.append(head.data(), head.size());
  if (placed > 0) row.append(Cells.size() - placed, ',');
  for (size_t k = placed ? Cells.size() : 0; k < Cells.size(); ++k) {
    const TCell& c = Cells[k];
    row += ',';
    if (c.Stamp != stamp) continue;
    if (c.Many)
      AppendCsvField(row, c.Joined, Guard);
    else
      AppendFileField(row, *c.Value, Guard);
  }
  row += "\r\n";
  if (Streaming) {
    // The header is out: the row follows it.
    Placed = std::max(Placed, placed);
    if (recode)
      Emit(Row, nullptr);
    else
      Out.Write(Row);
    return;
  }
  if (recode) {
    Emit(Row, Body->File());
  } else {
    BodyBytes += Pending.size() - start;
    if (Pending.size() >= (1u << 20)) {
      WriteAll(Body->File(), Pending);
      Pending.clear();
    }
  }
  RowEnds.push_back(BodyBytes - 2);
  RowCodes.push_back(static_cast<uint32_t>(Cells.size()));
}

void TExporter::CopyBody() {
  std::FILE* f = Body->File();
  WriteAll(f, Pending);
  Pending.clear();
  if (std::fflush(f) != 0 || std::fseek(f, 0, SEEK_SET) != 0) throw EHost(ExitNotFound, "cannot read back a temporary file");
  const uint32_t all = static_cast<uint32_t>(Codes.size());
  std::string chunk;
  uint64_t at = 0;
  auto copy = [&](uint64_t upTo) {
    while (at < upTo) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(upTo - at, 1 << 20));
      chunk.resize(n);
      if (std::fread(&chunk[0], 1, n, f) != n) throw EHost(ExitNotFound, "cannot read back a temporary file");
      Out.Write(chunk);
      at += n;
    }
  };
  // Rows written before a code was first seen get its empty columns; the
  // counts only grow, so from the first full row on the body is copied whole.
  for (size_t k = 0; k < RowEnds.size() && RowCodes[k] < all; ++k) {
    copy(RowEnds[k]);
    std::string pad(all - RowCodes[k], ',');
    Out.Write(pad);
  }
  copy(BodyBytes);
}

void TExporter::Finish() {
  if (Json) {
    Out.Write(RowCount ? "\n]\n" : "]\n");
    return;
  }
  if (Streaming) return;
  WriteHeader();
  CopyBody();
}

void TExporter::WriteHeader() {
  std::string head = FileColumn ? "file," : "";
  for (size_t k = 0; k < 14; ++k) head += std::string(k ? "," : "") + kExportColumns[k];
  for (const auto& t : CodeTitles) {
    head += ',';
    AppendCsvField(head, t, Guard);
  }
  head += "\r\n";
  if (Encoding == TCsvEncoding::Utf8Bom) Out.Write("\xEF\xBB\xBF");
  Emit(head, nullptr);
}

namespace {

class TExportWalk : public TDocVisitor {
 public:
  TExportWalk(TDocSource& src, TExporter& ex, const TDocFilter* filter) : Src(src), Ex(ex), Filter(filter) {}
  void Parse(TDocParser& p, std::string_view line, size_t i, TDocSlot& s) override {
    p.Read(line, i, s.Rec, false);
    s.Keep = !Filter || Filter->Match(s.Rec);
    if (s.Keep) TExporter::Prepare(Json, Guard, s.Rec, p.LastTags(), s.Text, s.Marks);
  }
  // A row whose tags do not stand in the columns' order is made here from
  // the line, parsed again.
  void Take(TDocSlot& s, std::string_view line) override {
    if (Ex.AddPrepared(s.Text, s.Marks)) return;
    TDocParser& p = Src.Parser();
    p.Read(line, s.Rec.Index, Rec, false);
    Ex.Add(Rec, p.LastTags());
  }
  bool Json = false;
  bool Guard = true;

 private:
  TDocSource& Src;
  TExporter& Ex;
  TDocRecord Rec;
  const TDocFilter* Filter;
};

}  // namespace

namespace {

// The tag columns of a file, ahead of its rows: the workers cut each line
// into its tags as the parser does, and a line that holds a code its worker
// has not met yet is parsed on the calling thread, in file order, for the
// columns and their titles. A worker's lines come to it in file order, so
// the first line of each code is among those parsed.
class TColumnLook : public TLineLook {
 public:
  TColumnLook(TDocSource& src, TExporter& ex) : Src(src), Ex(ex), Seen(src.Workers()) {}
  bool Look(unsigned w, std::string_view line) override {
    if (zvenline::Signature(line).size() != 3) return false;
    std::vector<uint64_t>& seen = Seen[w];
    if (seen.empty()) seen.assign(kCodeKeys / 64, 0);
    bool fresh = false;
    std::string_view message;
    zvenline::WalkTags(line, message, [&](std::string_view code, std::string_view, std::string_view) {
      const uint32_t key = CodeKey(code);
      if (key == kLongCode) {  // the walk gives none; the line is parsed then
        fresh = true;
        return;
      }
      const uint64_t bit = uint64_t{1} << (key % 64);
      if (seen[key / 64] & bit) return;
      seen[key / 64] |= bit;
      fresh = true;
    });
    return fresh;
  }
  void Take(std::string_view line) override {
    TDocParser& p = Src.Parser();
    p.Read(line, 0, Rec, false);
    Ex.Foresee(p.LastTags());
  }

 private:
  TDocSource& Src;
  TExporter& Ex;
  TDocRecord Rec;
  std::vector<std::vector<uint64_t>> Seen;  // by worker: the codes met
};

}  // namespace

void ExportAll(TDocSource& src, TExporter& ex, const TDocFilter* filter) {
  TExportWalk w(src, ex, filter);
  w.Json = ex.IsJson();
  w.Guard = ex.Guarded();
  // A CSV of every document of one file: its header is known before the
  // rows, which then go out as they come rather than into a scratch file
  // first.
  const bool ahead = ex.CanForesee() && (filter == nullptr || !filter->Active());
  try {
    if (ahead) {
      TColumnLook look(src, ex);
      src.Look(look);
      ex.StartRows();
    }
    src.Walk(w);
    ex.CheckForeseen();
  } catch (const TExporter::EColumnsUnforeseen&) {
    throw EHost(ExitNotFound, Say(TText::FileChangedReading, src.Shown()));
  }
}

}  // namespace host::report
