#include "platform/qt/alsa_sound_output.h"

#include <algorithm>
#include <cstdint>

#include "common/cp1251.h"
#include "common/number_text.h"
#include "platform/qt/alsa_pcm.h"

namespace vk7 {

AlsaSoundOutput::AlsaSoundOutput(std::string device, int bufferFrames)
    : device_(std::move(device)), bufferFrames_(bufferFrames) {}

AlsaSoundOutput::~AlsaSoundOutput() { close(); }

void AlsaSoundOutput::interrupt() {
    interrupted_ = true;
    wake_.signal();
}

bool AlsaSoundOutput::open(int rate) {
    close();
    interrupted_ = false;
    wake_.clear();  // an interrupt of the last open is over
    lastError_.clear();
    failure_.clear();
    failed_ = false;
    const auto frames = snd_pcm_uframes_t(bufferFrames_);
    const AlsaOpenResult r = openAlsaPcm(device_, SND_PCM_STREAM_PLAYBACK, unsigned(rate), frames, frames * 2, true);
    if (!r.pcm) {
        lastError_ = alsaReason(r.error);
        return false;
    }
    pcm_ = r.pcm;
    // The device wakes the writer when a whole buffer fits, not at each of its own periods.
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    if (snd_pcm_sw_params_current(pcm_, sw) == 0 && snd_pcm_sw_params_set_avail_min(pcm_, sw, frames) == 0)
        snd_pcm_sw_params(pcm_, sw);
    written_ = 0;
    clockRunning_ = false;
    converted_ = r.converted;
    rate_ = rate;
    granted_ = r.bufferFrames;
    return true;
}

std::string AlsaSoundOutput::bufferNote() const {
    if (rate_ <= 0 || granted_ <= 2 * static_cast<unsigned long>(bufferFrames_)) return {};
    const auto ms = [&](double frames) { return intText(roundHalfEven(frames * 1000.0 / rate_)); };
    return RU("Выход ") + device_ + RU(": буфер ") + ms(double(granted_)) + RU(" мс вместо ") + ms(2.0 * bufferFrames_) +
           RU(" мс");
}

bool AlsaSoundOutput::fail(int error) {
    failed_ = true;
    failure_ = alsaDeviceFailure(device_, error);
    return false;
}

int64_t AlsaSoundOutput::devicePlayed() {
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm_, &delay) < 0 || delay < 0) delay = 0;
    return written_ - std::min<int64_t>(delay, written_);
}

int64_t AlsaSoundOutput::clockPlayed() const {
    if (!clockRunning_) return 0;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - clockBase_).count();
    return clockFrames_ + int64_t(seconds * rate_);
}

void AlsaSoundOutput::followDevice() {
    if (!clockRunning_) return;
    clockFrames_ = devicePlayed();
    clockBase_ = std::chrono::steady_clock::now();
}

int64_t AlsaSoundOutput::playedFrames() {
    if (!pcm_) return -1;
    return std::min(devicePlayed(), clockPlayed());
}

bool AlsaSoundOutput::waitUntilPlayed(int64_t frames, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pcm_ && !failed_ && !interrupted_) {
        const int64_t played = playedFrames();
        if (played >= frames) return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        // The time the rest takes to play, as the device or the clock goes.
        wake_.wait(int(std::min<int64_t>(left, (frames - played) * 1000 / rate_ + 1)));
    }
    return false;
}

bool AlsaSoundOutput::waitForRoom(int frameCount) {
    if (failed_) return false;
    bool saidReady = false;
    while (pcm_ && !interrupted_) {
        const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
        if (avail < 0) {
            if (avail == -EPIPE) ++underruns_;
            if (snd_pcm_recover(pcm_, int(avail), 1) < 0) return fail(int(avail));
            continue;
        }
        if (avail >= frameCount) {
            // The device has room; one that never runs out of it is held to the clock, which
            // lets the writer run the device buffer ahead of it.
            const int64_t ahead = written_ + frameCount - (clockPlayed() + int64_t(granted_));
            if (!clockRunning_ || ahead <= 0) return true;
            wake_.wait(int(ahead * 1000 / rate_ + 1));
            continue;
        }
        followDevice();
        // Said ready and still without room (a device that wakes at each of its own small
        // periods, a stream that does not move): a pause, so that this loop does not spin.
        if (saidReady) wake_.wait(10);
        // A device that cannot be waited for would have this loop spin.
        const int w = waitAlsaPcm(pcm_, wake_.fd(), 100);
        if (w < 0) return fail(w);
        saidReady = w > 0;
    }
    return true;
}

bool AlsaSoundOutput::write(const int16_t* frames, int frameCount) {
    if (failed_) return false;
    if (!pcm_) return true;
    snd_pcm_uframes_t left = snd_pcm_uframes_t(frameCount);
    bool saidReady = false;
    while (left > 0 && !interrupted_) {
        const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, frames, left);
        if (n == -EAGAIN || n == 0) {
            // Said ready and then refused again (a stream that does not move): a pause, so
            // that the two do not alternate at full CPU.
            if (saidReady) wake_.wait(10);
            const int w = waitAlsaPcm(pcm_, wake_.fd(), 100);
            if (w < 0) return fail(w);
            saidReady = w > 0;
            continue;
        }
        saidReady = false;
        if (n < 0) {
            if (n == -EPIPE) ++underruns_;
            // What ALSA cannot recover (an unplugged card) is gone for good.
            if (snd_pcm_recover(pcm_, int(n), 1) < 0) return fail(int(n));
            continue;
        }
        if (!clockRunning_) {
            clockRunning_ = true;
            clockBase_ = std::chrono::steady_clock::now();
            clockFrames_ = 0;
        }
        frames += size_t(n) * 2;
        left -= snd_pcm_uframes_t(n);
        written_ += n;
    }
    return true;
}

void AlsaSoundOutput::close() {
    if (!pcm_) return;
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
}

}  // namespace vk7
