// Benchmarks of fixbuild's work on a list that fills the tables: 1,000 fixes
// with names of 33 characters. With --write-list=PATH it writes that list
// instead, for the whole-program comparisons of bench/parts/fixbuild.sh.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos_file.h"
#include "dos/file_change.h"
#include "dos/host/host.h"
#include "dos/machine.h"
#include "generator/fix_database.h"
#include "generator/fix_list.h"

namespace {

// A user's list at the limits: names of place words, as users name their
// fixes, so that names share first words as real ones do.
std::string full_list() {
  static const char* const kWords[] = {
      "ALPINE", "BAYOU",    "CANYON", "DELTA",    "EASTERN", "FALLS",  "GRANITE", "HARBOR",
      "ISLAND", "JUNCTION", "KNOLL",  "LAKESIDE", "MEADOW",  "NORTH",  "ORCHARD", "PRAIRIE",
      "QUARRY", "RIVER",    "SUMMIT", "TIMBER",   "UPPER",   "VALLEY", "WESTERN", "YARD",
      "ZENITH", "BRIDGE",   "TOWER",  "CROSSING", "RIDGE",   "BEACON", "CHAPEL",  "DAM",
      "FERRY",  "GAP",      "HILL",   "INLET",    "MILL",    "PASS",   "POINT",   "REEF"};
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t range) {
    // The shift drops the lowest eight bits, which repeat after short cycles in a generator of
    // this kind. Of the 31 bits kept, 23 remain, enough for the largest range asked for, 65536.
    seed = (seed * 1103515245u + 12345u) & 0x7fffffffu;
    return (seed >> 8) % range;
  };
  std::string list;
  for (int i = 0; i < vtr::kMaxFixes; ++i) {
    std::string name;
    while (name.size() < vtr::kMaxNameLength) {
      name += kWords[next(sizeof kWords / sizeof kWords[0])];
      name += ' ';
    }
    name.resize(vtr::kMaxNameLength);
    // When the cut falls just after a word, the last character is the space behind it. X takes its
    // place, so the name fills its whole length without ending in a space.
    if (name.back() == ' ') name.back() = 'X';
    // The line takes 31 characters: 5 for the U and its spaces, 20 digits, 4 spaces between the
    // numbers, and CR LF. With the closing null that is 32 of the 40.
    char u_line[40];
    std::snprintf(u_line, sizeof u_line, "U    %04X %04X %04X %04X %04X\r\n", next(65536),
                  next(65536), next(65536), next(65536), next(65536));
    list += u_line + name + "\r\n";
  }
  return list;
}

bool write_host_file(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The file is closed even after a short write. A failed close counts too, because buffered bytes
  // may reach the disk only then.
  return std::fclose(file) == 0 && ok;
}

struct Fixes {
  std::unique_ptr<vtr::FixTable> table{new vtr::FixTable()};
  std::unique_ptr<unsigned char[]> bytes{new unsigned char[vtr::kDataAreaSize]};
  vtr::DataArea data;

  // Empties the table and the data area first, so that one Fixes can be read into repeatedly.
  // Anything but a complete, full list aborts the run, so no time is reported for a partial one.
  void read() {
    *table = vtr::FixTable();
    data.bytes = bytes.get();
    data.used = 0;
    dos::DosFile input;
    if (!input.open("MINE.IN", dos::OpenMode::kRead, dos::DataMode::kText) ||
        vtr::read_fix_list(input, table.get(), &data).end != vtr::ListEnd::kComplete ||
        table->count != vtr::kMaxFixes) {
      std::abort();
    }
  }
};

void BM_ReadFixList(benchmark::State& state) {
  Fixes fixes;
  for (auto _ : state) {
    fixes.read();
    benchmark::DoNotOptimize(fixes.table->sort_key);
  }
}
BENCHMARK(BM_ReadFixList);

void BM_SortFixNames(benchmark::State& state) {
  Fixes fixes;
  fixes.read();
  for (auto _ : state) {
    std::vector<int> order = vtr::sort_fix_names(*fixes.table);
    benchmark::DoNotOptimize(order.data());
  }
}
BENCHMARK(BM_SortFixNames);

void BM_ReadAndWriteDatabase(benchmark::State& state) {
  Fixes fixes;
  for (auto _ : state) {
    // Each pass reads the list again, so this time includes what BM_ReadFixList measures; the
    // difference between the two is the cost of the database.
    fixes.read();
    dos::FileChange change;
    dos::DosFile* output =
        change.lock("MINE.VTR") ? change.write_anew(dos::DataMode::kBinary) : nullptr;
    if (output == nullptr || !vtr::write_fix_database(*output, fixes.table.get(), fixes.data) ||
        !change.commit()) {
      std::abort();
    }
  }
}
BENCHMARK(BM_ReadAndWriteDatabase);

}  // namespace

int main(int argc, char** argv) {
  const std::string kWriteList = "--write-list=";
  // This comes before the change of folder, so a relative PATH is taken from the caller's folder.
  if (argc == 2 && std::strncmp(argv[1], kWriteList.c_str(), kWriteList.size()) == 0) {
    return write_host_file(argv[1] + kWriteList.size(), full_list()) ? 0 : 1;
  }
  // The benchmarks work in a folder of their own.
  char folder[] = "/tmp/fixbuild-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0 ||
      !write_host_file("MINE.IN", full_list())) {
    std::perror("fixbuild_bench");
    return 1;
  }
  // Started in that folder with no drives, as fixbuild is.
  dos::RealHost host;
  dos::Machine machine(host, dos::DriveSource::kNone);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // rmdir removes only an empty folder, so the files go first. MINE.VTR may be absent, when a
  // filter left out the benchmark that writes it; the result of remove is ignored.
  std::remove("MINE.IN");
  std::remove("MINE.VTR");
  rmdir(folder);
  return 0;
}
