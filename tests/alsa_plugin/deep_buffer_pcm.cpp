// An ALSA playback device for the tests that holds a deep buffer, as a sound server's plug
// often does: it takes no buffer smaller than `buffer_min` frames, plays in real time from
// its start, and says what it still holds. Whatever it has played by the time it is stopped
// or closed goes into `file` (raw interleaved samples); what it held then is dropped, as a
// device's queue is. Loaded by the tests' ALSA configuration as an external plugin:
//   pcm_type.vk7_deep { lib ... }
//   pcm.name { type vk7_deep file "/path/played.raw" buffer_min 24576 }
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Deep {
    snd_pcm_ioplug_t io{};
    std::string file;
    int timer = -1;
    bool running = false;
    timespec started{};
    std::vector<int16_t> written;  // every frame written since the open, interleaved
    size_t saved = 0;              // frames already in the file
};

Deep& deep(snd_pcm_ioplug_t* io) { return *static_cast<Deep*>(io->private_data); }

// Frames played: as many as the time since the start allows, no more than were written.
uint64_t played(Deep& d) {
    if (!d.running) return d.saved;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double seconds = double(now.tv_sec - d.started.tv_sec) + double(now.tv_nsec - d.started.tv_nsec) / 1e9;
    const uint64_t frames = d.written.size() / 2;
    return std::min<uint64_t>(frames, d.saved + uint64_t(seconds * d.io.rate));
}

// Appends what has been played since the last save and forgets the rest.
void save(Deep& d) {
    const uint64_t upTo = played(d);
    if (upTo > d.saved && !d.file.empty()) {
        if (FILE* f = std::fopen(d.file.c_str(), "ab")) {
            std::fwrite(d.written.data() + d.saved * 2, 4, upTo - d.saved, f);
            std::fclose(f);
        }
    }
    d.saved = upTo;
    d.written.resize(d.saved * 2);
    d.running = false;
}

int start(snd_pcm_ioplug_t* io) {
    Deep& d = deep(io);
    clock_gettime(CLOCK_MONOTONIC, &d.started);
    d.running = true;
    return 0;
}
int stop(snd_pcm_ioplug_t* io) {
    save(deep(io));
    return 0;
}
snd_pcm_sframes_t pointer(snd_pcm_ioplug_t* io) { return snd_pcm_sframes_t(played(deep(io)) % io->buffer_size); }
snd_pcm_sframes_t transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas, snd_pcm_uframes_t offset,
                           snd_pcm_uframes_t size) {
    Deep& d = deep(io);
    const auto* from = static_cast<const int16_t*>(areas[0].addr) + (areas[0].first / 16) + offset * 2;
    d.written.insert(d.written.end(), from, from + size * 2);
    return snd_pcm_sframes_t(size);
}
int pollRevents(snd_pcm_ioplug_t* io, struct pollfd* pfd, unsigned int nfds, unsigned short* revents) {
    Deep& d = deep(io);
    uint64_t ticks = 0;
    if (nfds > 0 && (pfd[0].revents & POLLIN)) (void)!::read(d.timer, &ticks, sizeof ticks);
    const uint64_t held = d.written.size() / 2 - played(d);
    *revents = io->buffer_size - held >= io->period_size ? POLLOUT : 0;
    return 0;
}
int close(snd_pcm_ioplug_t* io) {
    Deep* d = &deep(io);
    save(*d);
    if (d->timer >= 0) ::close(d->timer);
    delete d;
    return 0;
}

const snd_pcm_ioplug_callback_t callbacks = [] {
    snd_pcm_ioplug_callback_t c{};
    c.start = start;
    c.stop = stop;
    c.pointer = pointer;
    c.transfer = transfer;
    c.close = close;
    c.poll_revents = pollRevents;
    return c;
}();

}  // namespace

extern "C" SND_PCM_PLUGIN_DEFINE_FUNC(vk7_deep) {
    (void)root;
    if (stream != SND_PCM_STREAM_PLAYBACK) return -EINVAL;
    auto* d = new Deep;
    long bufferMin = 24576;
    snd_config_iterator_t i, next;
    snd_config_for_each(i, next, conf) {
        snd_config_t* n = snd_config_iterator_entry(i);
        const char* id = nullptr;
        if (snd_config_get_id(n, &id) < 0) continue;
        const char* text = nullptr;
        if (std::strcmp(id, "file") == 0 && snd_config_get_string(n, &text) == 0) d->file = text;
        if (std::strcmp(id, "buffer_min") == 0) snd_config_get_integer(n, &bufferMin);
    }
    // A timer wakes the writer to look at the room again: the device has no interrupt.
    d->timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    const itimerspec every5ms{{0, 5000000}, {0, 5000000}};
    timerfd_settime(d->timer, 0, &every5ms, nullptr);
    snd_pcm_ioplug_t* io = &d->io;
    io->version = SND_PCM_IOPLUG_VERSION;
    io->name = "vk7 deep buffer";
    io->poll_fd = d->timer;
    io->poll_events = POLLIN;
    io->callback = &callbacks;
    io->private_data = d;
    int r = snd_pcm_ioplug_create(io, name, stream, mode);
    if (r < 0) {
        ::close(d->timer);
        delete d;
        return r;
    }
    const unsigned access[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
    const unsigned format[] = {SND_PCM_FORMAT_S16_LE};
    if ((r = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 1, access)) < 0 ||
        (r = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 1, format)) < 0 ||
        (r = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, 2, 2)) < 0 ||
        (r = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_RATE, 8000, 192000)) < 0 ||
        (r = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 1 << 20)) < 0 ||
        (r = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 2, 1024)) < 0 ||
        (r = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_BUFFER_BYTES, unsigned(bufferMin * 4), 1 << 22)) < 0) {
        snd_pcm_ioplug_delete(io);
        return r;
    }
    *pcmp = io->pcm;
    return 0;
}

extern "C" {
SND_PCM_PLUGIN_SYMBOL(vk7_deep);
}
