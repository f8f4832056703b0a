// An ALSA device for the tests that cannot be waited for, as a device in a broken state
// cannot: it offers no descriptor to poll, takes a buffer's worth of playback and then no
// more, and gives no capture frame. Loaded by the tests' ALSA configuration as an external
// plugin ("pcm_type.vk7_unpollable { lib ... }").
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>

#include <cerrno>
#include <cstdlib>

namespace {

int start(snd_pcm_ioplug_t*) { return 0; }
int stop(snd_pcm_ioplug_t*) { return 0; }
// The device never moves: what was written stays queued, nothing arrives.
snd_pcm_sframes_t pointer(snd_pcm_ioplug_t*) { return 0; }
snd_pcm_sframes_t transfer(snd_pcm_ioplug_t*, const snd_pcm_channel_area_t*, snd_pcm_uframes_t,
                           snd_pcm_uframes_t size) {
    return snd_pcm_sframes_t(size);
}
int pollCount(snd_pcm_ioplug_t*) { return 0; }
int close(snd_pcm_ioplug_t* io) {
    delete io;
    return 0;
}

const snd_pcm_ioplug_callback_t callbacks = [] {
    snd_pcm_ioplug_callback_t c{};
    c.start = start;
    c.stop = stop;
    c.pointer = pointer;
    c.transfer = transfer;
    c.close = close;
    c.poll_descriptors_count = pollCount;
    return c;
}();

}  // namespace

extern "C" SND_PCM_PLUGIN_DEFINE_FUNC(vk7_unpollable) {
    (void)root;
    (void)conf;
    auto* io = new snd_pcm_ioplug_t{};
    io->version = SND_PCM_IOPLUG_VERSION;
    io->name = "vk7 unpollable";
    io->poll_fd = -1;
    io->callback = &callbacks;
    int r = snd_pcm_ioplug_create(io, name, stream, mode);
    if (r < 0) {
        delete io;
        return r;
    }
    const unsigned access[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
    const unsigned format[] = {SND_PCM_FORMAT_S16_LE};
    if ((r = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 1, access)) < 0 ||
        (r = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 1, format)) < 0 ||
        (r = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, 2, 2)) < 0 ||
        (r = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_RATE, 8000, 192000)) < 0 ||
        (r = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 1 << 20)) < 0 ||
        (r = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 1, 1024)) < 0 ||
        (r = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_BUFFER_BYTES, 64, 1 << 22)) < 0) {
        snd_pcm_ioplug_delete(io);
        return r;
    }
    *pcmp = io->pcm;
    return 0;
}

extern "C" {
SND_PCM_PLUGIN_SYMBOL(vk7_unpollable);
}
