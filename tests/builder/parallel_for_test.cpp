/*
 * Checks parallelFor through the work passed to it, which counts its own calls in atomics that are
 * compared after parallelFor has returned or thrown.
 */
#include "builder/parallel_for.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

TEST(ParallelFor, CallsEveryIndexOnceOnAtMostTheThreadsAllowed) {
    struct Case {
        int32_t n, maxThreads;
    } cases[] = {{0, 8}, {1, 8}, {7, 1}, {1000, 3}, {5000, 1000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " indexes, up to " + std::to_string(c.maxThreads) + " threads");
        std::vector<std::atomic<int32_t>> calls(size_t(c.n));
        std::mutex guard;
        std::set<std::thread::id> threads;
        parallelFor(
            c.n,
            [&](int32_t i) {
                calls[size_t(i)]++;
                // The set is shared between threads and needs the lock; the atomic counters do
                // not.
                const std::lock_guard<std::mutex> lock(guard);
                threads.insert(std::this_thread::get_id());
            },
            c.maxThreads);
        for (int32_t i = 0; i < c.n; i++) EXPECT_EQ(calls[size_t(i)], 1) << "index " << i;
        // For n = 0 the inner minimum is 0, so the bound becomes 1; for 5000 indexes it is 1000.
        EXPECT_LE(int32_t(threads.size()), std::max(1, std::min(c.maxThreads, c.n)));
    }
}

// A failing piece of work reaches the caller as its exception, after every
// thread has ended, instead of ending the program.
TEST(ParallelFor, AnExceptionOfTheWorkReachesTheCaller) {
    std::atomic<int32_t> running{0}, started{0};
    auto work = [&](int32_t i) {
        started++;
        running++;
        if (i == 17) {
            // The throw skips the decrement below, so without this one running would end at 1.
            running--;
            throw std::runtime_error("piece 17");
        }
        running--;
    };
    EXPECT_THROW(parallelFor(400, work), std::runtime_error);
    EXPECT_EQ(running, 0);
    // Indexes 0 to 17 are 18 calls, the fewest expected to start.
    EXPECT_GE(started, 18);
}
