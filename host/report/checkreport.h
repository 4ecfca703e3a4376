// The reconciliation report of one documents file: counts and sums kept
// apart for clean documents and those with errors, per type and per chosen
// field, the documents with errors with their lines, duplicates and what is
// wrong with the file as a whole. Documents arrive one by one and those with
// errors are written as they come, so a file of any size streams through.
#ifndef JX_HOST_REPORT_CHECKREPORT_H
#define JX_HOST_REPORT_CHECKREPORT_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/report/docfile.h"
#include "host/report/jsonout.h"
#include "host/term/outfile.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"

namespace host::report {

// Counts and sums of a set of documents. A document is clean when it parsed
// to its end and no tag has an error.
struct TTally {
  int64_t Documents = 0, Clean = 0, WithParseError = 0, WithTagErrors = 0;
  int64_t SumClean = 0, SumWithErrors = 0;
  // Documents with an amount tag that is no whole number of kopecks: they
  // are in no sum, whatever other amount tag the line holds, so the report
  // says how many there are.
  int64_t AmountsNotReadable = 0;
  void Add(const TDocRecord& r);
  // Adds another set's counts and sums (those of another file), the sums
  // kept apart as they are.
  void Merge(const TTally& o);
};
// Adds the tallies of o to those of into, value by value.
void MergeTallies(std::map<std::string, TTally>& into, const std::map<std::string, TTally>& o);

// The fields a report groups by.
enum class TGroupField { Type, Payer, Payee, Creator, Date };
// "type", "payer", "payee", "creator" or "date"; false for any other.
bool ParseGroupField(const std::string& name, TGroupField& field);
const char* GroupFieldName(TGroupField field);
// Every field's name, in the table's order.
std::vector<std::string> GroupFieldNames();
// The document's value of the field (payer, payee and creator are the
// client codes of the summary).
const std::string& GroupValue(const TDocRecord& r, TGroupField field);
// Documents counted by their value of one field, in the order of the values:
// what check --group-by reports, and the panel's value counts.
using TGroupTallies = std::map<std::string, TTally>;
void AddToGroup(TGroupTallies& groups, TGroupField field, const TDocRecord& r);

// The key two documents are the same by: number, type and creation date.
struct TDocKey {
  int32_t Number = 0;
  uint64_t Date = 0;
  std::string Type;
  bool operator==(const TDocKey& o) const { return Number == o.Number && Date == o.Date && Type == o.Type; }
  bool Empty() const { return Number == 0 && Date == 0 && Type.empty(); }
};

// Documents' keys, each with a value, in one flat table with open
// addressing: a million documents must cost neither a million small
// allocations nor a cache miss for each of their nodes. A type's text is
// kept once, by number.
template <class V>
class TKeyTable {
 public:
  // The value of key, null when it is absent.
  V* Find(const TDocKey& key) {
    const uint32_t type = TypeOf(key.Type, false);
    if (type == 0 || Slots.empty()) return nullptr;
    for (size_t i = Home(key.Number, key.Date, type);; i = (i + 1) & Mask) {
      TSlot& s = Slots[i];
      if (s.Type == 0) return nullptr;
      if (s.Type == type && s.Number == key.Number && s.Date == key.Date) return &s.Value;
    }
  }
  // The value of key; a new one is added as V(), and Added says so.
  V& Get(const TDocKey& key, bool& Added) {
    if (2 * (Used + 1) > Slots.size()) Grow();
    const uint32_t type = TypeOf(key.Type, true);
    for (size_t i = Home(key.Number, key.Date, type);; i = (i + 1) & Mask) {
      TSlot& s = Slots[i];
      if (s.Type == 0) {
        s.Type = type;
        s.Number = key.Number;
        s.Date = key.Date;
        s.Value = V();
        ++Used;
        Added = true;
        return s.Value;
      }
      if (s.Type == type && s.Number == key.Number && s.Date == key.Date) {
        Added = false;
        return s.Value;
      }
    }
  }
  size_t size() const { return Used; }
  // Starts fetching the slot where key is looked for first, for a lookup
  // soon after: with a million keys nearly every lookup misses the cache.
  void Prefetch(int32_t number, uint64_t date, const std::string& typeText) {
    if (Slots.empty()) return;
    const uint32_t type = TypeOf(typeText, false);
    if (type != 0) __builtin_prefetch(&Slots[Home(number, date, type)]);
  }

 private:
  struct TSlot {
    uint64_t Date = 0;
    int32_t Number = 0;
    uint32_t Type = 0;  // from 1; 0 marks a free slot
    V Value{};
  };

  size_t Home(int32_t number, uint64_t date, uint32_t type) const {
    uint64_t h = (static_cast<uint64_t>(static_cast<uint32_t>(number)) << 32 | type) * 0x9E3779B97F4A7C15ULL;
    h ^= date * 0xC2B2AE3D27D4EB4FULL;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 32;
    return static_cast<size_t>(h) & Mask;
  }
  uint32_t TypeOf(const std::string& type, bool add) {
    // A file mostly holds few types, in runs.
    if (LastType != 0 && type == Types[LastType - 1]) return LastType;
    auto hit = TypeIds.find(type);
    if (hit == TypeIds.end()) {
      if (!add) return 0;
      Types.push_back(type);
      hit = TypeIds.emplace(type, static_cast<uint32_t>(Types.size())).first;
    }
    return LastType = hit->second;
  }
  void Grow() {
    std::vector<TSlot> old(Slots.empty() ? 64 : 2 * Slots.size());
    old.swap(Slots);
    Mask = Slots.size() - 1;
    for (TSlot& o : old) {
      if (o.Type == 0) continue;
      size_t i = Home(o.Number, o.Date, o.Type);
      while (Slots[i].Type != 0) i = (i + 1) & Mask;
      Slots[i] = std::move(o);
    }
  }

  std::vector<TSlot> Slots;
  size_t Mask = 0, Used = 0;
  std::vector<std::string> Types;
  std::unordered_map<std::string, uint32_t> TypeIds;
  uint32_t LastType = 0;
};

// The pieces of a check's report that a report over many files writes too:
// the heading of a --group-by field's list, the totals as JSON, a tally
// under a type or a group's value as JSON (keyName "type" and sumName
// "sum", or "value" and "sum_clean") and as a line of the text.
TText GroupHeading(TGroupField field);
TJsonValue TotalsJson(const TTally& t);
TJsonValue TallyJson(const char* keyName, const std::string& key, const char* sumName, const TTally& tally);
std::string TallyLine(const std::string& key, const TTally& tally);
// The text report's totals, both sums, the documents in no sum, and the
// lists per type and per --group-by field.
std::string TalliesText(const TTally& All, const std::map<std::string, TTally>& ByType,
                        const std::vector<TGroupField>& GroupBy, const std::vector<TGroupTallies>& Groups);

TDocKey KeyOf(const TDocRecord& r);
// "number 105, type 01 and date 2026-12-02" for messages.
std::string KeyText(const TDocKey& k);

class TCheckReport {
 public:
  // FileName is shown in the report as given (UTF-8).
  TCheckReport(TOutput& Out, bool Json, std::vector<TGroupField> GroupBy, std::string FileName);
  // The same report, its bytes handed to Write (a report of one of many
  // files, kept until those before it are written).
  TCheckReport(std::function<void(std::string_view)> Write, bool Json, std::vector<TGroupField> GroupBy,
               std::string FileName);
  ~TCheckReport();

  // Writes the report's opening.
  void Begin();
  // One document that passed the filter, in file order.
  void Add(const TDocRecord& r);
  // A document that Add will be given soon.
  void Coming(const TDocRecord& r) { FirstLine.Prefetch(r.Number, r.DateValue, r.Type); }
  // Writes totals, per-type sums, groups and warnings and ends the report.
  // Filter says what was asked for, for a report with no document in it.
  void Finish(const std::vector<std::string>& FileWarnings, const TDocFilter& Filter);

  const TTally& Totals() const { return All; }
  const std::map<std::string, TTally>& TypeTallies() const { return ByType; }
  // One table per --group-by field, in their order.
  const std::vector<TGroupTallies>& GroupTallies() const { return Groups; }
  // The file's warnings and then the duplicates, as Finish writes them.
  std::vector<std::string> AllWarnings(const std::vector<std::string>& FileWarnings) const;

 private:
  void WriteDocument(const TDocRecord& r);

  std::function<void(std::string_view)> Out;
  bool Json;
  std::vector<TGroupField> GroupBy;
  std::string FileName;
  TTally All;
  std::map<std::string, TTally> ByType;
  std::vector<TGroupTallies> Groups;
  TKeyTable<size_t> FirstLine;  // the line each key was first met on
  // The warnings on lines that repeat a key: every one for JSON, the first
  // kListedDuplicates for the text; DuplicateCount counts them all.
  static constexpr size_t kListedDuplicates = 5;
  std::vector<std::string> Duplicates;
  size_t DuplicateCount = 0;
  size_t Reported = 0;
};

}  // namespace host::report

#endif  // JX_HOST_REPORT_CHECKREPORT_H
