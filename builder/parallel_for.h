// Runs independent pieces of work on all processors. Each call of the work
// function must touch only its own data, so that the result does not depend
// on how the indexes are spread over the threads.
#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

// The processors this process may run on (its affinity mask, so that a run
// under taskset uses only the processors it was given).
inline int32_t usableProcessors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, int32_t(std::thread::hardware_concurrency()));
}

// Calls work(i) once for every i in 0..n-1, on up to one thread a processor
// and at most maxThreads; the indexes are handed out in ascending order as
// threads become free. When the system gives fewer threads than asked for,
// the threads there are share the work. An exception thrown by work stops
// the handing out, and the first one is thrown again on the calling thread
// once every thread has ended.
template <class F>
void parallelFor(int32_t n, F &&work, int32_t maxThreads = std::numeric_limits<int32_t>::max()) {
    if (n <= 0) return;
    const int32_t threads = std::clamp<int32_t>(std::min(usableProcessors(), maxThreads), 1, n);
    if (threads == 1) {
        for (int32_t i = 0; i < n; i++) work(i);
        return;
    }
    std::atomic<int32_t> next{0};
    std::mutex failureGuard;
    std::exception_ptr failure;
    auto run = [&] {
        try {
            for (int32_t i = next++; i < n; i = next++) work(i);
        } catch (...) {
            next = n;
            const std::lock_guard<std::mutex> lock(failureGuard);
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    try {
        pool.reserve(size_t(threads - 1));
        for (int32_t t = 1; t < threads; t++) pool.emplace_back(run);
    } catch (...) {
        // No more threads to be had: those started and this one do it all.
    }
    run();
    for (std::thread &t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
}
