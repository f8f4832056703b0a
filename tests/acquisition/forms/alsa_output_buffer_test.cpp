// The command output's device buffer on real ALSA playback devices: one held to two of the
// worker's buffers (a file plug over null into a FIFO), so a command plays within about two
// of them, and the link knows when the last command has been played out; one that holds
// more (the tests' deep-buffer plugin), where a command given just before the close is
// played all the same.
#include <gtest/gtest.h>


#include "acquisition/acquisition_engine.h"
#include "acquisition/box_command_link.h"
#include "platform/qt/alsa_sound_output.h"
#include "platform/simulated_box.h"
#include "tests/acquisition/forms/alsa_test_config.h"
#include "common/cp1251.h"
#include "platform/scripted_dialogs.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

#include <chrono>
#include <thread>

namespace vk7 {
namespace {

TEST(AlsaOutputBuffer, TheDeviceHoldsAtMostTwoBuffersAndAPlayedCommandIsSeen) {
    test::AlsaTestConfig alsa;
    alsa.startDraining();
    auto shared = std::make_shared<AlsaSoundOutput>("vk7_play");
    AlsaSoundOutput& output = *shared;
    BoxCommandLink link(shared, [](const std::string& t) { ADD_FAILURE() << t; });
    link.createServiceThread();
    ASSERT_TRUE(link.running()) << output.lastError();
    EXPECT_GE(output.bufferFramesGranted(), 8192u);
    EXPECT_LE(output.bufferFramesGranted(), 2u * 8192u);
    EXPECT_EQ(output.bufferNote(), "") << "a device that goes that low needs no note";
    EXPECT_EQ(link.outputNote(), "");

    link.sendBoxCommand(kCommandPairCD);
    EXPECT_FALSE(link.commandsPlayed());
    // Played out once its burst buffer and two more have gone to the device.
    ASSERT_TRUE(test::waitUntil([&] { return link.commandsPlayed(); }, "the command played"));
    // The device passes it on to the FIFO that the test drains.
    EXPECT_TRUE(test::waitUntil(
        [&] {
            const std::vector<int16_t> played = alsa.played();
            for (size_t b = 0; (b + 1) * 2 * 8192 <= played.size(); ++b)
                if (decodeCommandBurst(played.data() + b * 2 * 8192, 8192) == std::optional<uint8_t>(kCommandPairCD))
                    return true;
            return false;
        },
        "the burst reached the device"));
    link.endServiceThread();
    alsa.stopDraining();
}

// The commands whose bursts a device played, buffer by buffer from its first frame: a burst
// counts only when the device played it to its end.
std::vector<uint8_t> burstsPlayed(const std::vector<int16_t>& played) {
    std::vector<uint8_t> out;
    const size_t frames = played.size() / 2;
    for (size_t start = 0; start + 700 <= frames; start += 8192)
        if (const auto c = decodeCommandBurst(played.data() + start * 2, int(std::min<size_t>(8192, frames - start))))
            out.push_back(*c);
    return out;
}

TEST(AlsaOutputBuffer, ACommandGivenJustBeforeTheCloseIsPlayedOnADeviceThatHoldsMoreThanTwoBuffers) {
    // The main pair switch and the close at once, as the engine and its link do it: the
    // device holds 557 ms, so the burst plays well after it was handed over.
    test::AlsaTestConfig alsa;
    test::TempDir dir;
    SimulatedBox input;
    ScriptedDialogs dialogs;
    FixedClock clock{LocalDateTime{2024, 5, 6, 14, 5, 0}};
    auto sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    AcquisitionEngine engine({StartFolder(dir.path()), input, dialogs, clock, sleep});
    auto output = std::make_shared<AlsaSoundOutput>("vk7_deep");
    BoxCommandLink link(output, [&](const std::string& t) { ADD_FAILURE() << t; });
    engine.setHooks(&link);
    engine.create(277, 29);
    ASSERT_TRUE(link.running()) << output->lastError();
    EXPECT_EQ(output->bufferNote(), RU("Выход vk7_deep: буфер 557 мс вместо 372 мс"));
    // The start's pair command has played: the device is full and runs.
    ASSERT_TRUE(test::waitUntil([&] { return link.commandsPlayed(); }, "the start's command played"));
    ASSERT_TRUE(engine.togglePairSaving());
    EXPECT_FALSE(link.commandsPlayed());
    ASSERT_TRUE(engine.close());
    engine.destroy();
    EXPECT_FALSE(link.running());
    EXPECT_EQ(burstsPlayed(alsa.deepPlayed()), (std::vector<uint8_t>{kCommandPairAB, kCommandPairCD}));
}

}  // namespace
}  // namespace vk7
