#pragma once
// What the hand-run benchmarks print after Google Benchmark's own table:
// each goal as the median of what the learner waits for, beside the median
// of its baseline measured in the same run, their ratio, and whether the
// goal was met. The medians are Google Benchmark's own aggregates over the
// repetitions (with a single repetition, the one run's figure).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace sbs {

// One goal: measured ≤ maxRatio × (sum of baselines) + slackMs.
struct Goal {
  std::string title;
  std::vector<std::string> measured;   // benchmark names, medians summed
  std::vector<std::string> baselines;  // benchmark names, medians summed
  double maxRatio = 1.0;
  double slackMs = 0.0;
  std::string budgetText;  // how the budget reads, e.g. "decode + 8 ms"
};

inline double ToMs(double value, benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kNanosecond: return value / 1e6;
    case benchmark::kMicrosecond: return value / 1e3;
    case benchmark::kMillisecond: return value;
    case benchmark::kSecond: return value * 1e3;
  }
  return value;
}

// The console table as usual; keeps every benchmark's median (ms) and the
// medians of its counters.
class Reporter : public benchmark::ConsoleReporter {
 public:
  struct Figures {
    double ms = 0;
    std::map<std::string, double> counters;
    bool fromMedian = false;
  };

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      const bool single = r.run_type == Run::RT_Iteration;
      if (!median && !single) continue;
      Figures& f = figures_[r.run_name.function_name];
      if (f.fromMedian && !median) continue;
      f.ms = ToMs(r.GetAdjustedRealTime(), r.time_unit);
      f.fromMedian = median;
      f.counters.clear();
      for (const auto& [name, c] : r.counters) f.counters[name] = c.value;
    }
  }

  const Figures* Find(const std::string& name) const {
    auto it = figures_.find(name);
    return it == figures_.end() ? nullptr : &it->second;
  }

  // Sum of the medians; false when one of them did not run.
  bool Sum(const std::vector<std::string>& names, double& ms) const {
    ms = 0;
    for (const std::string& n : names) {
      const Figures* f = Find(n);
      if (!f) return false;
      ms += f->ms;
    }
    return true;
  }

  void PrintGoals(const std::vector<Goal>& goals) const {
    std::printf("\nSide by side (medians of real time, same run):\n");
    for (const Goal& g : goals) {
      double measured = 0, base = 0;
      if (!Sum(g.measured, measured) || !Sum(g.baselines, base)) {
        std::printf("  %-36s not run (filtered out or failed)\n", g.title.c_str());
        continue;
      }
      const double budget = g.maxRatio * base + g.slackMs;
      std::printf("  %-36s %8.2f ms", g.title.c_str(), measured);
      if (!g.baselines.empty()) std::printf(" | baseline %8.2f ms | %5.2fx", base, base > 0 ? measured / base : 0.0);
      std::printf(" | budget %8.2f ms = %s | %4.0f%% of budget | %s\n", budget, g.budgetText.c_str(),
                  budget > 0 ? 100.0 * measured / budget : 0.0, measured <= budget ? "met" : "MISSED");
    }
  }

 private:
  std::map<std::string, Figures> figures_;
};

}  // namespace sbs
