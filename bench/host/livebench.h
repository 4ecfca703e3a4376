// What the interactive panel's benchmarks share: the large documents file
// made of the sample's documents, and the host set up for the module.
// JX_SAMPLE names the sample (a compile definition of each benchmark).
#ifndef JX_BENCH_HOST_LIVEBENCH_H
#define JX_BENCH_HOST_LIVEBENCH_H

#include <fstream>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "host/core/context.h"
#include "host/core/store.h"
#include "host/term/files.h"

namespace bench {

// The sample's first 20 documents over and over (4 of them with errors), or
// with all every one of its documents, into a file of docs documents.
inline void WriteSampleDocs(const std::string& path, long docs, bool all) {
  std::ifstream in(std::string(JX_SAMPLE), std::ios::binary);
  std::string line, head;
  std::vector<std::string> lines;
  std::getline(in, head);
  while (std::getline(in, line) && line.compare(0, 3, "EOF") != 0 && (all || lines.size() < 20)) lines.push_back(line);
  std::ofstream out(path, std::ios::binary);
  out << head << "\n";
  for (long i = 0; i < docs; ++i) out << lines[static_cast<size_t>(i) % lines.size()] << "\n";
}

// The host's setup for the module at modulePath (a path of this system),
// in English, with its settings store in dir.
inline host::THostSetup BenchSetup(const std::string& modulePath, const std::string& dir) {
  host::THostSetup s;
  s.ModuleName = DosPath(modulePath);
  s.ModuleDir = host::DirOf(s.ModuleName);
  s.Language = "English";
  s.RootKey = host::SelectStore(dir + "/store");
  return s;
}

}  // namespace bench

#endif  // JX_BENCH_HOST_LIVEBENCH_H
