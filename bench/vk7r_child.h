// What the benches that run vk7r in a child process share: the program's four windows as its
// main block makes them, boxes answered OK at once, ALSA devices made of FIFOs that this
// process feeds and drains in real time, and the start of the child on those devices.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

namespace vk7::bench {

namespace fs = std::filesystem;
constexpr int kRate = 44100;

// ---- the child ---------------------------------------------------------------------------

// Every box is answered OK at once.
class OkDialogs : public Dialogs {
public:
    Answer message(const MessageRequest&) override { return Answer::Ok; }
    std::optional<fs::path> openOne(const FileDialogRequest&) override { return std::nullopt; }
    std::vector<fs::path> openSeveral(const FileDialogRequest&) override { return {}; }
    std::optional<fs::path> saveAs(const FileDialogRequest&) override { return std::nullopt; }
    bool printSetup(Printer&) override { return false; }
};

// The program's four windows on the `default` ALSA devices, as its main block makes them
// (not yet shown).
struct ProgramWindows {
    explicit ProgramWindows(const fs::path& start)
        : form1(StartFolder(start), input, dialogs, clock,
                [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }, nullptr, output),
          form2(form1.engine()),
          form3(form1.engine()),
          form4{StartFolder(start)} {
        form1.setOtherForms(&form2, &form3, &form4);
    }

    OkDialogs dialogs;
    AlsaSoundInput input;
    std::shared_ptr<AlsaSoundOutput> output = std::make_shared<AlsaSoundOutput>();
    SystemClock clock;
    TForm1 form1;
    TForm2 form2;
    TForm3 form3;
    TForm4 form4;
};

// ---- the parent --------------------------------------------------------------------------

// Two FIFOs in a folder of their own, in.fifo for a capture device and out.fifo for a
// playback device behind ALSA's `file` plugin: in.fifo is fed in real time with the frames
// `carrier` gives (none: never written, a capture whose reads never return), out.fifo drained
// in real time (or never read: a playback whose writes stop returning once it is full). Both
// are held open here, so that the devices' opens do not wait.
class FifoDevices {
public:
    // Frame `k` (left, right) of the carrier.
    using Carrier = std::function<void(int64_t k, int16_t& left, int16_t& right)>;

    // `asoundConf` gives the ALSA configuration for the folder the FIFOs are in.
    FifoDevices(const std::function<std::string(const std::string& dir)>& asoundConf, Carrier carrier, bool drain)
        : carrier_(std::move(carrier)) {
        const std::string d = dir_.path().string();
        mkfifo((d + "/in.fifo").c_str(), 0600);
        mkfifo((d + "/out.fifo").c_str(), 0600);
        dir_.write("asound.conf", asoundConf(d));
        in_ = ::open((d + "/in.fifo").c_str(), O_RDWR);
        out_ = ::open((d + "/out.fifo").c_str(), O_RDWR | O_NONBLOCK);
        if (carrier_) feeder_ = std::thread([this] { feed(); });
        if (drain) drainer_ = std::thread([this] { this->drain(); });
    }
    ~FifoDevices() {
        stop_ = true;
        if (feeder_.joinable()) feeder_.join();
        if (drainer_.joinable()) drainer_.join();
        ::close(in_);
        ::close(out_);
    }
    FifoDevices(const FifoDevices&) = delete;
    FifoDevices& operator=(const FifoDevices&) = delete;

    std::string config() const { return (dir_.path() / "asound.conf").string(); }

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
        paced([&] {
            for (size_t i = 0; i < 1024; ++i, ++k) carrier_(k, block[2 * i], block[2 * i + 1]);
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

    test::TempDir dir_;
    Carrier carrier_;
    int in_ = -1, out_ = -1;
    std::atomic<bool> stop_{false};
    std::thread feeder_, drainer_;
};

// Starts this executable again with `args` (after its own path), offscreen on the ALSA
// devices of `alsaConfig`; the child's process id, or 0 when it did not start.
inline pid_t startChild(const std::vector<std::string>& args, const std::string& alsaConfig) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("ALSA_CONFIG_PATH=", 0) != 0 && v.rfind("QT_QPA_PLATFORM=", 0) != 0) env.push_back(v);
    }
    env.push_back("ALSA_CONFIG_PATH=" + alsaConfig);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> all{self};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return 0;
    return pid;
}

}  // namespace vk7::bench
