// Runs independent pieces of work on all processors. Each call of the work
// function must touch only its own data, so that the result does not depend
// on how the indexes are spread over the threads.
#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

// The processors this process may run on (its affinity mask, so that a run
// under taskset uses only the processors it was given).
inline int32_t usableProcessors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, int32_t(std::thread::hardware_concurrency()));
}

// Calls work(i) once for every i in 0..n-1, on up to one thread a processor;
// the indexes are handed out in ascending order as threads become free.
template <class F>
void parallelFor(int32_t n, F &&work) {
    if (n <= 0) return;
    const int32_t threads = std::clamp<int32_t>(usableProcessors(), 1, n);
    std::atomic<int32_t> next{0};
    auto run = [&] {
        for (int32_t i = next++; i < n; i = next++) work(i);
    };
    if (threads == 1) {
        run();
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(size_t(threads - 1));
    for (int32_t t = 1; t < threads; t++) pool.emplace_back(run);
    run();
    for (std::thread &t : pool) t.join();
}
