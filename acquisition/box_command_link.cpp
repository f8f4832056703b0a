#include "acquisition/box_command_link.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <numbers>
#include <vector>

#include "common/cp1251.h"

namespace vk7 {

void GenerateCommandSignal(int16_t* right, int count, int command, const OutputParameters& p) {
    const int16_t idle = p.idleLevel;
    const int16_t low = int16_t(std::max(-32768, int(idle) - p.amplitude));
    if (command < 0) {
        std::fill(right, right + count, idle);
        return;
    }
    // State d: 0 waiting for the next bit, 1 in a bit, 2 done; bit i, bit 7 first.
    int i = 0, d = 1;
    for (int k = 0; k < count; ++k) {
        const double phi = 2 * std::numbers::pi * p.toneHz * (double(k) / p.rate);
        const double s = std::sin(phi), c = std::cos(phi);
        const bool bit = i < 8 && ((command >> (7 - i)) & 1) != 0;
        int16_t sample = idle;
        if (s < 0 && d < 2) d = 0;
        if (d == 1 && c >= 0.5 && c < 1) sample = low;
        if (d == 1 && s >= 0 && bit) sample = low;
        if (d == 0 && s >= 0) {
            ++i;
            if (i > 7) {
                d = 2;
                sample = idle;
            } else {
                d = 1;
            }
        }
        right[k] = sample;
    }
}

void InterleaveStereo(int16_t* out, const int16_t* left, const int16_t* right, int count) {
    for (int j = 0; j < count; ++j) {
        out[2 * j] = left[j];
        out[2 * j + 1] = right[j];
    }
}

// ---- the worker ------------------------------------------------------------------------

namespace {
using SteadyClock = std::chrono::steady_clock;
int64_t steadyNs(SteadyClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}
// The time `frames` take to play at `rate`.
SteadyClock::duration playTime(int64_t frames, int rate) {
    return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(double(frames) / rate));
}
}  // namespace

// What the worker thread uses, held by the thread and by the TServiceThread alike.
struct TServiceThread::Shared {
    std::shared_ptr<SoundOutput> output;
    OutputParameters parameters;
    // The pending command and its number (number << 8 | command), -1 for none; the number
    // of the last command sent, and of the last one played out.
    std::atomic<int64_t> pending{-1};
    std::atomic<uint64_t> sent{0};
    std::atomic<uint64_t> played{0};
    std::atomic<uint64_t> buffers{0};
    std::atomic<uint64_t> bursts{0};
    std::atomic<bool> terminated{false};
    std::atomic<bool> failed{false};
    // When the last command sent should have been played by the device's own account
    // (steady-clock nanoseconds): set on the send, moved when its burst has been written.
    std::atomic<int64_t> playDeadline{0};

    // Guards `failure`, and `sent` with `playDeadline` where they change; the end request, a
    // command played, a new play deadline and the output's failure are signalled on cv.
    mutable std::mutex mutex;
    std::condition_variable cv;
    std::string failure;

    void notify() {
        std::lock_guard lock(mutex);
        cv.notify_all();
    }
    // The time the worker takes a command: it is in the next buffer generated, at the
    // latest once the two buffers ahead of it have played.
    SteadyClock::duration takeTime() const { return playTime(2 * int64_t(parameters.bufferFrames), parameters.rate); }
};

TServiceThread::TServiceThread(std::shared_ptr<SoundOutput> output, const OutputParameters& parameters)
    : shared_(std::make_shared<Shared>()) {
    shared_->output = std::move(output);
    shared_->parameters = parameters;
    if (!thread_.start([s = shared_] { Execute(*s); }, &startError_)) shared_->output->close();
}

TServiceThread::~TServiceThread() { terminate(); }

void TServiceThread::send(uint8_t command) {
    Shared& s = *shared_;
    // The new deadline and the command's number change together: the worker, which moves
    // the deadline of the burst it has just written, must not move it for a later command.
    std::lock_guard lock(s.mutex);
    s.playDeadline.store(steadyNs(SteadyClock::now() + s.takeTime()));
    s.pending.store((int64_t(++s.sent) << 8) | command);
}
bool TServiceThread::commandPlayed() const { return shared_->played.load() == shared_->sent.load(); }
bool TServiceThread::outputFailed() const { return shared_->failed.load(); }
uint64_t TServiceThread::buffersWritten() const { return shared_->buffers.load(); }
uint64_t TServiceThread::burstsWritten() const { return shared_->bursts.load(); }

std::string TServiceThread::failureReason() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->failure;
}

bool TServiceThread::waitUntilCommandPlayed(int maxMs) {
    Shared& s = *shared_;
    const auto cap = SteadyClock::now() + std::chrono::milliseconds(maxMs);
    std::unique_lock lock(s.mutex);
    for (;;) {
        if (!thread_.running() || s.failed || commandPlayed()) return true;
        const auto due = SteadyClock::time_point(std::chrono::nanoseconds(s.playDeadline.load())) +
                         std::chrono::milliseconds(kPlayGraceMs);
        const auto until = std::min(cap, due);
        if (SteadyClock::now() >= until) return false;
        s.cv.wait_until(lock, until);
    }
}

bool TServiceThread::terminate(int timeoutMs) {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->terminated = true;
        shared_->cv.notify_all();
    }
    shared_->output->interrupt();
    if (!thread_.running()) return !abandoned_;
    // An output that does not return: the thread keeps what it uses and ends on its own.
    if (!thread_.join(timeoutMs)) abandoned_ = true;
    return !abandoned_;
}

void TServiceThread::Execute(Shared& s) {
    SoundOutput& output = *s.output;
    const OutputParameters& p = s.parameters;
    const int n = p.bufferFrames;
    // A burst lasts eight periods of the bit clock from the start of its buffer.
    const auto burstFrames = int64_t(std::ceil(8.0 * p.rate / p.toneHz));
    const std::vector<int16_t> left(size_t(n), 0);  // the left channel is always silent
    std::vector<int16_t> right(static_cast<size_t>(n));
    std::vector<int16_t> buffer(size_t(n) * 2);
    int64_t written = 0;  // frames written since the open
    // The last burst written and not yet played: the frame it ends at (-1 when none
    // waits), the number of its command and, for an output that cannot say what it has
    // played, the buffer count at which it has.
    int64_t burstEnd = -1, playedAt = -1;
    uint64_t burstNumber = 0;
    bool burstInBuffer = false;
    auto generate = [&] {
        const int64_t taken = s.pending.exchange(-1);
        const int command = taken < 0 ? -1 : int(taken & 0xFF);
        GenerateCommandSignal(right.data(), n, command, p);
        InterleaveStereo(buffer.data(), left.data(), right.data(), n);
        burstInBuffer = command >= 0;
        if (burstInBuffer) {
            ++s.bursts;
            burstEnd = written + burstFrames;
            playedAt = int64_t(s.buffers.load()) + 3;
            burstNumber = uint64_t(taken >> 8);
        }
    };
    auto markPlayed = [&] {
        burstEnd = playedAt = -1;
        s.played = burstNumber;
        s.notify();
    };
    // The device is gone: nothing more can be played. The worker says why and waits for its
    // end rather than write on into nothing.
    auto lost = [&] {
        std::unique_lock lock(s.mutex);
        if (s.terminated) return;
        s.failure = output.failureReason();
        s.failed = true;
        s.cv.notify_all();
        s.cv.wait(lock, [&] { return s.terminated.load(); });
    };
    while (!s.terminated) {
        // A buffer is generated once the device has room for it behind what it holds, so a
        // command plays within about two buffers on a device that holds two.
        if (!output.waitForRoom(n)) {
            lost();
            break;
        }
        if (s.terminated) break;
        generate();
        if (!output.write(buffer.data(), n)) {
            lost();
            break;
        }
        written += n;
        ++s.buffers;
        if (burstEnd < 0) continue;
        const int64_t played = output.playedFrames();
        if (played < 0) {
            if (int64_t(s.buffers.load()) >= playedAt) markPlayed();
            continue;
        }
        if (burstInBuffer) {
            // When the device, by what it still holds, will have played the burst; unless a
            // command has been sent since, whose deadline (the time it is taken in) stands.
            const int64_t deadline =
                steadyNs(SteadyClock::now() + playTime(std::max<int64_t>(0, burstEnd - played), p.rate));
            std::lock_guard lock(s.mutex);
            if (s.sent.load() == burstNumber) s.playDeadline = deadline;
            s.cv.notify_all();
        }
        // The worker waits for the burst to play: the device holds the rest of the burst's
        // buffer after it, so nothing runs dry meanwhile. A device that stalls is asked
        // again after each later buffer.
        if (output.waitUntilPlayed(burstEnd, burstInBuffer ? kPlayWaitMs : 0)) markPlayed();
    }
    output.close();
}

// ---- the hooks -------------------------------------------------------------------------

BoxCommandLink::BoxCommandLink(std::shared_ptr<SoundOutput> output, std::function<void(const std::string&)> report)
    : output_(std::move(output)), report_(std::move(report)) {}

BoxCommandLink::~BoxCommandLink() { endServiceThread(); }

void BoxCommandLink::sendBoxCommand(uint8_t command) {
    last_ = command;
    if (worker_) worker_->send(command);
}

bool BoxCommandLink::commandsPlayed() const { return !worker_ || worker_->outputFailed() || worker_->commandPlayed(); }

void BoxCommandLink::createServiceThread() {
    if (worker_ || !output_) return;
    if (!output_->open(parameters_.rate)) {
        if (report_) report_(RU("Ошибка аудио вывода"));
        return;
    }
    auto worker = std::make_unique<TServiceThread>(output_, parameters_);
    if (!worker->running()) {
        // No thread for the output: as without an output, the commands are only stored.
        if (report_) report_(RU("Ошибка аудио вывода\nНе удалось запустить поток вывода: ") + worker->startError());
        return;
    }
    worker_ = std::move(worker);
}

void BoxCommandLink::checkOutput() {
    if (!worker_ || failureReported_ || !worker_->outputFailed()) return;
    failureReported_ = true;
    const std::string reason = worker_->failureReason();
    if (report_) report_(RU("Ошибка аудио вывода") + (reason.empty() ? std::string() : "\n" + reason));
}

void BoxCommandLink::endServiceThread() {
    if (!worker_) return;
    const auto start = std::chrono::steady_clock::now();
    worker_->waitUntilCommandPlayed(kCommandPlayWaitMaxMs);
    const auto waited = int(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    // An output that hangs: the program ends without waiting for it; the worker keeps its
    // output and ends on its own when the device returns.
    const int join = std::clamp(kCloseBudgetMs - waited, kCloseBudgetMs - kCommandPlayWaitMaxMs,
                                TServiceThread::kJoinTimeoutMs);
    if (!worker_->terminate(join)) ++abandoned_;
    worker_.reset();
}

}  // namespace vk7
