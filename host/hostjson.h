// A small JSON value for the host's machine-readable output: keys keep the
// order they were added in and the text form is fixed, so two builds can be
// compared byte for byte.
#ifndef JX_HOST_HOSTJSON_H
#define JX_HOST_HOSTJSON_H

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace host {

class TJson {
 public:
  enum class Kind { Null, Bool, Int, Text, Array, Object };
  TJson() = default;
  static TJson Null() { return TJson(); }
  static TJson Bool(bool v);
  static TJson Int(long long v);
  static TJson Text(const std::string& utf8);
  static TJson Array();
  static TJson Object();

  TJson& Add(const TJson& v);                        // to an array
  TJson& Add(const std::string& key, const TJson& v);  // to an object

  // Two-space indentation, one member per line, a final line end.
  std::string Dump() const;

 private:
  void DumpTo(std::string& out, int indent) const;
  Kind K = Kind::Null;
  bool B = false;
  long long I = 0;
  std::string S;
  std::vector<std::pair<std::string, TJson>> Members;  // arrays leave the keys empty
};

std::string JsonString(const std::string& utf8);

}  // namespace host

#endif  // JX_HOST_HOSTJSON_H
