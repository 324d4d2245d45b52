// A measured side and its reference taken in turns in one run (A, B, A, B ...), so that a change of
// the machine's load falls on both sides alike; the figure is the median of the ratios of the pairs.
// A side reports whether its work succeeded: a pair with a failed side fails the benchmark, and a
// benchmark without a pair measured nothing and fails too.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace molv::bench {

class Pairs {
public:
    // One pair: the measured side, then its reference; false (and no pair) when either failed.
    template <typename Measured, typename Reference>
    bool run(Measured&& measured, Reference&& reference) {
        using Clock = std::chrono::steady_clock;
        const auto t0 = Clock::now();
        if (!measured()) return false;
        const auto t1 = Clock::now();
        if (!reference()) return false;
        const auto t2 = Clock::now();
        add(std::chrono::duration<double>(t1 - t0).count(), std::chrono::duration<double>(t2 - t1).count());
        return true;
    }

    // A pair timed by the caller (seconds, or any one unit for both).
    void add(double measured, double reference) {
        if (measured <= 0 || reference <= 0) return;
        measured_.push_back(measured);
        reference_.push_back(reference);
        ratios_.push_back(measured / reference);
    }

    bool empty() const { return ratios_.empty(); }
    std::size_t size() const { return ratios_.size(); }
    double ratio() const { return median(ratios_); }
    double measured() const { return median(measured_); }
    double reference() const { return median(reference_); }
    // The measured side of the latest pair (for the benchmark's own time of an iteration).
    double lastMeasured() const { return measured_.empty() ? 0 : measured_.back(); }

    // The figures as counters: the ratio under `ratioName`, each side's median times `scale` under
    // its name. A run without a pair is marked failed, never reported as a ratio of 0.
    void report(benchmark::State& state, const std::string& ratioName, const std::string& measuredName,
                const std::string& referenceName, double scale = 1.0) const {
        if (state.error_occurred()) return;
        if (empty()) {
            state.SkipWithError("no pair was measured");
            return;
        }
        state.counters[ratioName] = ratio();
        state.counters[measuredName] = measured() * scale;
        state.counters[referenceName] = reference() * scale;
        state.counters["pairs"] = double(size());
    }

private:
    static double median(std::vector<double> values) {
        if (values.empty()) return 0;
        const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
        std::nth_element(values.begin(), middle, values.end());
        if (values.size() % 2) return *middle;
        return (*middle + *std::max_element(values.begin(), middle)) / 2;
    }

    std::vector<double> measured_, reference_, ratios_;
};

} // namespace molv::bench
