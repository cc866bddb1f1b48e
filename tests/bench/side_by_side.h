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
    double ms = 0;     // real time
    double cpuMs = 0;  // processor time of the benchmark's own process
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
      f.cpuMs = ToMs(r.GetAdjustedCPUTime(), r.time_unit);
      f.fromMedian = median;
      f.counters.clear();
      for (const auto& [name, c] : r.counters) f.counters[name] = c.value;
    }
  }

  const Figures* Find(const std::string& name) const {
    auto it = figures_.find(name);
    return it == figures_.end() ? nullptr : &it->second;
  }

  // Sum of the medians (real or processor time); false when one of them
  // did not run.
  bool Sum(const std::vector<std::string>& names, double& ms, bool cpu = false) const {
    ms = 0;
    for (const std::string& n : names) {
      const Figures* f = Find(n);
      if (!f) return false;
      ms += cpu ? f->cpuMs : f->ms;
    }
    return true;
  }

  static std::string Fixed(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
  }

  static void PrintGoalsHeader() {
    std::printf("\nSide by side (medians, same run):\n");
    std::printf("  %-40s %-9s %9s %9s %7s %9s  %s\n", "goal", "time", "measured", "baseline", "ratio", "budget",
                "verdict");
  }

  // Also shows each goal on processor time when processorToo: on a busy
  // machine that is the steadier figure, though the learner waits real time.
  // Each row starts with rowPrefix; the header is left out when header is
  // false (a benchmark that gathers the rows of several runs prints it).
  void PrintGoals(const std::vector<Goal>& goals, bool processorToo, const char* rowPrefix = "",
                  bool header = true) const {
    if (header) PrintGoalsHeader();
    for (const Goal& g : goals) {
      for (int cpu = 0; cpu <= (processorToo ? 1 : 0); ++cpu) {
        double measured = 0, base = 0;
        if (!Sum(g.measured, measured, cpu) || !Sum(g.baselines, base, cpu)) {
          std::printf("%s  %-40s not run (filtered out or failed)\n", rowPrefix, g.title.c_str());
          break;
        }
        const double budget = g.maxRatio * base + g.slackMs;
        const std::string ratio = base > 0 ? Fixed(measured / base) + "x" : "-";
        std::printf("%s  %-40s %-9s %9.2f %9s %7s %9.2f  %s (%.0f%% of %s)\n", rowPrefix, cpu ? "" : g.title.c_str(),
                    cpu ? "processor" : "real", measured, g.baselines.empty() ? "-" : Fixed(base).c_str(),
                    ratio.c_str(), budget, measured <= budget ? "met" : "MISSED",
                    budget > 0 ? 100 * measured / budget : 0, g.budgetText.c_str());
      }
    }
  }

 private:
  std::map<std::string, Figures> figures_;
};

}  // namespace sbs
