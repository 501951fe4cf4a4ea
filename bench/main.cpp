// Runs the benchmarks, then prints every target against its figure of this run.
#include <benchmark/benchmark.h>

#include "Figures.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  figures::PrintTargets();
  return 0;
}
