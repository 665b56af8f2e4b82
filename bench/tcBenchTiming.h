#pragma once

#include <algorithm>
#include <chrono>

// Best of several runs of fn, in nanoseconds per call of fn. The best run is the one least
// disturbed by the rest of the machine, so ratios of two such figures are steady.
template <typename Fn>
double bestNs(int calls, Fn fn, int runs = 7)
{
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i) {
            fn();
        }
        const auto stop = std::chrono::steady_clock::now();
        best = std::min(best,
                        std::chrono::duration<double, std::nano>(stop - start).count() / calls);
    }
    return best;
}
