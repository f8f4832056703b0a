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

    // Guards `failure`; the end request is signalled on cv.
    mutable std::mutex mutex;
    std::condition_variable cv;
    std::string failure;
};

TServiceThread::TServiceThread(std::shared_ptr<SoundOutput> output, const OutputParameters& parameters)
    : shared_(std::make_shared<Shared>()) {
    shared_->output = std::move(output);
    shared_->parameters = parameters;
    started_ = thread_.start([s = shared_] { Execute(*s); }, &startError_);
    if (!started_) shared_->output->close();
}

TServiceThread::~TServiceThread() { terminate(); }

void TServiceThread::send(uint8_t command) { shared_->pending.store((int64_t(++shared_->sent) << 8) | command); }
bool TServiceThread::commandPlayed() const { return shared_->played.load() == shared_->sent.load(); }
bool TServiceThread::outputFailed() const { return shared_->failed.load(); }
uint64_t TServiceThread::buffersWritten() const { return shared_->buffers.load(); }
uint64_t TServiceThread::burstsWritten() const { return shared_->bursts.load(); }

std::string TServiceThread::failureReason() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->failure;
}

bool TServiceThread::terminate() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->terminated = true;
        shared_->cv.notify_all();
    }
    shared_->output->interrupt();
    if (!thread_.running()) return !abandoned_;
    // An output that does not return: the thread keeps what it uses and ends on its own.
    if (!thread_.join(kJoinTimeoutMs)) abandoned_ = true;
    return !abandoned_;
}

void TServiceThread::Execute(Shared& s) {
    SoundOutput& output = *s.output;
    const int n = s.parameters.bufferFrames;
    const std::vector<int16_t> left(size_t(n), 0);  // the left channel is always silent
    std::vector<int16_t> right(static_cast<size_t>(n));
    std::vector<int16_t> buffer(size_t(n) * 2);
    // The buffer count at which the last burst has been played out (-1 when none waits),
    // and the number of its command.
    int64_t playedAt = -1;
    uint64_t burstNumber = 0;
    auto generate = [&] {
        const int64_t taken = s.pending.exchange(-1);
        const int command = taken < 0 ? -1 : int(taken & 0xFF);
        GenerateCommandSignal(right.data(), n, command, s.parameters);
        InterleaveStereo(buffer.data(), left.data(), right.data(), n);
        if (command >= 0) {
            ++s.bursts;
            playedAt = int64_t(s.buffers.load()) + 3;
            burstNumber = uint64_t(taken >> 8);
        }
    };
    // The device is gone: nothing more can be played. The worker says why and waits for its
    // end rather than write on into nothing.
    auto lost = [&] {
        std::unique_lock lock(s.mutex);
        if (s.terminated) return;
        s.failure = output.failureReason();
        s.failed = true;
        s.cv.wait(lock, [&] { return s.terminated.load(); });
    };
    while (!s.terminated) {
        // A buffer is generated once the one before the playing one has finished, so it
        // plays next: a command plays within about two buffers.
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
        ++s.buffers;
        if (playedAt >= 0 && int64_t(s.buffers.load()) >= playedAt) {
            playedAt = -1;
            s.played = burstNumber;
        }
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
    // An output that hangs: the program ends without waiting for it; the worker keeps its
    // output and ends on its own when the device returns.
    if (!worker_->terminate()) ++abandoned_;
    worker_.reset();
}

}  // namespace vk7
