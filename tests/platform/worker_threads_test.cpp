#include "platform/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace tabrix {
namespace {

TEST(WorkerThreadsTest, SettingOrFallbackWithinTheCap) {
    struct Case {
        const char* value;
        unsigned fallback;
        unsigned expected;
        bool warns;
    } cases[] = {
        {nullptr, 6, 6, false}, {nullptr, 64, 16, false}, {nullptr, 0, 1, false},
        {"3", 6, 3, false},     {"1", 6, 1, false},       {"16", 2, 16, false},
        {"17", 2, 16, false},   {"0007", 2, 7, false},    {"99999999999999999999", 2, 16, false},
        {"0", 6, 6, true},      {"000", 6, 6, true},      {"abc", 6, 6, true},
        {"-3", 6, 6, true},     {"+4", 6, 6, true},       {"4x", 6, 6, true},
        {" 4", 6, 6, true},     {"4 ", 6, 6, true},       {"2.5", 6, 6, true},
        {"", 6, 6, true},       {"", 40, 16, true},
    };
    for (const Case& c : cases) {
        const char* shown = c.value ? c.value : "(unset)";
        std::string warning = "stale";
        EXPECT_EQ(ParseThreadCount(c.value, c.fallback, &warning), c.expected) << shown;
        EXPECT_EQ(!warning.empty(), c.warns) << shown << ": " << warning;
    }
}

TEST(WorkerThreadsTest, WarningNamesTheValueAndTheDefault) {
    std::string warning;
    ParseThreadCount("4x", 1, &warning);
    EXPECT_EQ(warning,
              "TABRIX_THREADS=\"4x\" is not a positive number; the default of 1 thread "
              "is used");
    ParseThreadCount("", 12, &warning);
    EXPECT_EQ(warning,
              "TABRIX_THREADS=\"\" is not a positive number; the default of 12 threads "
              "is used");
    // Text from outside shows escaped and cut short.
    ParseThreadCount(("\x1b[2J" + std::string(60, 'a')).c_str(), 2, &warning);
    EXPECT_EQ(warning.find('\x1b'), std::string::npos) << warning;
    EXPECT_NE(warning.find("\"\\x1B[2J" + std::string(36, 'a') + "\"..."), std::string::npos)
        << warning;
}

// The count is decided once per process: the children run the statement in a fresh one, where
// several threads ask at once and the bad value is reported on one line.
TEST(WorkerThreadsTest, DecidedOncePerProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const unsigned fallback = AvailableCpuCount() > 16 ? 16 : AvailableCpuCount();
    auto askFromThreads = [](unsigned expected) {
        std::vector<unsigned> seen(4);
        std::vector<std::thread> threads;
        for (unsigned& s : seen)
            threads.emplace_back([&s] { s = WorkerThreadCount(); });
        for (std::thread& t : threads)
            t.join();
        for (unsigned s : seen) {
            if (s != expected || WorkerThreadCount() != expected)
                std::exit(1);
        }
        std::exit(0);
    };
    EXPECT_EXIT(
        {
            setenv("TABRIX_THREADS", "abc", 1);
            askFromThreads(fallback);
        },
        testing::ExitedWithCode(0),
        "^Tabrix: TABRIX_THREADS=\"abc\" is not a positive number; the default of [0-9]+ "
        "threads? is used\n$");
    EXPECT_EXIT(
        {
            setenv("TABRIX_THREADS", "3", 1);
            askFromThreads(3);
        },
        testing::ExitedWithCode(0), "^$");
}

// A worker of a batch follows the share its batch keeps for it, as it changes, never below
// one thread nor above the process's count.
TEST(WorkerThreadsTest, FollowsAShareThatChanges) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("TABRIX_THREADS", "6", 1);
            std::atomic<unsigned> share{2};
            FollowWorkerThreadLimit(&share);
            const unsigned two = WorkerThreadCount();
            share = 5;
            const unsigned five = WorkerThreadCount();
            share = 40;
            const unsigned all = WorkerThreadCount();
            share = 0;
            const unsigned one = WorkerThreadCount();
            FollowWorkerThreadLimit(nullptr);
            std::exit(two == 2 && five == 5 && all == 6 && one == 1 && WorkerThreadCount() == 6
                          ? 0
                          : 1);
        },
        testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace tabrix
