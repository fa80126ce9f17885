#include "cli/batch_workers.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "contract/run_log.h"
#include "foundation/conversion_settings.h"
#include "platform/messages.h"
#include "platform/worker_threads.h"

namespace tabrix {

namespace {

// A child's text goes into a file of its own as frames: a channel byte, four bytes of length
// (little-endian), the bytes. The outcome is the last frame.
constexpr char kLogChannel = 'L';
constexpr char kOutChannel = 'O';
constexpr char kErrChannel = 'E';
constexpr char kOutcomeChannel = 'R';

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The child's frame file.
int frameFd = -1;

// The exit status of a child that could not hold its text back (it converted nothing).
constexpr int kNoFrames = 70;

void Frame(char channel, const char* data, std::size_t size) {
    // Text longer than a frame holds is sent as several frames of the same channel.
    constexpr std::size_t kMost = 0x7FFFFFFF;
    do {
        const std::size_t part = size < kMost ? size : kMost;
        char head[5] = {channel, static_cast<char>(part & 0xFF), static_cast<char>((part >> 8) & 0xFF),
                        static_cast<char>((part >> 16) & 0xFF), static_cast<char>(part >> 24)};
        WriteAll(frameFd, head, sizeof head);
        WriteAll(frameFd, data, part);
        data += part;
        size -= part;
    } while (size > 0);
}

ssize_t WriteToFrames(void* cookie, const char* data, std::size_t size) {
    Frame(*static_cast<const char*>(cookie), data, size);
    return static_cast<ssize_t>(size);
}

// A stream whose every write becomes a frame of `channel` at once.
std::FILE* FrameStream(const char* channel) {
    cookie_io_functions_t calls{};
    calls.write = WriteToFrames;
    std::FILE* stream = fopencookie(const_cast<char*>(channel), "w", calls);
    if (stream)
        std::setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

// What reaches a standard descriptor without passing the log, the console or the messages
// (a library's own complaint) is kept in a file and sent after the rest.
struct Spill {
    int target = -1;  // 1 or 2
    int fd = -1;
    char channel = 0;
};

Spill SpillOf(int target, char channel) {
    Spill spill{target, memfd_create("tabrix-spill", MFD_CLOEXEC), channel};
    if (spill.fd >= 0 && dup2(spill.fd, target) < 0) {
        close(spill.fd);
        spill.fd = -1;
    }
    return spill;
}

void SendSpill(const Spill& spill) {
    if (spill.fd < 0)
        return;
    char buffer[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t n = pread(spill.fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        Frame(spill.channel, buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

// In the child: converts source `index` with its share of the threads, its text into `fd`.
[[noreturn]] void RunChild(int fd, unsigned share, std::size_t index,
                           const std::function<SourceOutcome(std::size_t)>& convert) {
    frameFd = fd;
    LimitWorkerThreads(share);
    static const char log[] = {kLogChannel, 0};
    static const char out[] = {kOutChannel, 0};
    if (settings.logFile && !(settings.logFile = FrameStream(log)))
        _exit(kNoFrames);
    if (settings.consoleOutput && !(settings.consoleOutput = FrameStream(out)))
        _exit(kNoFrames);
    SetMessageHandler([](const std::string& text) {
        const std::string line = "Tabrix: " + text + "\n";
        Frame(kErrChannel, line.data(), line.size());
    });
    const Spill spills[] = {SpillOf(STDOUT_FILENO, kOutChannel), SpillOf(STDERR_FILENO, kErrChannel)};

    SourceOutcome outcome;
    try {
        outcome = convert(index);
    } catch (...) {
        outcome.failed = true;
    }
    std::fflush(nullptr);
    for (const Spill& spill : spills)
        SendSpill(spill);
    const std::uint32_t values[2] = {outcome.failed ? 1u : 0u, static_cast<std::uint32_t>(outcome.runs)};
    Frame(kOutcomeChannel, reinterpret_cast<const char*>(values), sizeof values);
    _exit(0);  // no exit handlers, no settings saved: the parent does what is left
}

enum class State { kWaiting, kRunning, kEnded };

struct Slot {
    State state = State::kWaiting;
    pid_t pid = -1;
    int fd = -1;
    unsigned share = 0;
    int status = 0;
};

// Gives out a child's text in order and takes its outcome. Returns false when the child ended
// without one.
bool Replay(int fd, SourceOutcome* outcome) {
    struct stat status;
    std::string frames;
    if (fstat(fd, &status) == 0 && status.st_size > 0) {
        frames.resize(static_cast<std::size_t>(status.st_size));
        std::size_t done = 0;
        while (done < frames.size()) {
            const ssize_t n = pread(fd, frames.data() + done, frames.size() - done,
                                    static_cast<off_t>(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        frames.resize(done);
    }
    bool ended = false;
    std::size_t at = 0;
    while (at + 5 <= frames.size()) {
        const char channel = frames[at];
        const auto byte = [&](std::size_t k) {
            return static_cast<std::size_t>(static_cast<unsigned char>(frames[at + k]));
        };
        const std::size_t size = byte(1) | byte(2) << 8 | byte(3) << 16 | byte(4) << 24;
        if (frames.size() - at - 5 < size)
            break;  // cut short: the child died while writing it
        const std::string text = frames.substr(at + 5, size);
        at += 5 + size;
        if (channel == kLogChannel) {
            WriteLog(text);
        } else if (channel == kOutChannel || channel == kErrChannel) {
            std::FILE* stream = channel == kOutChannel ? stdout : stderr;
            std::fwrite(text.data(), 1, text.size(), stream);
            std::fflush(stream);
        } else if (channel == kOutcomeChannel && size == 2 * sizeof(std::uint32_t)) {
            std::uint32_t values[2];
            std::memcpy(values, text.data(), sizeof values);
            outcome->failed = values[0] != 0;
            outcome->runs = static_cast<int>(values[1]);
            ended = true;
        }
    }
    return ended;
}

std::string HowItEnded(int status) {
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = strsignal(signal);
        return "its conversion was ended by signal " + std::to_string(signal) +
               (name ? std::string(" (") + name + ")" : std::string());
    }
    if (WIFEXITED(status))
        return "its conversion ended before it was done (status " +
               std::to_string(WEXITSTATUS(status)) + ")";
    return "its conversion ended before it was done";
}

}  // namespace

std::vector<SourceOutcome> ConvertSideBySide(
    std::size_t count, unsigned threads, const std::function<SourceOutcome(std::size_t)>& convert,
    const std::function<void(std::size_t, const std::string&)>& lost) {
    std::vector<SourceOutcome> outcomes(count);
    std::vector<Slot> slots(count);
    if (threads < 1)
        threads = 1;
    unsigned free = threads;
    std::size_t next = 0;       // the next source to start
    std::size_t committed = 0;  // the sources whose text was given out
    std::size_t running = 0;

    auto commit = [&] {
        while (committed < count && slots[committed].state == State::kEnded) {
            Slot& slot = slots[committed];
            if (!Replay(slot.fd, &outcomes[committed])) {
                outcomes[committed].failed = true;
                lost(committed, HowItEnded(slot.status));
            }
            close(slot.fd);
            ++committed;
        }
    };
    // Waits for one child to end; false when there is none left to wait for.
    auto reap = [&] {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) {
            if (errno == EINTR)
                return true;
            // No child left although some are counted as running: they are lost.
            for (Slot& slot : slots) {
                if (slot.state == State::kRunning) {
                    slot.state = State::kEnded;
                    slot.status = 0;
                    free += slot.share;
                }
            }
            running = 0;
            return false;
        }
        for (Slot& slot : slots) {
            if (slot.state == State::kRunning && slot.pid == pid) {
                slot.state = State::kEnded;
                slot.status = status;
                free += slot.share;
                --running;
                break;
            }
        }
        return true;
    };

    while (committed < count) {
        while (next < count && free > 0) {
            const std::size_t left = count - next;
            const unsigned share = left >= free ? 1u : static_cast<unsigned>(free / left);
            Slot& slot = slots[next];
            slot.fd = memfd_create("tabrix-source", MFD_CLOEXEC);
            pid_t pid = -1;
            if (slot.fd >= 0) {
                std::fflush(nullptr);  // nothing buffered may be written twice
                pid = fork();
            }
            if (pid == 0)
                RunChild(slot.fd, share, next, convert);
            if (pid < 0) {
                // No child: this source is converted here once every source before it is done.
                if (slot.fd >= 0)
                    close(slot.fd);
                slot.fd = -1;
                while (running > 0 && reap())
                    commit();
                commit();
                outcomes[next] = convert(next);
                slot.state = State::kEnded;
                ++committed;
                ++next;
                continue;
            }
            slot.pid = pid;
            slot.share = share;
            slot.state = State::kRunning;
            free -= share;
            ++running;
            ++next;
        }
        if (running > 0)
            reap();
        commit();
    }
    return outcomes;
}

}  // namespace tabrix
