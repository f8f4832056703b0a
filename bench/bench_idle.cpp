// What vk7r costs while it idles: the CPU time per minute of the whole program running its
// four windows with no recording, on a paced pair of devices (a capture fed with a noisy
// carrier in real time and a playback drained in real time, both FIFOs behind ALSA's `file` plugin)
// and on devices that do not pace it (ALSA's `null` for the playback, or for both). Each
// iteration runs the program in a child process (this executable again, offscreen), lets it
// settle, and measures its CPU time over the run's seconds from /proc; counters: `cpu_s_min`
// (CPU seconds per minute), `core_pct` (percent of one core) and `main_pct` (the main
// thread's percent of one core).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "acquisition/forms/helper.h"
#include "acquisition/forms/vk7u1.h"
#include "acquisition/forms/vk7v1.h"
#include "acquisition/forms/vk7v2.h"
#include "common/clock.h"
#include "platform/dialogs.h"
#include "platform/qt/alsa_sound_input.h"
#include "platform/qt/alsa_sound_output.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr int kRate = 44100;

// ---- the child: the program, running ---------------------------------------------------

class OkDialogs : public vk7::Dialogs {
public:
    vk7::Answer message(const vk7::MessageRequest&) override { return vk7::Answer::Ok; }
    std::optional<fs::path> openOne(const vk7::FileDialogRequest&) override { return std::nullopt; }
    std::vector<fs::path> openSeveral(const vk7::FileDialogRequest&) override { return {}; }
    std::optional<fs::path> saveAs(const vk7::FileDialogRequest&) override { return std::nullopt; }
    bool printSetup(vk7::Printer&) override { return false; }
};

// argv: --idle-child <start folder> <fd told once the first block has been shown>
int runChild(char** argv) {
    const fs::path start = argv[2];
    const int report = std::stoi(argv[3]);
    int argc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(argc, qtArgv);
    OkDialogs dialogs;
    vk7::AlsaSoundInput input;
    auto output = std::make_shared<vk7::AlsaSoundOutput>();
    vk7::SystemClock clock;
    auto sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    vk7::TForm1 form1(vk7::StartFolder(start), input, dialogs, clock, sleep, nullptr, output);
    vk7::TForm2 form2(form1.engine());
    vk7::TForm3 form3(form1.engine());
    vk7::TForm4 form4{vk7::StartFolder(start)};
    form1.setOtherForms(&form2, &form3, &form4);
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

// ALSA devices for one run and the threads that feed and drain them in real time.
class Setup {
public:
    explicit Setup(Devices kind) {
        const std::string d = dir.path().string();
        mkfifo((d + "/in.fifo").c_str(), 0600);
        mkfifo((d + "/out.fifo").c_str(), 0600);
        const std::string capture = kind == Devices::NullBoth ? "  type null\n"
                                                              : "  type file\n  slave.pcm { type null }\n"
                                                                "  file \"/dev/null\"\n  infile \"" + d +
                                                                    "/in.fifo\"\n  format \"raw\"\n";
        const std::string playback = kind != Devices::Paced ? "  type null\n"
                                                            : "  type file\n  slave.pcm { type null }\n  file \"" + d +
                                                                  "/out.fifo\"\n  format \"raw\"\n";
        dir.write("asound.conf",
                  "pcm.!default {\n type asym\n capture.pcm {\n" + capture + " }\n playback.pcm {\n" + playback + " }\n}\n");
        in_ = ::open((d + "/in.fifo").c_str(), O_RDWR);
        out_ = ::open((d + "/out.fifo").c_str(), O_RDWR | O_NONBLOCK);
        feeder_ = std::thread([this] { feed(); });
        drainer_ = std::thread([this] { drain(); });
    }
    ~Setup() {
        stop_ = true;
        feeder_.join();
        drainer_.join();
        ::close(in_);
        ::close(out_);
    }
    std::string config() const { return (dir.path() / "asound.conf").string(); }

private:
    // Real-time pace: what has been moved may run ahead of the clock by at most 0.2 s.
    template <class Move>
    void paced(Move move) {
        const auto t0 = std::chrono::steady_clock::now();
        int64_t frames = 0;
        while (!stop_) {
            const double due = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * kRate;
            if (frames > due + 0.2 * kRate) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            frames += move();
        }
    }
    void feed() {
        std::vector<int16_t> block(2 * 1024);
        int64_t k = 0;
        // A little noise, as a live box gives: the values shown change from block to block.
        uint32_t seed = 1;
        auto noise = [&] {
            seed = seed * 1664525u + 1013904223u;
            return double(seed >> 24) / 255.0 * 8 - 4;
        };
        paced([&] {
            for (int i = 0; i < 1024; ++i, ++k) {
                const double t = double(k) / kRate;
                block[2 * size_t(i)] = int16_t(std::lrint(5000 * std::sin(2 * std::numbers::pi * 4000.0 * t) + noise()));
                block[2 * size_t(i) + 1] = int16_t(std::lrint(6000 * std::sin(2 * std::numbers::pi * 4500.0 * t) + noise()));
            }
            pollfd p{in_, POLLOUT, 0};
            if (::poll(&p, 1, 50) <= 0) return int64_t(0);
            return int64_t(std::max<ssize_t>(0, ::write(in_, block.data(), block.size() * 2)) / 4);
        });
    }
    void drain() {
        std::vector<char> chunk(4096);
        paced([&] {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) return int64_t(0);
            return int64_t(std::max<ssize_t>(0, ::read(out_, chunk.data(), chunk.size())) / 4);
        });
    }

    vk7::test::TempDir dir;
    int in_ = -1, out_ = -1;
    std::atomic<bool> stop_{false};
    std::thread feeder_, drainer_;
};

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
    Setup devices(kind);
    vk7::test::TempDir start;
    vk7::test::copyInstallation(fs::path(VK7_SOURCE_DIR) / "install", start.path());
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("ALSA_CONFIG_PATH=", 0) != 0 && v.rfind("QT_QPA_PLATFORM=", 0) != 0) env.push_back(v);
    }
    env.push_back("ALSA_CONFIG_PATH=" + devices.config());
    env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string(), mode = "--idle-child",
                folder = start.path().string(), fd = std::to_string(pipeFds[1]);
    char* argv[] = {self.data(), mode.data(), folder.data(), fd.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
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
