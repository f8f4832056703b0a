// A capture device lost while both channels record, on a real ALSA device made of ALSA's own
// plugins: the recordings end at once with their points, the window shows that nothing is
// recorded, one box says why and what was saved, and nothing more is said of the device.
#include <gtest/gtest.h>

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

#include "acquisition/forms/vk7u1.h"
#include "chromfile/chromatogram_file.h"
#include "common/cp1251.h"
#include "common/number_text.h"
#include "platform/qt/alsa_pcm.h"
#include "platform/qt/alsa_sound_input.h"
#include "platform/qt/qt_text.h"
#include "platform/scripted_dialogs.h"
#include "tests/acquisition/forms/alsa_test_config.h"
#include "tests/acquisition/forms/counting_input.h"
#include "tests/support/typing.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

namespace vk7 {
namespace {

// The `default` capture device of this configuration reads its samples from a FIFO that the
// test feeds, and is lost for good after 8 blocks: ALSA's file plugin keeps a copy of what it
// captures, here in /dev/full, and once the copy of the device's buffer (16384 frames) is
// due, its write fails and so does every read after it (an input/output error).
class LostDeviceConfig {
public:
    LostDeviceConfig() {
        const std::string d = dir.path().string();
        dir.write("asound.conf", "pcm.!default {\n type file\n slave.pcm { type null }\n file \"/dev/full\"\n infile \"" +
                                     d + "/in.fifo\"\n format \"raw\"\n}\n");
        mkfifo((d + "/in.fifo").c_str(), 0600);
        // Held open: the device's reads wait for what is fed. Large enough to take all that
        // is fed at once where the system allows it; what does not fit is left out (the
        // device is lost before it would need it).
        writer_ = ::open((d + "/in.fifo").c_str(), O_RDWR | O_NONBLOCK);
        fcntl(writer_, F_SETPIPE_SZ, 1 << 20);
        if (const char* old = std::getenv("ALSA_CONFIG_PATH")) oldPath_ = old;
        setenv("ALSA_CONFIG_PATH", (d + "/asound.conf").c_str(), 1);
        snd_config_update_free_global();
    }
    ~LostDeviceConfig() {
        ::close(writer_);
        if (oldPath_)
            setenv("ALSA_CONFIG_PATH", oldPath_->c_str(), 1);
        else
            unsetenv("ALSA_CONFIG_PATH");
        snd_config_update_free_global();
    }
    // `blocks` blocks of a 4 kHz carrier of 10000 ADC units on both channels.
    void feed(int blocks) {
        const auto samples = test::sineFrames(44100, 2, blocks * 2048, 4000, 5000, false);
        ASSERT_GT(::write(writer_, samples.data(), samples.size() * 2), 0);
    }

    test::TempDir dir;

private:
    int writer_ = -1;
    std::optional<std::string> oldPath_;
};

// Runs the event loop for `ms` milliseconds, for what must not happen meanwhile.
void runEventsFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(LostCaptureDevice, BothRecordingsEndAtOnceAndTheWindowShowsNothingIsRecorded) {
    LostDeviceConfig alsa;
    test::TempDir dir;
    test::copyInstallation(fs::path(VK7_SOURCE_DIR) / "install", dir.path());
    ScriptedDialogs dialogs;
    FixedClock clock{LocalDateTime{2024, 5, 6, 14, 5, 0}};
    AlsaSoundInput device;
    test::CountingInput input(device);
    TForm1 form(StartFolder(dir.path()), input, dialogs, clock, [](int) {});
    form.show();
    form.Panel1->setVisible(false);

    // A block, then F10 and F11, then the device goes on until it is lost.
    alsa.feed(1);
    ASSERT_TRUE(test::waitUntil([&] { return input.blocks() == 1; }, "the first block"));
    test::typeKeyIn(&form, Qt::Key_F10);
    test::typeKeyIn(&form, Qt::Key_F11);
    ASSERT_TRUE(form.engine().isRecording(1) && form.engine().isRecording(2));
    alsa.feed(12);
    ASSERT_TRUE(test::waitUntil([&] { return !dialogs.shown().empty(); }, "the box on the lost device"));
    // Every block captured before the loss is recorded: one point each after the keys.
    const int points = input.blocks() - 1;
    ASSERT_GE(points, 2) << "the device's copy buffer holds a few blocks";
    const std::string saved = RU(" сохранен: ") + countText(points, RU("точка"), RU("точки"), RU("точек")) + ".";

    // The window: no marker, no progress, no value, the stop buttons off.
    EXPECT_FALSE(form.engine().isRecording(1));
    EXPECT_FALSE(form.engine().isRecording(2));
    for (QWidget* w : std::initializer_list<QWidget*>{form.Shape1, form.Shape2, form.Label12, form.Label13})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_FALSE(form.SpeedButton3->isEnabled());
    EXPECT_FALSE(form.SpeedButton6->isEnabled());
    EXPECT_EQ(form.Label1->text(), "");
    EXPECT_EQ(form.Label2->text(), "");
    EXPECT_EQ(form.Label6->text(), "");

    // The files, finished with the points of the five blocks after the keys.
    for (const char* file : {"data/kanal1/h1a.hrm", "data/kanal2/h1b.hrm"}) {
        ASSERT_TRUE(fs::exists(dir / file)) << file;
        EXPECT_EQ(readChromatogramWords(dir / file).sampleCount(), points) << file;
    }

    // One box, its caption the event's, its text the reason and the files.
    const MessageRequest& box = dialogs.shown()[0].message;
    EXPECT_EQ(box.caption, RU("Прием сигналов прекращен"));
    EXPECT_EQ(box.text, RU("Звуковая карта перестала давать сигнал: прием сигналов прекращен.\nУстройство default: ") +
                            alsaReason(-EIO) + RU("\nЗапись канала А остановлена. Файл \\data\\kanal1\\h1a.hrm") + saved +
                            RU("\nЗапись канала В остановлена. Файл \\data\\kanal2\\h1b.hrm") + saved);
    if (const char* out = std::getenv("VK7_SCREENSHOTS")) form.grab().save(QString::fromUtf8(out) + "/vk7r_lost_device.png");

    // The silence that follows is the same cause: the no-sound watchdog says nothing.
    runEventsFor(AlsaSoundInput::kStallMs + 500);
    EXPECT_EQ(dialogs.shown().size(), 1u);
    // F10 now records nothing and says so.
    dialogs.expectMessage(Answer::Ok);
    test::typeKeyIn(&form, Qt::Key_F10);
    EXPECT_FALSE(form.engine().isRecording(1));
    EXPECT_EQ(dialogs.messageTexts().back(), RU("Прием сигналов прекращен: запись не начата."));
    EXPECT_FALSE(form.Shape1->isVisible());
    EXPECT_TRUE(form.close());
}

}  // namespace
}  // namespace vk7
