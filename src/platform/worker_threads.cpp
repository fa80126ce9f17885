/*
 * Settles how many threads may be busy at once. ParseThreadCount turns the setting's text into a
 * count or takes the fallback, and WorkerThreadCount keeps that result from its first call on. A
 * limit registered through FollowWorkerThreadLimit is read afresh at each call and can lower the
 * kept count but not raise it.
 */
#include "platform/worker_threads.h"

#include <sched.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace tabrix {
namespace {

unsigned Bounded(unsigned count) {
    return count < 1 ? 1 : count > kMaxWorkerThreads ? kMaxWorkerThreads : count;
}

// The value as the message shows it: quoted, bytes outside printable ASCII as \xHH, and cut
// short, since it comes from outside.
std::string Shown(const char* value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    std::size_t i = 0;
    // The limit of 40 counts input bytes, not output: a quote in the value becomes the four
    // characters \x22 but uses up one.
    for (; value[i] != '\0' && i < 40; ++i) {
        unsigned char c = static_cast<unsigned char>(value[i]);
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    out += value[i] != '\0' ? "\"..." : "\"";
    return out;
}

}  // namespace

unsigned AvailableCpuCount() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        int count = CPU_COUNT(&allowed);
        if (count > 0)
            return static_cast<unsigned>(count);
    }
    // Reached when the mask cannot be read or holds no CPU.
    unsigned count = std::thread::hardware_concurrency();  // 0 when unknown
    return count > 0 ? count : 1;
}

unsigned ParseThreadCount(const char* value, unsigned fallback, std::string* warning) {
    warning->clear();
    if (value == nullptr)
        return Bounded(fallback);
    // "170" gives 1, 17, and then stays at 17, which Bounded makes 16; the largest value reachable
    // here is 169.
    unsigned count = 0;
    const char* p = value;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Past the cap the exact number no longer matters (and cannot overflow).
        count = count > kMaxWorkerThreads ? count : count * 10 + static_cast<unsigned>(*p - '0');
    }
    if (p != value && *p == '\0' && count > 0)
        return Bounded(count);
    unsigned used = Bounded(fallback);
    *warning = "TABRIX_THREADS=" + Shown(value) + " is not a positive number; the default of " +
               std::to_string(used) + (used == 1 ? " thread" : " threads") + " is used";
    return used;
}

namespace {

// FollowWorkerThreadLimit's bound, when one was given.
std::atomic<const std::atomic<unsigned>*> followedLimit{nullptr};

}  // namespace

unsigned WorkerThreadCount() {
    // A static local is initialised once even when several threads arrive together, so the warning
    // cannot appear twice.
    static const unsigned count = [] {
        std::string warning;
        unsigned n = ParseThreadCount(std::getenv("TABRIX_THREADS"), AvailableCpuCount(), &warning);
        if (!warning.empty()) {
            std::fprintf(stderr, "Tabrix: %s\n", warning.c_str());
            std::fflush(stderr);
        }
        return n;
    }();
    // Pairs with the release store below, so what was written to the limit before it was
    // registered is visible here.
    const std::atomic<unsigned>* followed = followedLimit.load(std::memory_order_acquire);
    if (!followed)
        return count;
    const unsigned limit = Bounded(followed->load(std::memory_order_relaxed));
    return count < limit ? count : limit;
}

void FollowWorkerThreadLimit(const std::atomic<unsigned>* limit) {
    followedLimit.store(limit, std::memory_order_release);
}

}  // namespace tabrix
