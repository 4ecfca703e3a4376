// The documents as a table: one CSV row (RFC 4180) or one JSON object per
// document line, in file order, with the summary fields, the error texts and
// one column per tag code found in the file, in the order first seen.
#ifndef JX_HOST_REPORT_EXPORT_H
#define JX_HOST_REPORT_EXPORT_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/report/docfile.h"
#include "host/term/outfile.h"

namespace host::report {

// A spreadsheet opens UTF-8 with a byte-order mark as UTF-8; without one it
// guesses the system's code page, hence the default.
enum class TCsvEncoding { Utf8, Utf8Bom, Cp1251 };
// "utf-8", "utf-8-bom" or "cp1251"; false for any other.
bool ParseCsvEncoding(const std::string& name, TCsvEncoding& enc);

// Whether a spreadsheet would take the cell for a formula: it begins with
// "=", "+", "-", "@", a TAB or a CR and is not a plain number (an optional
// sign, digits, an optional part of digits after a decimal point, nothing
// else: "-0.05" is one; "-0,05", "1e5" and " -5" or "-5 " are not).
bool LooksLikeFormula(std::string_view utf8);

// Appends one field: quoted, with quotes doubled, when it holds a comma, a
// quote, CR or LF, or begins or ends with a blank; as it stands otherwise.
// With guard, a field that LooksLikeFormula gets an apostrophe before it,
// which a spreadsheet takes as "text follows" and does not show.
void AppendCsvField(std::string& row, std::string_view text, bool guard = false);

// The fixed columns, before the tag columns.
extern const char* const kExportColumns[14];

class TExporter {
 public:
  // KeepFormulas writes CSV cells as they stand, without the guard of
  // AppendCsvField; JSON is never changed.
  TExporter(TOutput& Out, bool Json, TCsvEncoding Encoding, bool KeepFormulas = false);
  ~TExporter();
  TExporter(const TExporter&) = delete;
  TExporter& operator=(const TExporter&) = delete;

  // One document: its record (read without its tags) and the parser's tags
  // of the same document, whose values fill the tag columns and whose short
  // descriptions title the columns of codes not seen before.
  void Add(const TDocRecord& r, const TxxZvenTagArr& Tags);
  // What Add does, in two steps the first of which needs nothing of the
  // exporter, so that workers can take it: Prepare makes the document's
  // JSON object, or its row's fixed columns and its cells in the tags'
  // order, into Text (Marks: where the cells end, then the tags' codes as
  // numbers).
  // AddPrepared writes it when the tags stand in the columns' order (mostly
  // they do); false, with nothing written, when Add must take the document.
  // Guard is !KeepFormulas (Guarded()).
  static void Prepare(bool Json, bool Guard, const TDocRecord& r, const TxxZvenTagArr& Tags, std::string& Text,
                      std::vector<uint32_t>& Marks);
  bool AddPrepared(std::string_view Text, const std::vector<uint32_t>& Marks);
  // Before any row, for a CSV of one file: the tag columns are known ahead
  // (Foresee, for a document of each code, in file order), the header goes
  // out at once (StartRows) and each row after it, as it comes. A document
  // of a code not foreseen is EColumnsUnforeseen then (the file changed
  // between the two readings), as is a foreseen column no row filled
  // (CheckForeseen, after the last row).
  void Foresee(const TxxZvenTagArr& Tags);
  void StartRows();
  void CheckForeseen() const;
  struct EColumnsUnforeseen {};
  // Whether rows may still go out as they come: a CSV of one file, no row
  // and no column yet.
  bool CanForesee() const { return !Json && !FileColumn && RowCount == 0 && Codes.empty() && !Streaming; }
  // From here on, the rows are of this file (its name as reports show it),
  // and each begins with a column "file" that names it: the export of many
  // files into one table.
  void SetFile(const std::string& Shown);
  // Writes what is still held back (the CSV header comes first but is known
  // only at the end) and ends the output.
  void Finish();

  size_t Rows() const { return RowCount; }
  bool IsJson() const { return Json; }
  bool Guarded() const { return Guard; }
  // Characters that Windows-1251 lacks, written as "?".
  size_t Lost() const { return LostChars; }

 private:
  // The document's tags into the cells of their columns, for row stamp.
  void FillTagCells(const TxxZvenTagArr& Tags, size_t Stamp);
  // The column of the document's k-th tag, a new one (titled with the
  // tag's short description) for a code not seen before.
  size_t ColumnFor(size_t k, const TxxZvenTag& Tag);
  void WriteHeader();
  // Writes a row: Head, the fixed columns and the cells of the first Placed
  // columns, then empty cells for the other columns; when Placed is 0, the
  // fixed columns and the cells row Stamp filled.
  void AddCsvRow(std::string_view Head, size_t Placed, size_t Stamp);
  void Emit(const std::string& utf8, std::FILE* to);
  void CopyBody();
  // The column of the code of the document's k-th tag, a new one at the end
  // for a code not seen before.
  size_t ColumnOf(size_t k, std::string_view Code);

  TOutput& Out;
  bool Json;
  TCsvEncoding Encoding;
  bool Guard;
  std::vector<std::string> Codes;         // UTF-8, in the order first seen
  std::vector<std::string> CodeTitles;    // code and short description
  std::vector<std::string> RawCodes;      // as the file has them
  std::vector<uint32_t> ColumnKeys;       // the codes as Prepare numbers them
  std::unordered_map<std::string, size_t> CodeIndex;
  std::vector<size_t> LastColumns;        // of the last document's tags, by place
  // A tag column's cell of the current row: the value of the file as it
  // stands, or, for a code that came more than once, the values joined.
  struct TCell {
    size_t Stamp = 0;  // the row (from 1) that last filled the cell
    const std::string* Value = nullptr;
    bool Many = false;
    std::string Joined;  // UTF-8
  };
  std::vector<TCell> Cells;
  std::string Row, Encoded, Pending, Prepared;
  bool FileColumn = false;
  std::string FileCell;  // CSV: the field, with its comma; JSON: the member
  size_t RowCount = 0;
  size_t LostChars = 0;
  // CSV rows wait in a scratch file: each row ends where RowEnds says and
  // has RowCodes[k] tag columns, which may be fewer than the final count.
  std::unique_ptr<TScratch> Body;
  // Rows that go out as they come (StartRows): no scratch file then. The
  // columns that rows in their own order filled: the first Placed, and
  // those of Used.
  bool Streaming = false;
  size_t Placed = 0;
  std::vector<char> Used;
  uint64_t BodyBytes = 0;
  std::vector<uint64_t> RowEnds;
  std::vector<uint32_t> RowCodes;
};

// Walks src through, each document that passes Filter (every one when it is
// null) added to Ex in file order, parsed on the source's workers.
void ExportAll(TDocSource& src, TExporter& Ex, const TDocFilter* Filter = nullptr);

}  // namespace host::report

#endif  // JX_HOST_REPORT_EXPORT_H
