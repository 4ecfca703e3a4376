// The line parser as the tests and the fuzz targets drive it: a parser over a
// dictionary given as text, the full parse told as the listing's summary
// tells it, and whether two parses left the same records.
#ifndef JX_TESTS_ZVEN_PARSECHECK_H
#define JX_TESTS_ZVEN_PARSECHECK_H

#include <string>
#include <utility>

#include "zven/zven.h"
#include "zven/zvenini.h"

// A parser whose dictionary is the INI text DictText.
inline TxxZvenParser ParserOfText(const std::string& DictText) {
  TxxZvenIni Dict;
  Dict.LoadFromText(DictText);
  return TxxZvenParser(std::move(Dict));
}

// Parses Line into Tags, ErrCount and Info, and tells which of the four parse
// errors came (TxxZvenFault::None when none); Message gets the error's
// message, and is left empty when the line parses whole.
inline TxxZvenFault ParseFault(TxxZvenParser& Parser, const std::string& Line, TxxZvenTagArr& Tags,
                               int32_t& ErrCount, TxxZvenDocInfo& Info, std::string& Message) {
  Message.clear();
  try {
    Parser.ParseLine(Tags, ErrCount, Info, Line);
    return TxxZvenFault::None;
  } catch (const EZvenParseError_NotZvenString& e) {
    Message = e.Msg();
    return TxxZvenFault::NotZvenString;
  } catch (const EZvenParseError_BadEndOfZvenString& e) {
    Message = e.Msg();
    return TxxZvenFault::BadEndOfZvenString;
  } catch (const EZvenParseError_BadTagLength& e) {
    Message = e.Msg();
    return TxxZvenFault::BadTagLength;
  } catch (const EZvenParseError_BadTagLengthDefine& e) {
    Message = e.Msg();
    return TxxZvenFault::BadTagLengthDefine;
  }
}

// Every field of every tag and sub-tag alike.
inline bool SameTags(const TxxZvenTagArr& a, const TxxZvenTagArr& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const TxxZvenTag& x = a[i];
    const TxxZvenTag& y = b[i];
    if (x.Code != y.Code || x.Header != y.Header || x.Value != y.Value || x.LDescr != y.LDescr ||
        x.SDescr != y.SDescr || x.Mask != y.Mask || x.ErrText != y.ErrText || x.DefVal != y.DefVal ||
        x.SubTags.size() != y.SubTags.size())
      return false;
    for (size_t k = 0; k < x.SubTags.size(); ++k) {
      const TxxZvenSubTag& p = x.SubTags[k];
      const TxxZvenSubTag& q = y.SubTags[k];
      if (p.LDescr != q.LDescr || p.SDescr != q.SDescr || p.SubLen != q.SubLen || p.DefVal != q.DefVal ||
          p.Value != q.Value)
        return false;
    }
  }
  return true;
}

// Every summary field alike.
inline bool SameInfo(const TxxZvenDocInfo& a, const TxxZvenDocInfo& b) {
  return a.Signature == b.Signature && a.DocType == b.DocType && a.DocSubType == b.DocSubType &&
         a.DocNumber == b.DocNumber && a.CrDate.dwLowDateTime == b.CrDate.dwLowDateTime &&
         a.CrDate.dwHighDateTime == b.CrDate.dwHighDateTime && a.Sum == b.Sum && a.CrClCode == b.CrClCode &&
         a.SdClCode == b.SdClCode && a.RcClCode == b.RcClCode;
}

#endif  // JX_TESTS_ZVEN_PARSECHECK_H
