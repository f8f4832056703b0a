// The command link to the attachment box: a continuous 44100 Hz stereo output whose right
// channel carries, for each command, a burst of eight pulse-width-coded bits, bit 7 first,
// one per period of a 512 Hz clock. One worker thread streams it in buffers of 8192 frames.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "acquisition/acquisition_engine.h"
#include "platform/sound_output.h"
#include "platform/sound_thread.h"

namespace vk7 {

// The output parameters, set before the worker starts and only read by it.
struct OutputParameters {
    int rate = 44100;           // frames per second
    int toneHz = 512;           // bit clock of a burst
    int amplitude = 32767;      // depth of a pulse below the idle level
    int bufferFrames = 8192;    // frames per output buffer (32768 bytes)
    int16_t idleLevel = 0;      // the right channel between pulses and commands
};

// The right channel of one buffer: `count` samples at the idle level, or, for a command
// (0..255; -1 for none), its burst at the start: every bit begins with a low pulse in the
// first sixth of its period, a 1 stays low for the whole first half.
void GenerateCommandSignal(int16_t* right, int count, int command, const OutputParameters& p = {});

// out[2j] = left[j], out[2j + 1] = right[j] for j < count.
void InterleaveStereo(int16_t* out, const int16_t* left, const int16_t* right, int count);

// The worker that streams the output. It runs from construction to terminate(); the
// command handover is one atomic value (-1 for none) that the worker takes once per buffer,
// so the last command sent before a buffer is generated is the one it plays. A command has
// been played when the device has played its burst to the end, by the device's own account
// of what it still holds. The worker holds the output and everything it shares with this
// object: a worker left behind in a device that hangs keeps them until its write returns,
// then closes the output and ends, touching nothing else. An output that fails for good ends
// the streaming: the worker waits for its end, and no command counts as played from then on.
class TServiceThread {
public:
    // `output` is open; the worker writes to it and closes it when it ends. When the system
    // cannot start the thread, nothing runs and the output is closed (running() is false).
    TServiceThread(std::shared_ptr<SoundOutput> output, const OutputParameters& parameters);
    // Ends the worker as terminate() does; one that does not end is left running on its own.
    ~TServiceThread();
    TServiceThread(const TServiceThread&) = delete;
    TServiceThread& operator=(const TServiceThread&) = delete;

    // Whether the worker runs: false when its thread could not start (startError() says why)
    // and once terminate() has ended it or left it behind.
    bool running() const { return thread_.running(); }
    const std::string& startError() const { return startError_; }

    void send(uint8_t command);
    // Whether the last command sent has been played out: the device has played its burst.
    // An output that cannot say what it has played counts it played once the burst buffer
    // was written and then two more, which it takes only once the burst buffer has finished
    // (it holds two buffers).
    bool commandPlayed() const;
    // Waits until the last command sent has been played or the output has failed, as long
    // as the device's own account allows: the time the worker takes the command (two
    // buffers), then the time the device says it still needs to play the burst, and
    // kPlayGraceMs more; at most `maxMs`. A device that hangs moves that time no further.
    // Whether the command has been played (or the output failed).
    bool waitUntilCommandPlayed(int maxMs);
    static constexpr int kPlayGraceMs = 250;
    // The longest the worker itself waits for a burst to play before it writes on.
    static constexpr int kPlayWaitMs = 2000;
    // Whether the output has failed for good, and the device's reason then.
    bool outputFailed() const;
    std::string failureReason() const;
    // Asks the worker to end and waits for it, at most `timeoutMs`: false when its output
    // did not return (a device that hangs); the worker is then left running.
    bool terminate(int timeoutMs = kJoinTimeoutMs);
    static constexpr int kJoinTimeoutMs = 2000;
    // Buffers written so far, and how many of them carried a burst.
    uint64_t buffersWritten() const;
    uint64_t burstsWritten() const;

    struct Shared;

private:
    static void Execute(Shared& s);

    std::shared_ptr<Shared> shared_;
    SoundThread thread_;
    bool abandoned_ = false;
    std::string startError_;
};

// The engine's hooks for the box commands: the worker over a sound output.
class BoxCommandLink : public AcquisitionHooks {
public:
    // `report` shows a message (the engine's, so that start messages wait for the window).
    BoxCommandLink(std::shared_ptr<SoundOutput> output, std::function<void(const std::string&)> report);
    ~BoxCommandLink() override;

    void sendBoxCommand(uint8_t command) override;
    // Opens the output and starts the worker; without an output, or when the worker's thread
    // cannot start, "Ошибка аудио вывода" and commands are only stored.
    void createServiceThread() override;
    // Ends the worker once the last command sent has been played (a pair switch or the
    // reference zero just before the close reaches the box), waiting for that as long as the
    // device's account of its buffer allows and never more than kCommandPlayWaitMaxMs; the
    // wait and the worker's end together take at most about kCloseBudgetMs when the device
    // hangs.
    void endServiceThread() override;
    static constexpr int kCommandPlayWaitMaxMs = 2500;
    static constexpr int kCloseBudgetMs = 2800;
    // Also true once the output is lost: nothing sent will be played, so nothing is waited for.
    bool commandsPlayed() const override;
    // An output lost while the program runs: "Ошибка аудио вывода" with the device's reason,
    // once; commands are then only stored.
    void checkOutput() override;
    std::string outputNote() const override { return worker_ ? output_->bufferNote() : std::string(); }

    bool running() const { return worker_ != nullptr; }
    // Workers left behind because their output hung.
    int abandonedWorkers() const { return abandoned_; }
    // The last command sent (-1 before the first).
    int lastCommand() const { return last_; }

private:
    std::shared_ptr<SoundOutput> output_;
    std::function<void(const std::string&)> report_;
    OutputParameters parameters_;
    std::unique_ptr<TServiceThread> worker_;
    int last_ = -1;
    int abandoned_ = 0;
    bool failureReported_ = false;
};

}  // namespace vk7
