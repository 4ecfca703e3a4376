/*
 * Compares two versions of a documents file by pairing documents of equal number, type and date,
 * and writes what was added, removed or changed. The constructor walks the old version and chains
 * its documents by key, then walks the new one, where each document takes the first unpaired old
 * one of its key. Documents left without a partner are added or removed ones; pairs whose lines
 * differ are parsed in full and compared. Results are kept as indexes and tallies, so Write reads
 * the listed documents again through both sources.
 */
#include "host/report/diff.h"

#include <functional>
#include <unordered_map>

#include "host/report/jsonout.h"
#include "host/texts/texts.h"

namespace host::report {

namespace {

// Ends a chain and marks an empty one, so slot numbers must stay below it.
constexpr uint32_t kNone = UINT32_MAX;

// The unpaired old documents of one key, in file order, as a chain through
// the slots.
struct TChain {
  // Both are kNone for an empty chain, which is also how TKeyTable creates a new value; otherwise
  // both name a slot.
  uint32_t Head = kNone, Tail = kNone;
};

// A walk through one version, in file order: each document's key, figures
// and type (all a filter, a tally and the pairing read), with its line; the
// keys of documents a few ahead are fetched first.
class TKeyWalk : public TDocVisitor {
 public:
  // Filter and table are held by reference and must outlive the walk.
  TKeyWalk(const TDocFilter& filter, TKeyTable<TChain>& chains) : Filter(filter), Chains(chains) {}
  void Parse(TDocParser& p, std::string_view line, size_t i, TDocSlot& s) override {
    p.SummarizeKey(line, i, s.Rec);
    // Keep carries the filter's verdict, drawn from the key summary alone without a full parse of
    // the tags.
    s.Keep = Filter.Match(s.Rec);
  }
  // Each must be set before the walk starts, as calling an empty std::function throws.
  void Take(TDocSlot& s, std::string_view line) override { Each(s.Rec, line); }
  void Coming(const TDocSlot& s) override { Chains.Prefetch(s.Rec.Number, s.Rec.DateValue, s.Rec.Type); }
  std::function<void(const TDocRecord&, std::string_view)> Each;

 private:
  const TDocFilter& Filter;
  TKeyTable<TChain>& Chains;
};

// Signed overflow is undefined in C++, so the builtin checks the subtraction. A difference beyond
// 64 bits, such as INT64_MAX minus -1, ends in an error instead of a wrong sum.
int64_t Minus(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_sub_overflow(a, b, &r))
    throw EHost(ExitRefused, Say(TText::DiffOverflow));
  return r;
}

// Only a positive number needs its sign added: 3 gives "+3", 0 gives "0" and -2 gives "-2".
std::string Signed(int64_t v) { return (v > 0 ? "+" : "") + std::to_string(v); }
std::string SignedMoney(int64_t v) { return (v > 0 ? "+" : "") + MoneyText(v); }

TJsonValue SideJson(const TTally& t) {
  TJsonValue j;
  j["documents"] = t.Documents;
  j["clean"] = t.Clean;
  // Taken as a difference because a document with both a parse error and a tag error would count
  // twice if the two error counts were added.
  j["with_errors"] = t.Documents - t.Clean;
  j["sum_clean"] = MoneyText(t.SumClean);
  j["sum_with_errors"] = MoneyText(t.SumWithErrors);
  return j;
}

// "46 documents; clean 17 for 30459327.37, with errors 29 for 17552.00"
// (documents is the count as shown, n the count that chooses the word's form.)
std::string SideText(int64_t n, const std::string& documents, const std::string& clean, const std::string& sumClean,
                     const std::string& withErrors, const std::string& sumWithErrors) {
  return SayCountAs(TText::DiffSide, n, documents, Say(TText::DiffCountFor, clean, sumClean),
                    Say(TText::DiffCountFor, withErrors, sumWithErrors));
}

std::string SideText(const TTally& t) {
  return SideText(static_cast<int64_t>(t.Documents), std::to_string(t.Documents), std::to_string(t.Clean), MoneyText(t.SumClean),
                  std::to_string(t.Documents - t.Clean), MoneyText(t.SumWithErrors));
}

}  // namespace

// Tags are paired by code and occurrence, not by position among other codes. If the old side has
// code A with values x, y and the new side has A with y only, the result is A changed from x to y
// and a second A removed. Changes come in the old tags' order, followed by tags found only on the
// new side.
std::vector<TTagChange> CompareTags(const TDocRecord& o, const TDocRecord& n) {
  // Occurrence k of a code on each side, in the order met.
  auto occurrences = [](const TDocRecord& r) {
    // The values are pointers into r.Tags, so both records must stay unchanged until the
    // comparison ends.
    std::vector<std::pair<std::pair<std::string, size_t>, const std::string*>> v;
    std::unordered_map<std::string, size_t> seen;
    // The post-increment numbers the occurrences of a code from 0.
    for (const auto& t : r.Tags) v.push_back({{t.Code, seen[t.Code]++}, &t.Value});
    return v;
  };
  auto ov = occurrences(o), nv = occurrences(n);
  std::vector<TTagChange> r;
  // Marks new tags that have found their partner; those still unmarked after the loop are
  // additions.
  std::vector<bool> used(nv.size(), false);
  for (const auto& a : ov) {
    TTagChange c;
    c.Code = a.first.first;
    c.HasOld = true;
    c.Old = *a.second;
    for (size_t k = 0; k < nv.size(); ++k)
      if (!used[k] && nv[k].first == a.first) {
        used[k] = true;
        c.HasNew = true;
        c.New = *nv[k].second;
        break;
      }
    if (!c.HasNew || c.Old != c.New) r.push_back(std::move(c));
  }
  for (size_t k = 0; k < nv.size(); ++k)
    if (!used[k]) {
      TTagChange c;
      c.Code = nv[k].first.first;
      c.HasNew = true;
      c.New = *nv[k].second;
      r.push_back(std::move(c));
    }
  return r;
}

// Number, type and date are not compared, since a pair already shares its key. Different tag
// counts settle the matter early, and also guarantee that the loop below can index both lists by
// the same k.
bool SameDocument(const TDocRecord& a, const TDocRecord& b) {
  // Two tags of one summary field (a dictionary may name two codes the
  // amount) that change places change the document, though each tag keeps
  // its value.
  if (a.Amount != b.Amount || a.AmountUnreadable != b.AmountUnreadable || a.Payer != b.Payer ||
      a.Payee != b.Payee || a.Creator != b.Creator || a.SubType != b.SubType || a.Tags.size() != b.Tags.size())
    return false;
  // Mostly the tags stand in the same order.
  bool inOrder = true;
  for (size_t k = 0; k < a.Tags.size() && inOrder; ++k)
    inOrder = a.Tags[k].Code == b.Tags[k].Code && a.Tags[k].Value == b.Tags[k].Value;
  // The costlier comparison runs only when the order or a value differs. Tags A, B against B, A
  // with equal values give no change, so the documents still count as the same.
  return inOrder || CompareTags(a, b).empty();
}

TDiff::TDiff(TDocSource& oldSrc, TDocSource& newSrc, const TDocFilter& filter) : Old(oldSrc), New(newSrc) {
  TKeyTable<TChain> chains;
  std::vector<uint32_t> next;   // per old slot: the next unpaired slot of its key
  std::vector<uint32_t> index;  // per old slot: the document's index
  std::vector<bool> paired;
  TDocRecord o, n;
  TKeyWalk oldWalk(filter, chains);
  oldWalk.Each = [&](const TDocRecord& r, std::string_view) {
    OldTally.Add(r);
    // Slots count only the documents taken, so with a filter they differ from file indexes:
    // documents 0, 4 and 9 get slots 0, 1 and 2, and index leads back.
    const uint32_t slot = static_cast<uint32_t>(index.size());
    index.push_back(static_cast<uint32_t>(r.Index));
    next.push_back(kNone);
    paired.push_back(false);
    bool added = false;
    TChain& c = chains.Get(KeyOf(r), added);
    // Appending at the tail keeps file order within a key. Slots 2 and 5 of one key give Head 2,
    // Tail 5 and next[2] = 5.
    if (c.Tail == kNone)
      c.Head = slot;
    else
      next[c.Tail] = slot;
    c.Tail = slot;
  };
  // The old version must be walked to its end first, as pairing needs complete chains.
  Old.Walk(oldWalk);
  // The new file's documents are paired in file order, each line held while
  // it is taken.
  TKeyWalk walk(filter, chains);
  walk.Each = [&](const TDocRecord& r, std::string_view line) {
    const size_t j = r.Index;
    NewTally.Add(r);
    TChain* hit = chains.Find(KeyOf(r));
    // A key whose chain is used up counts like an unknown one: with two old documents of a key and
    // three new ones, the third new one is added.
    if (!hit || hit->Head == kNone) {
      Added.push_back(j);
      return;
    }
    TChain& c = *hit;
    const uint32_t slot = c.Head;
    // Taking the head off the chain means an old document is paired at most once.
    c.Head = next[slot];
    if (c.Head == kNone) c.Tail = kNone;
    paired[slot] = true;
    const size_t i = index[slot];
    // Equal lines are equal documents; only differing ones are parsed again.
    if (Old.LineBytes(i) == line) return;
    Old.Read(i, o);
    New.Parser().Read(line, j, n);
    // Holds the old index and then the new one; Write relies on that order. The list follows the
    // new file.
    if (!SameDocument(o, n)) Changed.emplace_back(i, j);
  };
  New.Walk(walk);
  // Slots were given in file order, so the removed documents come out in the old file's order.
  for (size_t s = 0; s < index.size(); ++s)
    if (!paired[s]) Removed.push_back(index[s]);
}

void TDiff::Write(TOutput& out, bool json, const std::string& oldName, const std::string& newName,
                  const TDocFilter& filter) {
  TDocRecord o, n;
  // The caller names the line's key, so a reader can tell which version the line number belongs
  // to.
  auto docJson = [](const TDocRecord& r, const char* lineKey) {
    TJsonValue d;
    d[lineKey] = r.Line;
    d["number"] = r.Number;
    d["type"] = r.Type;
    d["date"] = r.Date;
    d["amount"] = AmountJson(r);
    d["clean"] = !r.HasErrors();
    return d;
  };
  auto docText = [](const TDocRecord& r) {
    return Say(TText::DocWithDate, std::to_string(r.Number), TerminalText(r.Type),
               r.Date.empty() ? Say(TText::NoneValue) : r.Date, AmountWords(r)) +
           (r.HasErrors() ? Say(TText::DiffWithErrors) : std::string());
  };
  const int64_t dDocs = NewTally.Documents - OldTally.Documents;
  const int64_t dClean = NewTally.Clean - OldTally.Clean;
  const int64_t dErr = (NewTally.Documents - NewTally.Clean) - (OldTally.Documents - OldTally.Clean);
  // Both sums are subtracted before the first write, so an overflow raises its error before any
  // part of the report is out.
  const int64_t dSumClean = Minus(NewTally.SumClean, OldTally.SumClean);
  const int64_t dSumErr = Minus(NewTally.SumWithErrors, OldTally.SumWithErrors);
  // A filter that matches no document of either file is told, as check
  // tells it.
  const std::string none = filter.Active() && OldTally.Documents == 0 && NewTally.Documents == 0
                               ? Say(TText::NoMatch, filter.Describe())
                               : std::string();

  if (json) {
    out.Write("{\"old\": " + JsonText(oldName) + ", \"new\": " + JsonText(newName) + ",\n\"added\": [");
    for (size_t k = 0; k < Added.size(); ++k) {
      // A summary is enough for added and removed documents; changed ones need Read, because their
      // tags are compared.
      New.Summarize(Added[k], n);
      out.Write(std::string(k ? ",\n" : "\n") + JsonText(docJson(n, "line_new")));
    }
    out.Write(std::string(Added.empty() ? "" : "\n") + "],\n\"removed\": [");
    for (size_t k = 0; k < Removed.size(); ++k) {
      Old.Summarize(Removed[k], o);
      out.Write(std::string(k ? ",\n" : "\n") + JsonText(docJson(o, "line_old")));
    }
    out.Write(std::string(Removed.empty() ? "" : "\n") + "],\n\"changed\": [");
    for (size_t k = 0; k < Changed.size(); ++k) {
      Old.Read(Changed[k].first, o);
      New.Read(Changed[k].second, n);
      TJsonValue d;
      d["line_old"] = o.Line;
      d["line_new"] = n.Line;
      // Number, type and date are given once, from the new document, as the pair was matched by
      // them.
      d["number"] = n.Number;
      d["type"] = n.Type;
      d["date"] = n.Date;
      d["amount_old"] = AmountJson(o);
      d["amount_new"] = AmountJson(n);
      d["clean_old"] = !o.HasErrors();
      d["clean_new"] = !n.HasErrors();
      TJsonValue tags = TJsonValue::array();
      for (const auto& c : CompareTags(o, n)) {
        TJsonValue t;
        t["code"] = c.Code;
        // Null means the tag is absent on that side, while an empty string is a tag with an empty
        // value.
        t["old"] = c.HasOld ? TJsonValue(c.Old) : TJsonValue(nullptr);
        t["new"] = c.HasNew ? TJsonValue(c.New) : TJsonValue(nullptr);
        tags.push_back(t);
      }
      d["tags"] = tags;
      out.Write(std::string(k ? ",\n" : "\n") + JsonText(d));
    }
    TJsonValue totals;
    totals["added"] = Added.size();
    totals["removed"] = Removed.size();
    totals["changed"] = Changed.size();
    totals["old"] = SideJson(OldTally);
    totals["new"] = SideJson(NewTally);
    TJsonValue diff;
    diff["documents"] = dDocs;
    diff["clean"] = dClean;
    diff["with_errors"] = dErr;
    diff["sum_clean"] = MoneyText(dSumClean);
    diff["sum_with_errors"] = MoneyText(dSumErr);
    totals["difference"] = diff;
    out.Write(std::string(Changed.empty() ? "" : "\n") + "],\n\"totals\": " + JsonText(totals) +
              ",\n\"filter\": " + JsonText(filter.Describe()) +
              ",\n\"note\": " + (none.empty() ? std::string("null") : JsonText(none)) +
              ",\n\"differ\": " + (Differ() ? "true" : "false") + "}\n");
    return;
  }
  out.Write(Say(TText::DiffOf, TerminalText(oldName), TerminalText(newName)) + "\n");
  // The text lists removed documents before added ones, the reverse of the JSON order.
  for (size_t i : Removed) {
    Old.Summarize(i, o);
    out.Write(Say(TText::DiffRemoved, std::to_string(o.Line), docText(o)) + "\n");
  }
  for (size_t j : Added) {
    New.Summarize(j, n);
    out.Write(Say(TText::DiffAdded, std::to_string(n.Line), docText(n)) + "\n");
  }
  for (const auto& p : Changed) {
    Old.Read(p.first, o);
    New.Read(p.second, n);
    std::string t = Say(TText::DiffChanged, std::to_string(o.Line), std::to_string(n.Line),
                        Say(TText::DocWithDate, std::to_string(n.Number), TerminalText(n.Type),
                            n.Date.empty() ? Say(TText::NoneValue) : n.Date, AmountWords(o) + " -> " + AmountWords(n))) +
                    "\n";
    for (const auto& c : CompareTags(o, n))
      t += "  " + TerminalText(c.Code) + ": " +
           (c.HasOld ? "\"" + TerminalText(c.Old) + "\"" : Say(TText::DiffAbsent)) + " -> " +
           (c.HasNew ? "\"" + TerminalText(c.New) + "\"" : Say(TText::DiffAbsent)) + "\n";
    out.Write(t);
  }
  std::string t;
  // When the filter matched nothing in either version, that is said instead of calling the
  // versions the same.
  if (!Differ()) t += (none.empty() ? Say(TText::DiffSame) : none) + "\n";
  t += Say(TText::DiffCounts, std::to_string(Added.size()), std::to_string(Removed.size()),
           std::to_string(Changed.size())) +
       "\n";
  t += Say(TText::DiffOld, SideText(OldTally)) + "\n";
  t += Say(TText::DiffNew, SideText(NewTally)) + "\n";
  // Reuses the wording of the two sides with signed figures, new minus old: going from 46
  // documents to 44 shows -2.
  t += Say(TText::DiffDifference,
           SideText(static_cast<int64_t>(dDocs), Signed(dDocs), Signed(dClean), SignedMoney(dSumClean), Signed(dErr), SignedMoney(dSumErr))) +
       "\n";
  out.Write(t);
}

}  // namespace host::report
