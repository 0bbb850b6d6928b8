#pragma once
// The two halves of a benchmark that draws an edit beside the same picture
// built as a template. A scene gives ok(), error, drawTemplate(frame) and
// drawEdit(frame), each returning the milliseconds until the GL finished.
// The edit half draws the template too, frame by frame, so its ratio comes
// from one stretch of the machine's load.

#include "Timing.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zkbench {

// Returns the template's median frame in milliseconds (0 when skipped).
template <typename Scene>
double templateHalf(benchmark::State& state, Scene& s) {
    if (!s.ok()) {
        state.SkipWithError(s.error.c_str());
        return 0;
    }
    std::vector<double> times;
    int64_t frame = 0;
    for (auto _ : state) {
        times.push_back(s.drawTemplate(frame++));
        state.SetIterationTime(times.back() / 1000.0);
    }
    const double median = percentile(times, 0.5);
    state.counters["median_ms"] = median;
    return median;
}

// templateMedianMs: what templateHalf measured in its own run, reported as
// the counter "vs_" + templateName.
template <typename Scene>
void editHalf(benchmark::State& state, Scene& s, double templateMedianMs, const std::string& templateName) {
    if (!s.ok()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    std::vector<double> edits, templates;
    int64_t frame = 0;
    for (auto _ : state) {
        edits.push_back(s.drawEdit(frame));
        state.SetIterationTime(edits.back() / 1000.0);
        templates.push_back(s.drawTemplate(frame++));
    }
    const double median = percentile(edits, 0.5);
    const double templateMedian = percentile(templates, 0.5);
    state.counters["median_ms"] = median;
    state.counters["template_median_ms"] = templateMedian;
    if (templateMedian > 0) state.counters["vs_template"] = median / templateMedian;
    if (templateMedianMs > 0) state.counters["vs_" + templateName] = median / templateMedianMs;
}

} // namespace zkbench
