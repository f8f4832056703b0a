/*
 * Opens ALSA PCMs in one format, 2 channels of S16_LE at a given rate, and waits on them.
 * openConfigured makes one attempt: it opens the device non-blocking, sets the hardware
 * parameters, optionally bounds the buffer, then commits and prepares, closing the PCM on any
 * failure. openAlsaPcm tries it exactly first, then with ALSA's conversions on the same name, then
 * over "plug:". waitAlsaPcm polls the PCM's descriptors together with a wake descriptor until the
 * device has an event, the wake fires or the deadline passes. The last helpers put ALSA's error
 * text into the programs' code page.
 */
#include "platform/qt/alsa_pcm.h"

#include "common/cp1251.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <vector>

namespace vk7 {

namespace {

// The pause after a wake-up that brought the device nothing.
constexpr int kPauseMs = 5;

// Returns 0 or the first negative ALSA error. `opened` records whether snd_pcm_open itself
// succeeded, and `granted` holds the buffer size committed.
int openConfigured(const std::string& name, snd_pcm_stream_t stream, bool exact, unsigned rate,
                   snd_pcm_uframes_t period, snd_pcm_uframes_t buffer, bool atMost, snd_pcm_t** out, bool& opened,
                   snd_pcm_uframes_t& granted) {
    *out = nullptr;
    opened = false;
    int mode = SND_PCM_NONBLOCK;
    // In exact mode ALSA's automatic resampling and channel and format conversion are switched
    // off, so a device that cannot match the format fails here.
    if (exact) mode |= SND_PCM_NO_AUTO_RESAMPLE | SND_PCM_NO_AUTO_CHANNELS | SND_PCM_NO_AUTO_FORMAT;
    snd_pcm_t* pcm = nullptr;
    int r = snd_pcm_open(&pcm, name.c_str(), stream, mode);
    if (r < 0) return r;
    opened = true;
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    int dir = 0;
    // The chain stops at the first failing call and r keeps its code. The period may come back
    // changed, and that changed value becomes the lower bound of the buffer below.
    if ((r = snd_pcm_hw_params_any(pcm, hw)) < 0 || (r = snd_pcm_hw_params_set_rate_resample(pcm, hw, exact ? 0 : 1)) < 0 ||
        (r = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
        (r = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE)) < 0 ||
        (r = snd_pcm_hw_params_set_channels(pcm, hw, 2)) < 0 || (r = snd_pcm_hw_params_set_rate(pcm, hw, rate, 0)) < 0 ||
        (r = snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, &dir)) < 0) {
        snd_pcm_close(pcm);
        return r;
    }
    if (atMost) {
        // The bound is tried on a copy: a device whose smallest buffer is larger keeps its
        // whole range for the nearest size below.
        snd_pcm_hw_params_t* bounded = nullptr;
        snd_pcm_hw_params_alloca(&bounded);
        snd_pcm_hw_params_copy(bounded, hw);
        // Both bounds are in-out: the buffer may hold between one period and `buffer` frames.
        snd_pcm_uframes_t low = period, high = buffer;
        if (snd_pcm_hw_params_set_buffer_size_minmax(pcm, bounded, &low, &high) == 0) snd_pcm_hw_params_copy(hw, bounded);
    }
    if ((r = snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer)) < 0 || (r = snd_pcm_hw_params(pcm, hw)) < 0 ||
        (r = snd_pcm_prepare(pcm)) < 0) {
        snd_pcm_close(pcm);
        return r;
    }
    granted = buffer;
    // The size is read back from the committed parameters; the requested size remains only if that
    // read fails.
    snd_pcm_hw_params_get_buffer_size(hw, &granted);
    *out = pcm;
    return 0;
}

}  // namespace

AlsaOpenResult openAlsaPcm(const std::string& name, snd_pcm_stream_t stream, unsigned rate,
                           snd_pcm_uframes_t periodFrames, snd_pcm_uframes_t bufferFrames, bool bufferAtMost) {
    AlsaOpenResult result;
    int r = openConfigured(name, stream, true, rate, periodFrames, bufferFrames, bufferAtMost, &result.pcm, result.opened,
                           result.bufferFrames);
    // Success needs no retry, and a device that could not be opened at all gains nothing from
    // conversion. On success error stays 0.
    if (r == 0 || !result.opened) {
        result.error = r;
        return result;
    }
    // The retries report into `again`, so result.opened keeps the exact attempt's answer.
    bool again = false;
    if (openConfigured(name, stream, false, rate, periodFrames, bufferFrames, bufferAtMost, &result.pcm, again,
                       result.bufferFrames) == 0 ||
        openConfigured("plug:'" + name + "'", stream, false, rate, periodFrames, bufferFrames, bufferAtMost, &result.pcm,
                       again, result.bufferFrames) == 0) {
        result.converted = true;
        return result;
    }
    // A failed open reports the exact attempt's error, not those of the conversion retries.
    result.error = r;
    return result;
}

int waitAlsaPcm(snd_pcm_t* pcm, int wakeFd, int timeoutMs) {
    const int n = snd_pcm_poll_descriptors_count(pcm);
    // A PCM with no descriptors cannot be waited for and gets -EINVAL.
    if (n <= 0) return n < 0 ? n : -EINVAL;
    // One extra slot holds the wake descriptor after the device's own.
    std::vector<pollfd> fds(size_t(n) + 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The device's descriptors are fetched again on each round.
        const int got = snd_pcm_poll_descriptors(pcm, fds.data(), unsigned(n));
        if (got < 0) return got;
        int count = got;
        if (wakeFd >= 0) fds[size_t(count++)] = pollfd{wakeFd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The time left is clamped at 0, so once the deadline has passed poll only checks and
        // returns.
        const int r = ::poll(fds.data(), nfds_t(count), int(std::max<int64_t>(0, left.count())));
        // EINTR falls through to the short pause and another round.
        if (r < 0 && errno != EINTR) return -errno;
        if (r == 0) return 0;
        if (r > 0) {
            // A wake takes priority over any device event in the same poll.
            if (wakeFd >= 0 && fds[size_t(got)].revents != 0) return 0;
            unsigned short revents = 0;
            // The plugin turns raw descriptor events into the device's own events; none means a
            // spurious wake-up.
            const int e = snd_pcm_poll_descriptors_revents(pcm, fds.data(), unsigned(got), &revents);
            if (e < 0) return e;
            if (revents != 0) return 1;
        }
        // A descriptor woke without an event for this device (a plugin's own timer, a sound
        // server's stream that signals but does not move): wait on, a little later, so that a
        // descriptor that stays ready does not have this loop spin.
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (rest.count() <= 0) return 0;
        pollfd pause{wakeFd, POLLIN, 0};
        // Without a wake descriptor, poll over zero descriptors simply sleeps for the pause. The
        // pause is at most kPauseMs and never past the deadline.
        if (::poll(&pause, wakeFd >= 0 ? 1 : 0, int(std::min<int64_t>(rest.count(), kPauseMs))) > 0) return 0;
    }
}

bool anyAlsaSoundCard() {
    int card = -1;
    // Starting from -1 asks for the first card; ALSA leaves it at -1 when there is none.
    return snd_card_next(&card) == 0 && card >= 0;
}

// snd_strerror's text is passed through toCp1251.
std::string alsaReason(int error) { return toCp1251(snd_strerror(error)); }

std::string alsaDeviceFailure(const std::string& device, int error) {
    return RU("Устройство ") + device + ": " + alsaReason(error);
}

}  // namespace vk7
