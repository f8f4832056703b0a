#include "platform/qt/shell_desktop.h"

#include <memory>

#include <QProcess>
#include <QString>

namespace vk7 {

// The opener runs on its own; the program waits for nothing. It ends with a failure status
// where no program takes the file (after trying every way it knows), or at once where it is
// missing; the application it starts may keep it running until that is closed, so a running
// opener is never ended by the program (it has no parent that would end it at the close).
void DesktopShell::open(const std::filesystem::path& file, std::function<void()> notOpened) {
    auto* opener = new QProcess;
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({QString::fromStdString(file.string())});
    // No pipes: an application that outlives the program writes nowhere that could close.
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    auto said = std::make_shared<bool>(false);
    auto fail = [notOpened = std::move(notOpened), said] {
        if (*said) return;
        *said = true;
        if (notOpened) notOpened();
    };
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, fail](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        fail();
        opener->deleteLater();
    });
    QObject::connect(opener, &QProcess::finished, opener, [opener, fail](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0) fail();
        opener->deleteLater();
    });
    opener->start();
}

}  // namespace vk7
