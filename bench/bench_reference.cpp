/* The command reference: the shipped template filled with 600 commands in
   30 categories (about what the core list will grow to) and with 6,000 to
   show the growth; and the engine alone on a 10,000-row loop with a
   condition in every row. */

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench_support.h"
#include "jexa/reference.h"
#include "jx/tmpl/html_template.h"

namespace {

jx::Universe::CommandList commandList(int commands, int categories) {
  jx::Universe::CommandList list;
  const std::string doc = "name(a, b, c): what the command does, with <b> & the rest, in about eighty chars";
  for (int i = 0; i < commands; ++i) {
    // Integer division deals the commands out in contiguous, equal blocks: with 600 commands and
    // 30 categories, i 0 to 19 give category 0 and i 599 gives 17970 / 600 = 29.
    const int c = i * categories / commands;
    // Numbers run down, from cmd.name600 to cmd.name1 for 600 commands, so the list arrives out of
    // ascending order. Every seventh command, from the first, has an empty description.
    list.push_back(jx::Universe::Command("category" + std::to_string(c), "cmd.name" + std::to_string(commands - i),
                                         i % 7 ? doc : std::string()));
  }
  return list;
}

void BM_RenderReference(benchmark::State& state) {
  const jx::Universe::CommandList list = commandList(static_cast<int>(state.range(0)), 30);
  const std::string templatePath = bench::programFolder() + "../doc/ref/reference.tmpl";
  std::size_t bytes = 0;
  // An exception ends the run as a reported error instead of leaving the benchmark function.
  try {
    for (auto _ : state) {
      const std::string page = renderReference(list, "01/02/2003", templatePath);
      bytes = page.size();
      benchmark::DoNotOptimize(page.data());
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  state.counters["page_bytes"] = static_cast<double>(bytes);
}
// Both sizes keep 30 categories, so each holds 20 commands, then 200.
BENCHMARK(BM_RenderReference)->Arg(600)->Arg(6000)->Unit(benchmark::kMillisecond);

void BM_ProcessLoopWithCondition(benchmark::State& state) {
  const bench::TempFolder dir;
  const std::string file = dir.file("rows.tmpl");
  // The temporary stream closes at the end of this statement, so the text is on file before the
  // template opens it.
  std::ofstream(file.c_str()) << "<ul>\n<TMPL_LOOP rows><li><TMPL_IF __ODD__>odd<TMPL_ELSE>even</TMPL_IF> "
                                 "<TMPL_VAR name ESCAPE=HTML></li></TMPL_LOOP>\n</ul>\n";
  tmpl::html_template t(file);
  tmpl::loop_s rows;
  for (int i = 0; i < 10000; ++i) {
    tmpl::row_s row;
    // The angle brackets give ESCAPE=HTML work in every row.
    row("name") = "row <" + std::to_string(i) + ">";
    rows.push_back(row);
  }
  // Rows are set once, outside the timed loop.
  t("rows") = rows;
  try {
    for (auto _ : state) benchmark::DoNotOptimize(t.Process().data());
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_ProcessLoopWithCondition)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
