// The median time of a step run a number of times, for the benchmarks that print their own figures.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace PelmBenchmarks {

// Runs `step` `runs` times and answers the median of its times in milliseconds.
inline double Median(int runs, const std::function<void()>& step)
{
    std::vector<double> times;
    for (int i = 0; i < runs; i++) {
        const auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace PelmBenchmarks
