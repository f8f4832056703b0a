// The chromatogram open dialog (F3, and F4 through the same dialog) on a channel's data folder
// of 1,000, 10,000 and 50,000 chromatograms, as the program shows it: QtDialogs::openOne with
// the request of the main window (the "hrm" filter, the folder, the selection hook).
//
// - BM_OpenDialog: from the request until the dialog lists every chromatogram of the folder,
//   then closed at once; the time includes the close.
// - BM_TypeName: a file name typed into the name box key by key, once the list is complete.
// - BM_OneFileAfter: a dialog on a folder of one file, right after a dialog on the big folder.
//
// Qt keeps its dialogs' state in the user's configuration folder: the bench points that folder
// at a temporary one, so that earlier runs and other programs do not change the figures.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "common/cp1251.h"
#include "platform/qt/qt_dialogs.h"
#include "tests/support/chromatogram_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace vk7;

// The folders of the bench, removed when it ends.
struct Scratch {
    fs::path root;
    Scratch() {
        root = fs::temp_directory_path() / ("vk7-bench-dialogs-" + std::to_string(::getpid()));
        fs::create_directories(root / "config");
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_dialogs";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((scratch().root / "config").string()));
    static QApplication a(argc, argv);
    // A blinking caret would repaint the dialog twice a second and hide when it settles.
    QApplication::setCursorFlashTime(0);
    return a;
}

// A folder of `count` chromatograms h1a.hrm, h2a.hrm, ... (a minute of samples each, with a
// comment), written once.
fs::path folderOf(int count) {
    static std::map<int, fs::path> made;
    if (auto it = made.find(count); it != made.end()) return it->second;
    const fs::path dir = scratch().root / ("data" + std::to_string(count));
    test::ChromatogramFixture chrom;
    chrom.samples = test::ChromatogramFixture::ramp(1500);
    chrom.comment = RU("Проба воды, канал 1");
    const fs::path first = chrom.write(dir / "h1a.hrm");
    for (int i = 2; i <= count; ++i) fs::copy_file(first, dir / ("h" + std::to_string(i) + "a.hrm"));
    made.emplace(count, dir);
    return dir;
}

FileDialogRequest chromatogramRequest(const fs::path& dir) {
    FileDialogRequest r;
    r.title = RU("Хроматограммы");
    r.filter = "hrm |*.hrm;";
    r.initialDir = dir;
    r.onSelectionChanged = [](const fs::path&) {};
    r.onClosed = [] {};
    return r;
}

// The CPU time of the calling thread: on a loaded machine the wall time also holds the waits for
// a processor, the CPU time of the window's thread only the work that held the window.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Spent {
    double wall = 0;  // seconds from the request until the dialog settled, and its close
    double cpu = 0;   // of those, the seconds the window's thread worked
};

// How long the window's thread must stay idle before the dialog counts as settled: longer than
// the one second after which the dialog's model hands over the next batch of a folder it lists.
constexpr qint64 kQuietNs = 1'300'000'000;

// Opens the dialog for `dir` through `dialogs`; once its list holds `rows` rows and the window's
// thread has stayed idle for kQuietNs, calls `whenListed` with it and closes it. The wall time
// runs from the request until the dialog settled, plus its close. Idle is told by the thread's
// own CPU time, so that waits for a processor on a loaded machine do not count as work.
Spent openAndClose(QtDialogs& dialogs, const fs::path& dir, int rows,
                   const std::function<void(QFileDialog&)>& whenListed = {}) {
    QElapsedTimer total;
    total.start();
    const double cpuStart = threadCpuSeconds();
    QTimer poll;
    poll.setInterval(5);
    bool done = false;
    double lastCpu = cpuStart;
    qint64 quietSince = -1, settledAt = 0, closing = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const qint64 now = total.nsecsElapsed();
        const double cpu = threadCpuSeconds();
        const bool busy = cpu - lastCpu > 0.004;  // more than the poll itself
        lastCpu = cpu;
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || done) return;
        auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
        if (busy || !view || !view->model() || view->model()->rowCount(view->rootIndex()) < rows) {
            quietSince = -1;
            return;
        }
        if (quietSince < 0) quietSince = now;
        if (now - quietSince < kQuietNs) return;
        done = true;
        settledAt = quietSince;
        if (whenListed) whenListed(*dialog);
        closing = total.nsecsElapsed();
        dialog->reject();
    });
    poll.start();
    dialogs.openOne(chromatogramRequest(dir));
    return {double(settledAt + (total.nsecsElapsed() - closing)) / 1e9, threadCpuSeconds() - cpuStart};
}

void typeInto(QWidget* box, const QString& text) {
    for (QChar c : text) {
        int key = Qt::Key_unknown;
        if (c.isDigit()) key = Qt::Key_0 + (c.unicode() - '0');
        else if (c.isLetter()) key = Qt::Key_A + (c.toUpper().unicode() - 'A');
        else if (c == '.') key = Qt::Key_Period;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
        QApplication::sendEvent(box, &release);
        QApplication::processEvents();
    }
}

// The application, with one dialog shown and closed: what a program pays once (the style, the
// fonts, the MIME database) stays out of the first case.
void warmApp() {
    app();
    static const bool warm = [] {
        QtDialogs dialogs;
        openAndClose(dialogs, folderOf(1), 1);
        return true;
    }();
    (void)warm;
}

void BM_OpenDialog(benchmark::State& state) {
    warmApp();
    const int n = static_cast<int>(state.range(0));
    const fs::path dir = folderOf(n);
    QtDialogs dialogs;
    double cpu = 0;
    for (auto _ : state) {
        const Spent spent = openAndClose(dialogs, dir, n);
        state.SetIterationTime(spent.wall);
        cpu += spent.cpu;
    }
    state.counters["files"] = n;
    state.counters["thread_cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
}

void BM_TypeName(benchmark::State& state) {
    warmApp();
    const int n = static_cast<int>(state.range(0));
    const fs::path dir = folderOf(n);
    QtDialogs dialogs;
    double cpu = 0;
    for (auto _ : state) {
        double seconds = 0, cpuStart = 0;
        openAndClose(dialogs, dir, n, [&](QFileDialog& dialog) {
            auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!box) return;
            box->setFocus();
            QElapsedTimer t;
            t.start();
            cpuStart = threadCpuSeconds();
            typeInto(box, QStringLiteral("h1234a.hrm"));
            seconds = double(t.nsecsElapsed()) / 1e9;
            cpu += threadCpuSeconds() - cpuStart;
        });
        state.SetIterationTime(seconds);
    }
    state.counters["files"] = n;
    state.counters["thread_cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
}

void BM_OneFileAfter(benchmark::State& state) {
    warmApp();
    const int n = static_cast<int>(state.range(0));
    const fs::path big = folderOf(n);
    const fs::path one = folderOf(1);
    QtDialogs dialogs;
    double cpu = 0;
    for (auto _ : state) {
        openAndClose(dialogs, big, n);
        const Spent spent = openAndClose(dialogs, one, 1);
        state.SetIterationTime(spent.wall);
        cpu += spent.cpu;
    }
    state.counters["files_before"] = n;
    state.counters["thread_cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_OpenDialog)->Arg(1000)->Arg(10000)->Arg(50000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeName)->Arg(1000)->Arg(10000)->Arg(50000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneFileAfter)->Arg(1000)->Arg(10000)->Arg(50000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
