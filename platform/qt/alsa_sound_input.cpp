#include "platform/qt/alsa_sound_input.h"

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "common/cp1251.h"
#include "common/number_text.h"
#include "platform/qt/alsa_pcm.h"
#include "platform/qt/wake_event.h"

namespace vk7 {

// What the capture thread shares with the input. The thread holds its own reference, so a
// thread left behind in a hanging device keeps the device and the queue alive until it
// returns (the device is closed then) and never touches the input object again.
struct AlsaSoundInput::Capture {
    snd_pcm_t* pcm = nullptr;
    // Signalled with the stop request, so that a capture waiting for the device sees it at once.
    WakeEvent wake;
    std::string device;
    int rate = 0;
    std::unique_ptr<SoundBlockQueue> queue;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> overruns{0};
    // Set by the capture thread before it reports that it ended for good: from then on the
    // silence watchdog has nothing to say, whenever the report reaches the GUI thread.
    std::atomic<bool> ended{false};

    // Posting to the GUI thread; switched off (under the mutex) before the input is reset,
    // so nothing is posted to an input that is gone.
    std::mutex postMutex;
    std::function<void(std::function<void()>)> post;
    // Run on the GUI thread through post: the capture ended for good.
    std::function<void(const std::string&)> failed;
    // The steady-clock time of the last block that carried sound.
    std::atomic<std::chrono::steady_clock::rep> lastSound{std::chrono::steady_clock::now().time_since_epoch().count()};

    ~Capture() {
        if (pcm) snd_pcm_close(pcm);
    }
    void requestStop() {
        stop = true;
        wake.signal();
    }
    void toGui(std::function<void()> f) {
        std::lock_guard lock(postMutex);
        if (post) post(std::move(f));
    }
    void silence() {
        std::lock_guard lock(postMutex);
        post = nullptr;
    }
};

namespace {

void captureLoop(AlsaSoundInput::Capture& c) {
    // Best effort: a real-time priority keeps the device drained while the desktop is busy;
    // without the right to it the thread runs at normal priority.
    sched_param sp{};
    sp.sched_priority = 10;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp);

    using Clock = std::chrono::steady_clock;
    constexpr int channels = SoundInput::kChannels;
    constexpr snd_pcm_uframes_t frames = SoundInput::kFramesPerBlock;
    std::vector<int16_t> block(frames * channels), previous;
    snd_pcm_uframes_t filled = 0;
    // A device that gives frames faster than they could be captured (ALSA's `null`, a file
    // behind a plug) is held to the clock: at most kAheadMs ahead of the time since it was
    // last seen to make the capture wait (a live device does so at every read, so the clock
    // follows its own exactly).
    int64_t captured = 0, clockFrames = 0;
    auto clockBase = Clock::now();
    auto devicePaces = [&] {
        clockFrames = captured;
        clockBase = Clock::now();
    };
    // The capture has ended for good with ALSA's `error`: the watchdog is silenced before the
    // report is posted, and the GUI thread says why.
    auto end = [&c](int error) {
        c.ended = true;
        c.toGui([f = c.failed, what = alsaDeviceFailure(c.device, error)] { f(what); });
    };
    while (!c.stop) {
        // A bounded wait that a stop request ends at once.
        const int w = waitAlsaPcm(c.pcm, c.wake.fd(), AlsaSoundInput::kWaitMs);
        if (c.stop) break;
        const snd_pcm_sframes_t n = snd_pcm_readi(c.pcm, block.data() + filled * channels, frames - filled);
        if (w < 0 && (n == 0 || n == -EAGAIN)) {
            // A device that cannot be waited for and has nothing to read: the capture has
            // ended (going on would only spin).
            end(w);
            return;
        }
        if (n == 0 || n == -EAGAIN || (n < 0 && w == 0)) {
            // Ready yet empty (the end of a file-backed device, a stream that does not move):
            // do not spin.
            if ((n == 0 || n == -EAGAIN) && w > 0) c.wake.wait(10);
            devicePaces();
            continue;
        }
        if (n < 0) {
            // Frames were lost: the block in progress is no longer continuous.
            if (n == -EPIPE) ++c.overruns;
            filled = 0;
            if (snd_pcm_recover(c.pcm, int(n), 1) < 0) {
                end(int(n));
                return;
            }
            continue;
        }
        const bool shortRead = snd_pcm_uframes_t(n) < frames - filled;
        filled += snd_pcm_uframes_t(n);
        captured += n;
        if (shortRead) devicePaces();
        if (filled == frames) {
            // A block that carries sound: a live input is never exactly flat, nor a repeat
            // of the block before (what a file-backed device gives past its end).
            const bool flat = std::all_of(block.begin(), block.end(), [&](int16_t v) { return v == block[0]; });
            if (!flat && block != previous) c.lastSound = Clock::now().time_since_epoch().count();
            previous = block;
            c.queue->push(block.data());
            filled = 0;
        }
        const double due = std::chrono::duration<double>(Clock::now() - clockBase).count() * c.rate;
        const double ahead = double(captured - clockFrames) - due - c.rate * (AlsaSoundInput::kAheadMs / 1000.0);
        if (ahead > 0) c.wake.wait(int(ahead * 1000 / c.rate) + 1);
    }
}

}  // namespace

AlsaSoundInput::AlsaSoundInput(std::string device) : device_(std::move(device)) {
    watchdog_.setInterval(250);
    QObject::connect(&watchdog_, &QTimer::timeout, &context_, [this] { watch(); });
}

AlsaSoundInput::~AlsaSoundInput() { close(); }

SoundOpenError AlsaSoundInput::open(int rate, SoundInputReceiver& receiver) {
    close();
    lastError_.clear();
    converted_ = false;
    rate_ = rate;
    if (rate <= 0) {
        lastError_ = alsaReason(-EINVAL);
        return SoundOpenError::PrepareFailed;
    }

    // First the exact rate and format, without conversion: the start tone lies close to the
    // Nyquist frequency and the carrier's amplitude is the measurement. A device that
    // refuses (a sound server or a shared device at 48000 Hz, a mono device) is opened again
    // through the plug layer's conversion; the voltage calibration takes out what the
    // conversion changes of the amplitude.
    const AlsaOpenResult opened = openAlsaPcm(device_, SND_PCM_STREAM_CAPTURE, unsigned(rate), kFramesPerBlock,
                                              kFramesPerBlock * 8);
    if (!opened.pcm) {
        lastError_ = alsaReason(opened.error);
        if (!opened.opened) return anyAlsaSoundCard() ? SoundOpenError::OpenFailed : SoundOpenError::NoDevice;
        return SoundOpenError::PrepareFailed;
    }
    converted_ = opened.converted;
    snd_pcm_t* pcm = opened.pcm;
    int r = 0;

    auto capture = std::make_shared<Capture>();
    capture->pcm = pcm;
    capture->device = device_;
    capture->rate = rate;
    const unsigned generation = ++generation_;
    capture->post = [this, generation](std::function<void()> f) {
        QMetaObject::invokeMethod(
            &context_, [this, generation, f = std::move(f)] {
                if (generation == generation_) f();
            },
            Qt::QueuedConnection);
    };
    capture->failed = [this](const std::string& what) {
        // The capture has ended for good. The blocks it captured before are delivered first:
        // they are sound, and a recording takes their points.
        pendingFailure_ = what;
        reportFailureOnceDrained();
    };
    Capture* c = capture.get();
    capture->queue = std::make_unique<SoundBlockQueue>(SoundBlockQueue::holdBlocks(rate), [this, c] {
        c->toGui([this] { deliver(); });
    });
    if ((r = snd_pcm_start(pcm)) < 0) {
        lastError_ = alsaReason(r);
        return SoundOpenError::StartFailed;  // the capture's destructor closes the device
    }
    receiver_ = &receiver;
    capture_ = capture;
    stallReported_ = false;
    watchdog_.start();
    if (!thread_.start([capture] { captureLoop(*capture); }, &lastError_)) {
        watchdog_.stop();
        receiver_ = nullptr;
        capture_.reset();
        return SoundOpenError::StartFailed;
    }
    return SoundOpenError::None;
}

void AlsaSoundInput::watch() {
    // Watched from the GUI thread: a device may run dry by giving nothing (a read that
    // waits), flat blocks or the same block again.
    if (!capture_ || stallReported_ || capture_->ended) return;
    const auto last = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(capture_->lastSound.load()));
    if (std::chrono::steady_clock::now() - last < std::chrono::milliseconds(kStallMs)) return;
    stallReported_ = true;
    if (receiver_) receiver_->inputStalled(RU("Устройство ") + device_ + RU(": нет звука более 2 с"));
}

void AlsaSoundInput::deliver() {
    if (!capture_ || !receiver_) return;
    if (const int16_t* block = capture_->queue->take()) receiver_->blockFilled(block, kFramesPerBlock);
}

void AlsaSoundInput::requeue() {
    if (!capture_) return;
    capture_->queue->handBack();
    if (pendingFailure_) {
        const unsigned generation = generation_;
        QMetaObject::invokeMethod(
            &context_, [this, generation] {
                if (generation == generation_) reportFailureOnceDrained();
            },
            Qt::QueuedConnection);
    }
}

void AlsaSoundInput::reportFailureOnceDrained() {
    if (!capture_ || !pendingFailure_ || capture_->queue->waiting() > 0 || capture_->queue->outstanding()) return;
    const std::string what = *pendingFailure_;
    pendingFailure_.reset();
    // The watchdog would only add a second message about the same lost device.
    watchdog_.stop();
    if (receiver_) receiver_->inputFailed(what);
}

void AlsaSoundInput::reset() {
    ++generation_;  // deliveries already posted find nothing to do
    watchdog_.stop();
    pendingFailure_.reset();
    if (!capture_) return;
    std::shared_ptr<Capture> c = std::move(capture_);
    c->silence();
    c->requestStop();
    c->queue->close();
    dropped_ = c->queue->dropped();
    overrunsAtReset_ = c->overruns;
    if (thread_.running()) {
        if (thread_.join(kJoinTimeoutMs))
            snd_pcm_drop(c->pcm);
        else
            ++abandoned_;  // the device does not return: the thread keeps its capture
    }
}

void AlsaSoundInput::close() {
    reset();
    receiver_ = nullptr;
}

uint64_t AlsaSoundInput::droppedBlocks() const { return capture_ ? capture_->queue->dropped() : dropped_; }
uint64_t AlsaSoundInput::overruns() const { return capture_ ? capture_->overruns.load() : overrunsAtReset_; }

std::string AlsaSoundInput::failureReason() const {
    if (lastError_.empty()) return {};
    return RU("Устройство ") + device_ + ": " + lastError_;
}

std::string AlsaSoundInput::openedHow() const {
    if (!capture_) return {};
    return RU("Вход ") + device_ + ": " + intText(rate_) + RU(" Гц, ") +
           (converted_ ? RU("через преобразование ALSA") : RU("без преобразования"));
}

}  // namespace vk7
