#pragma once
// A console reporter that remembers each benchmark's time per iteration (the fastest of its
// repetitions), so that a benchmark program can print the ratios its goals are stated in after the
// usual table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.iterations <= 0) continue;
      // With repetitions the fastest one stands: time lost to other work on the machine only adds.
      benchmark::BenchmarkName key = r.run_name;
      key.repetitions.clear();  // one name for all repetitions of a run
      const std::string name = key.str();
      const double time = r.GetAdjustedRealTime();
      auto it = m_times.find(name);
      if (it == m_times.end() || time < it->second) m_times[name] = time;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The remembered time per iteration of a run in its time unit, or -1 when it did not run.
  double Time(const std::string& name) const {
    auto it = m_times.find(name);
    return it == m_times.end() ? -1.0 : it->second;
  }
  // Prints "label: a / b = ratio" when both runs exist.
  void PrintRatio(const char* label, const std::string& a, const std::string& b) const {
    auto ia = m_times.find(a), ib = m_times.find(b);
    if (ia == m_times.end() || ib == m_times.end() || ib->second == 0) return;
    std::printf("%-48s %8.3f  (%s / %s)\n", label, ia->second / ib->second, a.c_str(), b.c_str());
  }

 private:
  std::map<std::string, double> m_times;
};
