// job_bench: the job's own work per line, without any file.
//
//   build/bench/job_bench
//
// parseUpload cuts the record out of one upload-log line, as the pass does
// for every new upload.  scanFileList is the test every line of a copied
// file list gets (does it name the uploaded file?), and rewriteEntry the
// rewrite of the one line that does, for each layout a list may have.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "job/list/file_list_line.h"
#include "job/pass/parse_upload_line.h"
#include "testing/direct_statements.h"

namespace tagsmith {
namespace {

void parseUpload(benchmark::State& state) {
  const std::vector<Text> logLines = {
      "Ann Archer UL D:\\FILES\\AREA003\\TIDEPOOL.ZIP (48211b), Dec-18-93 19:42:10",
      "Ben Okafor UL D:\\GAMES\\STARHOP.ZIP (120934b), Dec-19-93 08:15:55",
      "Carla Mendes UL /srv/bbs/files/uploads/bbsmap26.zip (30117b), Dec-21-93 17:30:02",
  };
  DirectStatements statements;
  UploadRecord record;
  std::size_t bytes = 0;
  const auto echo = [](const Text& text) { benchmark::DoNotOptimize(text); };
  for (auto _ : state) {
    for (const Text& line : logLines) {
      parseUploadLine(line, record, statements, echo);
      bytes += line.bytes().size();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(logLines.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

UploadRecord recordFor(const Text& fileName) {
  UploadRecord record;
  record.fileName = fileName;
  record.tagText = "Uploader: Ann Archer on Dec-18-93";
  record.directory = "D:\\FILES\\AREA003\\";
  return record;
}

void scanFileList(benchmark::State& state) {
  std::vector<Text> list;
  for (int n = 0; n < 1000; ++n) {
    list.push_back(Text::fromBytes(n % 3 == 2 ? "                    | the description goes on"
                                              : "TID" + std::to_string(10000 + n) +
                                                    ".ZIP [  12] A file of the board"));
  }
  const UploadRecord record = recordFor("TID10500.ZIP");
  std::size_t bytes = 0;
  for (auto _ : state) {
    int named = 0;
    for (const Text& line : list) {
      named += namesFile(line, record.fileName) ? 1 : 0;
      bytes += line.bytes().size();
    }
    benchmark::DoNotOptimize(named);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void rewriteEntry(benchmark::State& state, const char* line) {
  const Text entry = line;
  const UploadRecord record = recordFor("TIDEPOOL.ZIP");
  for (auto _ : state) benchmark::DoNotOptimize(taggedLine(entry, record));
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(parseUpload);
BENCHMARK(scanFileList);
BENCHMARK_CAPTURE(rewriteEntry, counter, "TIDEPOOL.ZIP  [  12] Tide tables for the coast");
BENCHMARK_CAPTURE(rewriteEntry, plain, "TIDEPOOL.ZIP Tide tables for the coast");
BENCHMARK_CAPTURE(rewriteEntry, tagged_already,
                  "TIDEPOOL.ZIP [   0] Uploader: Ann Archer on Dec-18-93 Tide tables");

}  // namespace
}  // namespace tagsmith

BENCHMARK_MAIN();
