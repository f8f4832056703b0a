// How long vk7r takes to close: from the close request (Alt+F4, or the answer to "Запись
// сигналов не окончена..." while a channel records) to the end of the process, on real ALSA
// devices made of ALSA's own `null` and `file` plugins: a capture device fed with a carrier
// in real time or one whose reads never return, and a playback device drained in real time or
// one that nobody drains, whose writes stop returning once its FIFO is full.
//
// Each iteration runs the program's four windows, as the program's main block makes them,
// in a child process (this executable again, offscreen), which reports the moment of the
// request; the time is counted until the parent sees the child end. Counters: `finished` is
// 1 when the recording running at the close ended as a .hrm file.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include "bench/vk7r_child.h"
#include "common/number_text.h"

namespace {

namespace fs = std::filesystem;
using vk7::bench::kRate;

int64_t monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// ---- the child: the program until its close ----------------------------------------------

// argv: --close-child <start folder> <record 0|1> <fd for the request time> <capture hung 0|1>
int runChild(char** argv) {
    const fs::path start = argv[2];
    const bool record = std::string(argv[3]) == "1";
    const int report = static_cast<int>(vk7::parseLenientInt(argv[4]));
    const bool hung = std::string(argv[5]) == "1";
    int argc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(argc, qtArgv);

    // Every box is answered OK at once: the question before stopping a recording, and the
    // no-sound notice of the hung device.
    vk7::bench::ProgramWindows windows(start);
    vk7::TForm1& form1 = windows.form1;
    QObject::connect(&form1, &vk7::TForm1::programClosed, &app, &QApplication::quit, Qt::QueuedConnection);
    form1.show();

    // Running: the blocks arrive (a hung device gets a second), F10 starts a recording,
    // which goes on for two seconds; then the close.
    QTimer step;
    int phase = 0;
    const auto started = std::chrono::steady_clock::now();
    auto closeAt = started;
    QObject::connect(&step, &QTimer::timeout, [&] {
        const auto now = std::chrono::steady_clock::now();
        if (phase == 0) {
            const bool running = hung ? now - started > std::chrono::seconds(1) : form1.engine().state().firstBufferDone;
            if (!running && now - started > std::chrono::seconds(30)) {
                std::fprintf(stderr, "no sound arrived\n");
                std::_Exit(2);
            }
            if (!running) return;
            if (record) {
                // F10 goes where the application delivers a typed key: the focused control.
                QWidget* target = form1.focusWidget() ? form1.focusWidget() : &form1;
                QKeyEvent press(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
                QApplication::sendEvent(target, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_F10, Qt::NoModifier);
                QApplication::sendEvent(target, &release);
            }
            closeAt = now + std::chrono::seconds(2);
            phase = 1;
        } else if (phase == 1 && now >= closeAt) {
            phase = 2;
            step.stop();
            const int64_t t = monotonicNs();
            (void)!::write(report, &t, sizeof t);
            form1.close();
        }
    });
    step.start(20);
    return app.exec();
}

// ---- the parent: devices, one child per iteration ----------------------------------------

// Which device of a run hangs.
enum class Hang { None = 0, Capture = 1, Playback = 2 };

// ALSA devices for one run: `default` captures from a FIFO (fed with a 4 kHz carrier in
// real time, or never written: the hung capture) and plays into a FIFO drained in real time
// (or never read: the hung playback).
vk7::bench::FifoDevices fifoDevices(Hang hang) {
    auto conf = [](const std::string& d) {
        return "pcm.!default {\n type asym\n capture.pcm {\n  type file\n  slave.pcm { type null }\n"
               "  file \"/dev/null\"\n  infile \"" + d + "/in.fifo\"\n  format \"raw\"\n }\n"
               " playback.pcm {\n  type file\n  slave.pcm { type null }\n  file \"" + d +
               "/out.fifo\"\n  format \"raw\"\n }\n}\n";
    };
    vk7::bench::FifoDevices::Carrier carrier;
    if (hang != Hang::Capture)
        carrier = [](int64_t k, int16_t& left, int16_t& right) {
            left = right = int16_t(std::lrint(5000 * std::sin(2 * std::numbers::pi * 4000.0 * double(k) / kRate)));
        };
    return vk7::bench::FifoDevices(conf, carrier, hang != Hang::Playback);
}

// One run of the program; the seconds from the close request to its end (negative when
// the child failed), and whether a recording ended as h1a.hrm.
double closeOnce(Hang hang, bool record, bool& finished) {
    const vk7::bench::FifoDevices devices = fifoDevices(hang);
    vk7::test::TempDir start;
    vk7::test::copyInstallation(fs::path(VK7_SOURCE_DIR) / "install", start.path());
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;

    const pid_t pid = vk7::bench::startChild({"--close-child", start.path().string(), record ? "1" : "0",
                                              std::to_string(pipeFds[1]), hang == Hang::Capture ? "1" : "0"},
                                             devices.config());
    if (pid == 0) return -1;
    ::close(pipeFds[1]);
    int64_t requested = 0;
    const bool got = ::read(pipeFds[0], &requested, sizeof requested) == sizeof requested;
    int status = 0;
    ::waitpid(pid, &status, 0);
    const int64_t ended = monotonicNs();
    ::close(pipeFds[0]);
    std::error_code ec;
    finished = fs::exists(start / "data/kanal1/h1a.hrm", ec);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return double(ended - requested) / 1e9;
}

void BM_Close(benchmark::State& state) {
    const auto hang = Hang(state.range(0));
    const bool record = state.range(1) != 0;
    int finished = 0, runs = 0;
    for (auto _ : state) {
        bool f = false;
        const double s = closeOnce(hang, record, f);
        if (s < 0) {
            state.SkipWithError("the program did not run to its close");
            return;
        }
        state.SetIterationTime(s);
        finished += f;
        ++runs;
    }
    state.counters["finished"] = runs ? double(finished) / runs : 0;
    state.SetLabel(std::string(hang == Hang::Capture    ? "hung capture device"
                               : hang == Hang::Playback ? "hung playback device"
                                                        : "fed capture device") +
                   (record ? ", recording running" : ", no recording"));
}
BENCHMARK(BM_Close)
    ->ArgNames({"hung", "recording"})  // hung: 0 none, 1 the capture, 2 the playback
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 6 && std::string(argv[1]) == "--close-child") return runChild(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
