#include "cli/batch_workers.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "contract/run_log.h"
#include "foundation/conversion_settings.h"
#include "platform/messages.h"
#include "platform/whole_write.h"
#include "platform/worker_threads.h"

namespace tabrix {

namespace {

// A worker sends its text to the batch as frames: a channel byte, four bytes of length
// (little-endian), the bytes. The outcome frame ends a source's text.
constexpr char kLogChannel = 'L';
constexpr char kOutChannel = 'O';
constexpr char kErrChannel = 'E';      // bytes for standard error
constexpr char kMessageChannel = 'M';  // the text of a message (ShowMessage)
constexpr char kOutcomeChannel = 'R';

// The worker's end of its connection to the batch.
int frameFd = -1;

// The exit status of a worker that could not hold its text back (it converted nothing).
constexpr int kNoFrames = 70;

// A source's frames, sent when it is done (or when they grow large): one write for many lines.
std::string& FrameBuffer() {
    static std::string buffer;
    return buffer;
}

void SendFrames() {
    std::string& buffer = FrameBuffer();
    WriteWhole(frameFd, buffer.data(), buffer.size());
    buffer.clear();
}

void Frame(char channel, const char* data, std::size_t size) {
    // Text longer than a frame holds is sent as several frames of the same channel.
    constexpr std::size_t kMost = 0x7FFFFFFF;
    constexpr std::size_t kSendAt = 1 << 20;
    std::string& buffer = FrameBuffer();
    do {
        const std::size_t part = size < kMost ? size : kMost;
        const char head[5] = {
            channel, static_cast<char>(part & 0xFF), static_cast<char>((part >> 8) & 0xFF),
            static_cast<char>((part >> 16) & 0xFF), static_cast<char>(part >> 24)};
        buffer.append(head, sizeof head);
        buffer.append(data, part);
        if (buffer.size() >= kSendAt)
            SendFrames();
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

// Sends what was spilled and empties the file for the next source.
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
    if (at > 0) {
        (void)!ftruncate(spill.fd, 0);
        lseek(spill.fd, 0, SEEK_SET);  // the standard descriptor shares this offset
    }
}

// A job as the batch sends it to a worker: the source's index.
struct Job {
    std::uint32_t index = 0;
};

bool ReadJob(int fd, Job* job) {
    char* at = reinterpret_cast<char*>(job);
    std::size_t left = sizeof *job;
    while (left > 0) {
        const ssize_t n = read(fd, at, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// The worker: converts the sources the batch sends until it sends no more, each with the
// share of the threads the batch keeps in `share` (shared with it).
[[noreturn]] void RunWorker(int fd, const std::atomic<unsigned>* share,
                            const std::function<SourceOutcome(std::size_t)>& convert) {
    frameFd = fd;
    FollowWorkerThreadLimit(share);
    static const char log[] = {kLogChannel, 0};
    static const char out[] = {kOutChannel, 0};
    if (settings.logFile && !(settings.logFile = FrameStream(log)))
        _exit(kNoFrames);
    if (settings.consoleOutput && !(settings.consoleOutput = FrameStream(out)))
        _exit(kNoFrames);
    SetMessageHandler(
        [](const std::string& text) { Frame(kMessageChannel, text.data(), text.size()); });
    const Spill spills[] = {SpillOf(STDOUT_FILENO, kOutChannel),
                            SpillOf(STDERR_FILENO, kErrChannel)};

    Job job;
    while (ReadJob(fd, &job)) {
        SourceOutcome outcome;
        try {
            outcome = convert(job.index);
        } catch (...) {
            outcome.failed = true;
        }
        std::fflush(nullptr);
        for (const Spill& spill : spills)
            SendSpill(spill);
        const std::uint32_t values[2] = {outcome.failed ? 1u : 0u,
                                         static_cast<std::uint32_t>(outcome.runs)};
        Frame(kOutcomeChannel, reinterpret_cast<const char*>(values), sizeof values);
        SendFrames();
    }
    _exit(0);  // no exit handlers, no settings saved: the batch does what is left
}

// One complete frame at the start of `bytes`: its channel, its text and its whole size; 0
// when the frame is not complete yet.
std::size_t NextFrame(const std::string& bytes, std::size_t at, char* channel, std::string* text) {
    if (bytes.size() - at < 5)
        return 0;
    const auto byte = [&](std::size_t k) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + k]));
    };
    const std::size_t size = byte(1) | byte(2) << 8 | byte(3) << 16 | byte(4) << 24;
    if (bytes.size() - at - 5 < size)
        return 0;
    *channel = bytes[at];
    text->assign(bytes, at + 5, size);
    return 5 + size;
}

// Gives out a source's text: its log lines, console text and messages, in the order written,
// each the way this process gives out its own. Log lines that follow one another go to the log
// in one write.
void Replay(const std::string& frames) {
    std::size_t at = 0;
    char channel = 0;
    std::string text;
    std::string logLines;
    while (const std::size_t size = NextFrame(frames, at, &channel, &text)) {
        at += size;
        if (channel == kLogChannel) {
            logLines += text;
            continue;
        }
        if (!logLines.empty()) {
            WriteLog(logLines);
            logLines.clear();
        }
        if (channel == kMessageChannel) {
            ShowMessage(text);
        } else if (channel == kOutChannel || channel == kErrChannel) {
            std::FILE* stream = channel == kOutChannel ? stdout : stderr;
            std::fwrite(text.data(), 1, text.size(), stream);
            std::fflush(stream);
        }
    }
    if (!logLines.empty())
        WriteLog(logLines);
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

constexpr std::size_t kIdle = static_cast<std::size_t>(-1);

struct Worker {
    pid_t pid = -1;
    int fd = -1;              // the batch's end of the connection
    std::size_t slot = 0;     // its share's place in the shared memory
    std::size_t job = kIdle;  // the source it converts
    std::string pending;      // bytes of a frame not complete yet
};

// The workers' shares of the threads, in memory shared with them: the batch writes, each
// worker reads its own.
class SharedShares {
  public:
    explicit SharedShares(std::size_t count) : count_(count) {
        void* memory =
            mmap(nullptr, Bytes(), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory != MAP_FAILED) {
            shares_ = static_cast<std::atomic<unsigned>*>(memory);
            for (std::size_t i = 0; i < count_; ++i)
                new (&shares_[i]) std::atomic<unsigned>(1);
        }
    }
    ~SharedShares() {
        if (shares_)
            munmap(shares_, Bytes());
    }
    SharedShares(const SharedShares&) = delete;
    SharedShares& operator=(const SharedShares&) = delete;

    bool Usable() const { return shares_ != nullptr; }
    std::atomic<unsigned>* At(std::size_t slot) const { return &shares_[slot]; }

  private:
    std::size_t Bytes() const { return count_ * sizeof(std::atomic<unsigned>); }
    std::size_t count_;
    std::atomic<unsigned>* shares_ = nullptr;
};

struct SourceState {
    std::string frames;  // the text, held until the sources before it are given out
    bool done = false;
    bool lost = false;
    std::string why;
    unsigned share = 0;
};

}  // namespace

std::vector<SourceOutcome> ConvertSideBySide(
    std::size_t count, unsigned threads, const std::function<SourceOutcome(std::size_t)>& convert,
    const std::function<void(std::size_t, const std::string&)>& lost) {
    std::vector<SourceOutcome> outcomes(count);
    std::vector<SourceState> states(count);
    if (threads < 1)
        threads = 1;
    unsigned free = threads;
    std::size_t next = 0;       // the next source to hand out
    std::size_t committed = 0;  // the sources whose text was given out
    std::vector<Worker> workers;
    const std::size_t wanted = std::min<std::size_t>(threads, count);
    const SharedShares shares(wanted);
    std::vector<bool> slotTaken(wanted, false);

    auto start = [&]() -> bool {
        const auto slot = std::find(slotTaken.begin(), slotTaken.end(), false);
        if (!shares.Usable() || slot == slotTaken.end())
            return false;
        const std::size_t slotIndex = static_cast<std::size_t>(slot - slotTaken.begin());
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return false;
        std::fflush(nullptr);  // nothing buffered may be written twice
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid == 0) {
            // A batch that is killed takes its workers with it, as it would its own conversion.
            if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
                _exit(kNoFrames);
            close(ends[0]);
            for (const Worker& other : workers)
                close(other.fd);
            RunWorker(ends[1], shares.At(slotIndex), convert);
        }
        close(ends[1]);
        if (pid < 0) {
            close(ends[0]);
            return false;
        }
        *slot = true;
        workers.push_back({pid, ends[0], slotIndex, kIdle, {}});
        return true;
    };

    auto commit = [&] {
        while (committed < count && states[committed].done) {
            SourceState& state = states[committed];
            Replay(state.frames);
            if (state.lost) {
                outcomes[committed].failed = true;
                lost(committed, state.why);
            }
            state.frames = std::string();
            ++committed;
        }
    };
    // Hands the next sources to idle workers; the indexes of workers found gone go to *gone.
    auto handOut = [&](std::vector<std::size_t>* gone) {
        for (std::size_t w = 0; w < workers.size(); ++w) {
            Worker& worker = workers[w];
            if (worker.job != kIdle || next >= count || free == 0)
                continue;
            const std::size_t left = count - next;
            const unsigned share = left >= free ? 1u : static_cast<unsigned>(free / left);
            shares.At(worker.slot)->store(share, std::memory_order_relaxed);
            const Job job{static_cast<std::uint32_t>(next)};
            if (send(worker.fd, &job, sizeof job, MSG_NOSIGNAL) !=
                static_cast<ssize_t>(sizeof job)) {
                gone->push_back(w);
                continue;
            }
            states[next].share = share;
            worker.job = next++;
            free -= share;
        }
        // Every source has started: threads set free go to the sources still converting,
        // for the parts of their runs still to come.
        std::size_t busy = 0;
        for (const Worker& worker : workers)
            busy += worker.job != kIdle ? 1 : 0;
        if (next < count || busy == 0 || free < busy)
            return;
        const unsigned more = static_cast<unsigned>(free / busy);
        for (const Worker& worker : workers) {
            if (worker.job == kIdle)
                continue;
            states[worker.job].share += more;
            shares.At(worker.slot)->store(states[worker.job].share, std::memory_order_relaxed);
            free -= more;
        }
    };
    // A worker's connection ended: its source, if any, is lost, and the worker is gone.
    auto bury = [&](std::size_t w) {
        Worker& worker = workers[w];
        close(worker.fd);
        int status = 0;
        while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (worker.job != kIdle) {
            SourceState& state = states[worker.job];
            state.done = true;
            state.lost = true;
            state.why = HowItEnded(status);
            free += state.share;
        }
        slotTaken[worker.slot] = false;
        workers.erase(workers.begin() + static_cast<std::ptrdiff_t>(w));
    };

    // Buries the workers at `gone` (indexes in increasing order) and starts new ones while
    // sources are left.
    auto replace = [&](const std::vector<std::size_t>& gone) {
        for (auto w = gone.rbegin(); w != gone.rend(); ++w)
            bury(*w);
        for (std::size_t k = 0; k < gone.size() && next < count; ++k)
            start();
    };

    // Each worker gets its first source as soon as it is started, not once the last one is.
    while (workers.size() < wanted && start()) {
        std::vector<std::size_t> gone;
        handOut(&gone);
        replace(gone);
    }

    while (committed < count) {
        std::vector<std::size_t> gone;
        handOut(&gone);
        replace(gone);
        // Given out after the hand-out, so that no worker waits on the text of others.
        commit();
        std::vector<pollfd> waits;
        std::vector<std::size_t> which;
        for (std::size_t w = 0; w < workers.size(); ++w) {
            if (workers[w].job != kIdle) {
                waits.push_back({workers[w].fd, POLLIN, 0});
                which.push_back(w);
            }
        }
        if (waits.empty()) {
            commit();
            if (committed < count && workers.empty()) {
                // No worker is left, nor can one be started: the rest is converted here, in
                // order, now that every source before it is given out.
                if (!start()) {
                    for (; next < count; ++next, ++committed)
                        outcomes[next] = convert(next);
                }
            }
            continue;
        }
        if (poll(waits.data(), waits.size(), -1) < 0) {
            if (errno == EINTR || errno == ENOMEM || errno == EAGAIN)
                continue;
            // The workers cannot be heard: their sources are lost, the rest is done here.
            while (!workers.empty())
                bury(workers.size() - 1);
            continue;
        }
        std::vector<std::size_t> ended;
        for (std::size_t k = 0; k < waits.size(); ++k) {
            if (!waits[k].revents)
                continue;
            Worker& worker = workers[which[k]];
            char buffer[65536];
            const ssize_t n = read(worker.fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ended.push_back(which[k]);
                continue;
            }
            worker.pending.append(buffer, static_cast<std::size_t>(n));
            std::size_t at = 0;
            char channel = 0;
            std::string text;
            while (worker.job != kIdle) {
                const std::size_t size = NextFrame(worker.pending, at, &channel, &text);
                if (size == 0)
                    break;
                SourceState& state = states[worker.job];
                if (channel == kOutcomeChannel && text.size() == 2 * sizeof(std::uint32_t)) {
                    std::uint32_t values[2];
                    std::memcpy(values, text.data(), sizeof values);
                    outcomes[worker.job].failed = values[0] != 0;
                    outcomes[worker.job].runs = static_cast<int>(values[1]);
                    state.done = true;
                    free += state.share;
                    worker.job = kIdle;
                    at += size;
                    break;  // the worker sends no more before its next source
                }
                state.frames.append(worker.pending, at, size);
                at += size;
            }
            worker.pending.erase(0, at);
        }
        replace(ended);
    }
    for (Worker& worker : workers)
        close(worker.fd);  // the workers read the end and leave
    for (Worker& worker : workers) {
        while (waitpid(worker.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    return outcomes;
}

}  // namespace tabrix
