#include "host/report/export.h"

#include <algorithm>
#include <cstdio>

#include "host/report/jsonout.h"
#include "host/report/textconv.h"

namespace report {

const char* const kExportColumns[14] = {"index", "line",  "signature", "number", "type", "subtype", "date",
                                        "amount", "creator", "payer", "payee", "tags", "errors", "parse_error"};

bool ParseCsvEncoding(const std::string& name, TCsvEncoding& enc) {
  if (name == "utf-8") enc = TCsvEncoding::Utf8;
  else if (name == "utf-8-bom") enc = TCsvEncoding::Utf8Bom;
  else if (name == "cp1251") enc = TCsvEncoding::Cp1251;
  else return false;
  return true;
}

void AppendCsvField(std::string& row, std::string_view text) {
  bool quote = !text.empty() && (text.front() == ' ' || text.back() == ' ');
  for (size_t i = 0; i < text.size() && !quote; ++i) {
    const char c = text[i];
    quote = c == ',' || c == '"' || c == '\r' || c == '\n';
  }
  if (!quote) {
    row.append(text.data(), text.size());
    return;
  }
  row += '"';
  for (char c : text) {
    if (c == '"') row += '"';
    row += c;
  }
  row += '"';
}

namespace {

std::string Joined(const std::vector<std::string>& texts) {
  std::string r;
  for (size_t k = 0; k < texts.size(); ++k) r += (k ? "\n" : "") + texts[k];
  return r;
}

void WriteAll(std::FILE* f, const std::string& bytes) {
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
    throw EReport(3, "cannot write a temporary file (is the disk full?)");
}

}  // namespace

TExporter::TExporter(TOutput& out, bool json, TCsvEncoding encoding) : Out(out), Json(json), Encoding(encoding) {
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

void TExporter::Add(const TDocRecord& r, const TxxZvenTagArr& tags) {
  for (auto& c : Cells) c.clear();
  for (size_t k = 0; k < tags.size(); ++k) {
    const TxxZvenTag& t = tags[k];
    auto hit = CodeIndex.find(t.Code);
    size_t col;
    if (hit == CodeIndex.end()) {
      col = Codes.size();
      CodeIndex.emplace(t.Code, col);
      Codes.push_back(Utf8Of(t.Code, CpAnsi));
      std::string title = Codes.back();
      if (!t.SDescr.empty()) title += " " + Utf8Of(t.SDescr.str(), CpOem);
      CodeTitles.push_back(title);
      Cells.emplace_back();
      CellStamp.push_back(0);
    } else {
      col = hit->second;
    }
    // A code that comes twice in one document keeps both values.
    if (CellStamp[col] == RowCount + 1) Cells[col] += "\n";
    CellStamp[col] = RowCount + 1;
    AppendUtf8(Cells[col], t.Value, CpAnsi);
  }
  ++RowCount;
  if (Json) {
    TJsonValue d;
    d["index"] = r.Index;
    d["line"] = r.Line;
    d["signature"] = r.Signature;
    d["number"] = r.Number;
    d["type"] = r.Type;
    d["subtype"] = r.SubType;
    d["date"] = r.Date;
    d["amount"] = MoneyText(r.Amount);
    d["creator"] = r.Creator;
    d["payer"] = r.Payer;
    d["payee"] = r.Payee;
    d["tags"] = r.TagCount;
    d["errors"] = r.Errors;
    d["parse_error"] = r.ParseError.empty() ? TJsonValue(nullptr) : TJsonValue(r.ParseError);
    TJsonValue values = TJsonValue::array();
    for (const auto& t : tags) values.push_back({{"code", Utf8Of(t.Code, CpAnsi)}, {"value", Utf8Of(t.Value, CpAnsi)}});
    d["tag_values"] = values;
    Out.Write(std::string(RowCount > 1 ? ",\n" : "\n") + JsonText(d));
    return;
  }
  Row.clear();
  Row += std::to_string(r.Index);
  Row += ',';
  Row += std::to_string(r.Line);
  Row += ',';
  AppendCsvField(Row, r.Signature);
  Row += ',';
  Row += std::to_string(r.Number);
  Row += ',';
  AppendCsvField(Row, r.Type);
  Row += ',';
  AppendCsvField(Row, r.SubType);
  Row += ',';
  Row += r.Date;
  Row += ',';
  Row += MoneyText(r.Amount);
  Row += ',';
  AppendCsvField(Row, r.Creator);
  Row += ',';
  AppendCsvField(Row, r.Payer);
  Row += ',';
  AppendCsvField(Row, r.Payee);
  Row += ',';
  Row += std::to_string(r.TagCount);
  Row += ',';
  AppendCsvField(Row, Joined(r.Errors));
  Row += ',';
  AppendCsvField(Row, r.ParseError);
  for (const auto& c : Cells) {
    Row += ',';
    AppendCsvField(Row, c);
  }
  Row += "\r\n";
  Emit(Row, Body->File());
  RowEnds.push_back(BodyBytes - 2);
  RowCodes.push_back(static_cast<uint32_t>(Cells.size()));
}

void TExporter::CopyBody() {
  std::FILE* f = Body->File();
  WriteAll(f, Pending);
  Pending.clear();
  if (std::fflush(f) != 0 || std::fseek(f, 0, SEEK_SET) != 0) throw EReport(3, "cannot read back a temporary file");
  const uint32_t all = static_cast<uint32_t>(Codes.size());
  std::string chunk;
  uint64_t at = 0;
  auto copy = [&](uint64_t upTo) {
    while (at < upTo) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(upTo - at, 1 << 20));
      chunk.resize(n);
      if (std::fread(&chunk[0], 1, n, f) != n) throw EReport(3, "cannot read back a temporary file");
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
  std::string head;
  for (size_t k = 0; k < 14; ++k) head += std::string(k ? "," : "") + kExportColumns[k];
  for (const auto& t : CodeTitles) {
    head += ',';
    AppendCsvField(head, t);
  }
  head += "\r\n";
  if (Encoding == TCsvEncoding::Utf8Bom) Out.Write("\xEF\xBB\xBF");
  Emit(head, nullptr);
  CopyBody();
}

}  // namespace report
