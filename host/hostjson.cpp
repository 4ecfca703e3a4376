/*
 * Builds a tree of JSON values and writes it out as indented text. A value is made by one of the
 * static functions, filled with Add when it is an array or object, and turned into text by Dump,
 * which walks the tree through DumpTo. Both containers share one member list, and the kind alone
 * decides whether keys are written.
 */
#include "host/hostjson.h"

#include <cstdio>

namespace host {

TJson TJson::Bool(bool v) {
  TJson j;
  j.K = Kind::Bool;
  j.B = v;
  return j;
}

TJson TJson::Int(long long v) {
  TJson j;
  j.K = Kind::Int;
  j.I = v;
  return j;
}

TJson TJson::Text(const std::string& utf8) {
  TJson j;
  j.K = Kind::Text;
  j.S = utf8;
  return j;
}

TJson TJson::Array() {
  TJson j;
  j.K = Kind::Array;
  return j;
}

TJson TJson::Object() {
  TJson j;
  j.K = Kind::Object;
  return j;
}

TJson& TJson::Add(const TJson& v) {
  // The value is copied in, so a child must be complete before it is added.
  Members.emplace_back(std::string(), v);
  return *this;
}

TJson& TJson::Add(const std::string& key, const TJson& v) {
  // Keys are not compared: adding one twice writes it twice.
  Members.emplace_back(key, v);
  return *this;
}

std::string JsonString(const std::string& utf8) {
  std::string r = "\"";
  for (char c : utf8) {
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': r += "\\\""; break;
      case '\\': r += "\\\\"; break;
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      case '\t': r += "\\t"; break;
      default:
        // The unsigned copy matters: as a signed char, the UTF-8 bytes from 0x80 up would be
        // negative and be escaped one by one.
        if (u < 0x20 || u == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", u);
          r += buf;
        } else {
          r += c;
        }
    }
  }
  return r + "\"";
}

void TJson::DumpTo(std::string& out, int indent) const {
  switch (K) {
    case Kind::Null: out += "null"; return;
    case Kind::Bool: out += B ? "true" : "false"; return;
    case Kind::Int: out += std::to_string(I); return;
    case Kind::Text: out += JsonString(S); return;
    case Kind::Array:
    case Kind::Object: {
      bool obj = K == Kind::Object;
      if (Members.empty()) {
        out += obj ? "{}" : "[]";
        return;
      }
      out += obj ? "{\n" : "[\n";
      // The opening bracket goes where the caller's text stands, so indent applies only to the
      // closing one; members stand two further in.
      std::string pad(static_cast<size_t>(indent + 2), ' ');
      for (size_t i = 0; i < Members.size(); ++i) {
        out += pad;
        if (obj) out += JsonString(Members[i].first) + ": ";
        Members[i].second.DumpTo(out, indent + 2);
        out += i + 1 < Members.size() ? ",\n" : "\n";
      }
      out += std::string(static_cast<size_t>(indent), ' ') + (obj ? "}" : "]");
      return;
    }
  }
}

std::string TJson::Dump() const {
  std::string out;
  DumpTo(out, 0);
  return out + "\n";
}

}  // namespace host
