// The interactive panel's conditions on documents, typed at its prompts: the
// filter (Shift+F7) and selection by condition (Gray+, Gray-) read the same
// small language. Conditions are separated by blanks and all must hold:
//
//   type=01            the type, whole          payer=40702*   a code's start
//   number=105         number>=100 number=100..200
//   amount>=1000       amount=100..250.50       (< <= = >= > and ranges)
//   date=01.12.2026    date=01.12..05.12        (no year: any year)
//   date=2026-12-01    date=""                  (no date)
//   errors   clean     text=Возврат             (in any tag value, any case)
//   !payee=4070*       ! before a condition turns it round
//
// payer, payee and creator are the client codes; a value with blanks is
// quoted, "a ""quoted"" word". A range's ends are both included, and either
// may be left open (amount=1000..). Every figure a condition reads comes from
// the host's reading of the file (TDocFields), never from the panel's texts.
#ifndef JX_HOST_LIVE_QUERY_H
#define JX_HOST_LIVE_QUERY_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/panel/figures.h"

namespace host {

// Where a condition text cannot be read: the place, in characters from 0,
// and why (UTF-8, in the language of the run).
struct TQueryError {
  size_t At = 0;
  std::string Why;
};

class TDocQuery {
 public:
  // Reads text (UTF-8); false, with the error, when it cannot be read (the
  // query is then empty).
  bool Parse(const std::string& text, TQueryError& error);
  bool Empty() const { return Conds.empty(); }
  const std::string& Text() const { return Typed; }
  // Whether any condition needs the documents' tag values (text=).
  bool NeedsTags() const;

  // Ties the conditions to one reading's fields (the ids of the texts they
  // name) before Match is asked about its documents.
  void Bind(const TDocFields& fields);
  // Whether document i passes every condition. source is the reading the
  // fields were made from, for conditions on tag values.
  bool Match(const TDocFields& fields, size_t i, report::TDocSource* source) const;

 private:
  enum class TKind { Type, Payer, Payee, Creator, Number, Amount, Date, Errors, Clean, Text };
  struct TCond {
    TKind Kind = TKind::Errors;
    bool Not = false;
    // Texts: the value, whole or (Prefix) its start; bound to the texts'
    // ids that match.
    std::string Value;
    bool Prefix = false;
    std::vector<bool> Ids;
    // Figures: both ends included; a date is yyyymmdd, or mmdd without year.
    bool HasLow = false, HasHigh = false;
    int64_t Low = 0, High = 0;
    bool NoYear = false, NoDate = false;
    std::vector<int64_t> DayOfId;  // the date key of each date text's id (-1: none)
    std::string Needle;            // text=: Windows-1251, letters in lower case
  };
  bool Holds(const TCond& c, const TDocFields& f, size_t i, report::TDocSource* source) const;

  std::string Typed;
  std::vector<TCond> Conds;
};

}  // namespace host

#endif  // JX_HOST_LIVE_QUERY_H
