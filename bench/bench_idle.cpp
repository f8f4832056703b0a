// What vk7r costs while it idles: the CPU time per minute of the whole program running its
// four windows with no recording, on a paced pair of devices (a capture fed with a noisy
// carrier in real time and a playback drained in real time, both FIFOs behind ALSA's `file` plugin)
// and on devices that do not pace it (ALSA's `null` for the playback, or for both). Each
// iteration runs the program in a child process (this executable again, offscreen), lets it
// settle, and measures its CPU time over the run's seconds from /proc; counters: `cpu_s_min`
// (CPU seconds per minute), `core_pct` (percent of one core) and `main_pct` (the main
// thread's percent of one core).
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>

#include <QApplication>
#include <QTimer>

#include "bench/vk7r_child.h"

namespace {

namespace fs = std::filesystem;
using vk7::bench::kRate;

// ---- the child: the program, running ---------------------------------------------------

// argv: --idle-child <start folder> <fd told once the first block has been shown>
int runChild(char** argv) {
    const fs::path start = argv[2];
    const int report = std::stoi(argv[3]);
    int argc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(argc, qtArgv);
    vk7::bench::ProgramWindows windows(start);
    vk7::TForm1& form1 = windows.form1;
    form1.show();
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!form1.engine().state().firstBufferDone) return;
        look.stop();
        const char ready = 1;
        (void)!::write(report, &ready, 1);
    });
    look.start(50);
    return app.exec();  // until the parent ends it
}

// ---- the parent: devices, one child per iteration --------------------------------------

enum class Devices { Paced = 0, NullPlayback = 1, NullBoth = 2 };

// ALSA devices for one run: a capture fed with a carrier in real time and a playback drained
// in real time, or ALSA's `null` in place of the playback, or of both.
vk7::bench::FifoDevices fifoDevices(Devices kind) {
    auto conf = [kind](const std::string& d) {
        const std::string capture = kind == Devices::NullBoth ? "  type null\n"
                                                              : "  type file\n  slave.pcm { type null }\n"
                                                                "  file \"/dev/null\"\n  infile \"" + d +
                                                                    "/in.fifo\"\n  format \"raw\"\n";
        const std::string playback = kind != Devices::Paced ? "  type null\n"
                                                            : "  type file\n  slave.pcm { type null }\n  file \"" + d +
                                                                  "/out.fifo\"\n  format \"raw\"\n";
        return "pcm.!default {\n type asym\n capture.pcm {\n" + capture + " }\n playback.pcm {\n" + playback + " }\n}\n";
    };
    // A little noise, as a live box gives: the values shown change from block to block.
    auto carrier = [seed = uint32_t(1)](int64_t k, int16_t& left, int16_t& right) mutable {
        auto noise = [&] {
            seed = seed * 1664525u + 1013904223u;
            return double(seed >> 24) / 255.0 * 8 - 4;
        };
        const double t = double(k) / kRate;
        left = int16_t(std::lrint(5000 * std::sin(2 * std::numbers::pi * 4000.0 * t) + noise()));
        right = int16_t(std::lrint(6000 * std::sin(2 * std::numbers::pi * 4500.0 * t) + noise()));
    };
    return vk7::bench::FifoDevices(conf, carrier, true);
}

// The CPU time of process `pid` (or of its thread `tid`) so far, in seconds (user and system).
double cpuSeconds(pid_t pid, pid_t tid = 0) {
    std::ifstream in("/proc/" + std::to_string(pid) + (tid ? "/task/" + std::to_string(tid) : std::string()) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoll(field);
        if (i == 15) stime = std::stoll(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// One run: the program's CPU seconds over `seconds` of running once it shows its first
// block and has run two seconds more, and those of its main thread; negative when the child
// failed.
double idleOnce(Devices kind, int seconds, double& mainThread) {
    const vk7::bench::FifoDevices devices = fifoDevices(kind);
    vk7::test::TempDir start;
    vk7::test::copyInstallation(fs::path(VK7_SOURCE_DIR) / "install", start.path());
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    const pid_t pid =
        vk7::bench::startChild({"--idle-child", start.path().string(), std::to_string(pipeFds[1])}, devices.config());
    if (pid == 0) return -1;
    ::close(pipeFds[1]);
    char ready = 0;
    pollfd p{pipeFds[0], POLLIN, 0};
    const bool running = ::poll(&p, 1, 30000) == 1 && ::read(pipeFds[0], &ready, 1) == 1;
    ::close(pipeFds[0]);
    double used = -1;
    if (running) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double before = cpuSeconds(pid), mainBefore = cpuSeconds(pid, pid);
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const double after = cpuSeconds(pid), mainAfter = cpuSeconds(pid, pid);
        if (before >= 0 && after >= 0) used = after - before;
        mainThread = mainAfter - mainBefore;
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return used;
}

void BM_Idle(benchmark::State& state) {
    const auto kind = Devices(state.range(0));
    const int seconds = int(state.range(1));
    double used = 0, usedMain = 0;
    int runs = 0;
    for (auto _ : state) {
        double m = 0;
        const double s = idleOnce(kind, seconds, m);
        if (s < 0) {
            state.SkipWithError("the program did not run");
            return;
        }
        state.SetIterationTime(seconds);
        used += s;
        usedMain += m;
        ++runs;
    }
    const double perSecond = runs ? used / runs / seconds : 0;
    state.counters["cpu_s_min"] = perSecond * 60;
    state.counters["core_pct"] = perSecond * 100;
    // The main thread's share (demodulation and drawing of every block); the rest is the
    // capture, the command worker and the window system's threads.
    state.counters["main_pct"] = runs ? usedMain / runs / seconds * 100 : 0;
    state.SetLabel(kind == Devices::Paced          ? "paced capture and playback"
                   : kind == Devices::NullPlayback ? "null playback, paced capture"
                                                   : "null playback and capture");
}
BENCHMARK(BM_Idle)
    ->ArgNames({"devices", "seconds"})  // devices: 0 paced, 1 null playback, 2 null both
    ->Args({0, 20})
    ->Args({1, 20})
    ->Args({2, 20})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--idle-child") return runChild(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
