// The ALSA output on a real ALSA playback device (a file plug over null into a FIFO): the
// command link's stream plays there, with the box's burst in the right channel.
#include "platform/qt/alsa_sound_output.h"

#include <gtest/gtest.h>

#include <chrono>

#include "acquisition/box_command_link.h"
#include "common/cp1251.h"
#include "common/files.h"
#include "platform/simulated_box.h"
#include "tests/acquisition/forms/alsa_test_config.h"
#include "tests/support/wait.h"

namespace vk7 {
namespace {

TEST(AlsaSoundOutput, TheCommandStreamPlaysOnAnAlsaDevice) {
    test::AlsaTestConfig alsa;
    alsa.startDraining();
    auto shared = std::make_shared<AlsaSoundOutput>("vk7_play");
    AlsaSoundOutput& output = *shared;
    std::vector<std::string> reported;
    BoxCommandLink link(shared, [&](const std::string& t) { reported.push_back(t); });
    link.createServiceThread();
    ASSERT_TRUE(link.running()) << output.lastError();
    EXPECT_FALSE(output.converted());
    link.sendBoxCommand(kCommandReferenceVoltage);

    // The stream in buffers of 8192 frames: the left channel silent, one of them the burst.
    std::vector<uint8_t> heard;
    std::vector<int16_t> played;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            played = alsa.played();
            heard.clear();
            for (size_t b = 0; (b + 1) * 2 * 8192 <= played.size(); ++b)
                if (auto c = decodeCommandBurst(played.data() + b * 2 * 8192, 8192)) heard.push_back(*c);
            return !heard.empty();
        },
        "the burst played"));
    EXPECT_EQ(heard, std::vector<uint8_t>{192});
    for (size_t k = 0; k < played.size(); k += 2) ASSERT_EQ(played[k], 0) << k;

    // A device that plays lets the worker end: it is not left behind.
    link.endServiceThread();
    EXPECT_EQ(link.abandonedWorkers(), 0);
    alsa.stopDraining();
    EXPECT_TRUE(reported.empty());
}

TEST(AlsaSoundOutput, ADeviceThatDoesNotOpenGivesTheMessage) {
    test::AlsaTestConfig alsa;
    auto shared = std::make_shared<AlsaSoundOutput>("vk7_no_such_device");
    AlsaSoundOutput& output = *shared;
    std::vector<std::string> reported;
    BoxCommandLink link(shared, [&](const std::string& t) { reported.push_back(t); });
    link.createServiceThread();
    EXPECT_FALSE(link.running());
    EXPECT_EQ(reported, std::vector<std::string>{RU("Ошибка аудио вывода")});
    EXPECT_FALSE(output.lastError().empty());
}

TEST(AlsaSoundOutput, AWorkerLeftInAHungDeviceHoldsWhatItUsesUntilItEnds) {
    // Under the sanitizer build this catches a worker that goes on with an output, a device
    // or a wake-up that the program has let go.
    test::AlsaTestConfig alsa;  // vk7_play is not drained: its write waits once the FIFO is full
    auto output = std::make_shared<AlsaSoundOutput>("vk7_play");
    const std::weak_ptr<AlsaSoundOutput> held = output;
    {
        BoxCommandLink link(output, [](const std::string& t) { ADD_FAILURE() << t; });
        link.createServiceThread();
        ASSERT_TRUE(link.running()) << output->lastError();
        ASSERT_TRUE(test::waitUntil([&] { return alsa.playIsBeingWritten(); }, "the worker inside the device's write"));
        link.sendBoxCommand(kCommandPairCD);
        link.endServiceThread();  // returns although the write does not
        EXPECT_EQ(link.abandonedWorkers(), 1);
    }
    output.reset();  // what the end of the program does after the windows have gone
    EXPECT_FALSE(held.expired()) << "the worker left behind holds the output";
    EXPECT_TRUE(alsa.playIsOpen()) << "and its device";

    // The device answers at last: the worker's write returns, it closes the device and ends,
    // and the output goes with it.
    alsa.startDraining();
    ASSERT_TRUE(test::waitUntil([&] { return held.expired(); }, "the worker to end and let its output go"));
    EXPECT_FALSE(alsa.playIsOpen());
    alsa.stopDraining();
}

TEST(AlsaSoundOutput, ADeviceLostForGoodFailsItsWritesAndTheOperatorIsToldOnce) {
    test::AlsaTestConfig alsa;
    const std::string prefix = RU("Устройство vk7_lost: ");
    {
        // The output itself: once ALSA cannot recover the device, every write says so.
        AlsaSoundOutput output("vk7_lost");
        ASSERT_TRUE(output.open(44100)) << output.lastError();
        const std::vector<int16_t> silence(2 * 8192, 0);
        int writes = 0;
        while (writes < 100 && output.waitForRoom(8192) && output.write(silence.data(), 8192)) ++writes;
        ASSERT_LT(writes, 100) << "the lost device's writes never failed";
        EXPECT_EQ(output.failureReason().rfind(prefix, 0), 0u) << output.failureReason();
        EXPECT_GT(output.failureReason().size(), prefix.size()) << "ALSA's reason";
        EXPECT_FALSE(output.write(silence.data(), 8192));
        EXPECT_FALSE(output.waitForRoom(8192));
        output.close();
    }
    // The command link over it: "Ошибка аудио вывода" with the device's reason, once; the
    // commands after it play nowhere, and the close has nothing to wait for.
    auto output = std::make_shared<AlsaSoundOutput>("vk7_lost");
    std::vector<std::string> reported;
    BoxCommandLink link(output, [&](const std::string& t) { reported.push_back(t); });
    link.createServiceThread();
    ASSERT_TRUE(link.running()) << output->lastError();
    link.sendBoxCommand(kCommandPairCD);
    ASSERT_TRUE(test::waitUntil(
        [&] {
            link.checkOutput();
            return !reported.empty();
        },
        "the lost output reported"));
    link.checkOutput();
    link.sendBoxCommand(kCommandPairAB);
    link.checkOutput();
    ASSERT_EQ(reported.size(), 1u);
    const auto lines = splitLines(reported[0]);
    ASSERT_EQ(lines.size(), 2u) << reported[0];
    EXPECT_EQ(lines[0], RU("Ошибка аудио вывода"));
    EXPECT_EQ(lines[1].rfind(prefix, 0), 0u) << lines[1];
    EXPECT_TRUE(link.commandsPlayed()) << "nothing is left to wait for";
    link.endServiceThread();
    EXPECT_EQ(link.abandonedWorkers(), 0);
}

TEST(AlsaSoundOutput, ADeviceThatCannotBeWaitedForIsAFailureNotABusyLoop) {
    // Once its buffer is full the worker waits for room: a wait that cannot be made would
    // have it ask again at once, for ever, at full CPU.
    test::AlsaTestConfig alsa;
    auto output = std::make_shared<AlsaSoundOutput>("vk7_unpollable");
    std::vector<std::string> reported;
    BoxCommandLink link(output, [&](const std::string& t) { reported.push_back(t); });
    link.createServiceThread();
    ASSERT_TRUE(link.running()) << output->lastError();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            link.checkOutput();
            return !reported.empty();
        },
        "the failure reported"));
    ASSERT_EQ(reported.size(), 1u);
    const auto lines = splitLines(reported[0]);
    ASSERT_EQ(lines.size(), 2u) << reported[0];
    EXPECT_EQ(lines[0], RU("Ошибка аудио вывода"));
    EXPECT_EQ(lines[1].rfind(RU("Устройство vk7_unpollable: "), 0), 0u) << lines[1];
    link.endServiceThread();
    EXPECT_EQ(link.abandonedWorkers(), 0);
}

TEST(AlsaSoundOutput, ADeviceThatTakesEverythingAtOnceIsHeldToTheClock) {
    // ALSA's null device never makes a writer wait: the output waits by the clock instead,
    // running at most its device buffer ahead, and counts as played what the clock allows.
    test::AlsaTestConfig alsa;
    AlsaSoundOutput output("vk7_null");
    ASSERT_TRUE(output.open(44100)) << output.lastError();
    const int64_t buffer = int64_t(output.bufferFramesGranted());
    const std::vector<int16_t> frames(2 * 8192, 0);
    const auto start = std::chrono::steady_clock::now();
    int64_t written = 0;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(output.waitForRoom(8192));
        ASSERT_TRUE(output.write(frames.data(), 8192));
        written += 8192;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Never more ahead of the clock than the device holds (a loaded machine only makes
        // the writer later).
        EXPECT_LE(written, int64_t(seconds * 44100) + buffer + 8192) << i;
        EXPECT_LE(output.playedFrames(), int64_t(seconds * 44100) + 1) << i;
        EXPECT_GE(output.playedFrames(), written - buffer - 8192) << i;
    }
    // A wait for what is written ends when the clock has played it.
    EXPECT_TRUE(output.waitUntilPlayed(written, 60000));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds * 44100, double(written) - 1);
    output.close();
}

}  // namespace
}  // namespace vk7
