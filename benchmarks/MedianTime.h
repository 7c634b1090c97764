// The median time of a step run a number of times, for the benchmarks that print their own figures.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>
#include <vector>

namespace PelmBenchmarks {

// The median of the times (the upper one of an even count).
inline double MedianOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Runs `step` `runs` times and answers the median of its times in milliseconds.
inline double Median(int runs, const std::function<void()>& step)
{
    std::vector<double> times;
    for (int i = 0; i < runs; i++) {
        const auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return MedianOf(std::move(times));
}

}  // namespace PelmBenchmarks
