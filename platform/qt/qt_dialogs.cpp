#include "platform/qt/qt_dialogs.h"

#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPrintDialog>
#include <QSettings>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTreeView>

#include "platform/qt/desktop_rules.h"
#include "platform/qt/qt_printer.h"
#include "platform/qt/qt_text.h"

namespace vk7 {

namespace {

QString title(const std::string& caption) {
    return caption.empty() ? programTitle() : toQString(caption);
}

}  // namespace

QStringList nameFilters(const std::string& filterCp1251) {
    QString filter = toQString(filterCp1251);
    QStringList result;
    // "description|patterns|description|patterns..."
    QStringList parts = filter.split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts)) patterns << p.trimmed();
        result << QString("%1 (%2)").arg(parts[i].trimmed(), patterns.join(' '));
    }
    if (result.isEmpty()) result << QString("* (*)");
    return result;
}

Answer QtDialogs::message(const MessageRequest& r) {
    QMessageBox box(owner_);
    box.setWindowTitle(title(r.caption));
    box.setText(toQString(r.text));
    switch (r.kind) {
        case MessageKind::Information: box.setIcon(QMessageBox::Information); break;
        case MessageKind::Warning: box.setIcon(QMessageBox::Warning); break;
        case MessageKind::Error: box.setIcon(QMessageBox::Critical); break;
        case MessageKind::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (r.buttons) {
        case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case MessageButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    switch (box.exec()) {
        case QMessageBox::Ok: return Answer::Ok;
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default: return Answer::Cancel;
    }
}

namespace {

// File types and icons from the name alone. Qt's own provider asks the MIME database about
// every file of a folder on the window's thread, and the database reads the start of each file
// whose name it does not know (every chromatogram, only to say "unknown"): a folder of years
// of chromatograms froze the window for seconds. The database still names the type, once per
// suffix, and the first file of a suffix lends its icon to the others.
class NameTypeIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;

    QString type(const QFileInfo& info) const override {
        if (!info.isFile()) return QFileIconProvider::type(info);
        const QString suffix = info.suffix().toLower();
        auto it = types_.constFind(suffix);
        if (it == types_.constEnd()) {
            const QMimeType mime = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
            it = types_.insert(suffix, mime.comment().isEmpty() ? mime.name() : mime.comment());
        }
        return *it;
    }

    QIcon icon(const QFileInfo& info) const override {
        if (info.isRoot()) return QFileIconProvider::icon(info);
        const QString key = (info.isDir() ? QStringLiteral("/") : info.suffix().toLower() + QLatin1Char('.')) +
                            (info.isSymLink() ? QStringLiteral("@") : QString());
        auto it = icons_.constFind(key);
        if (it == icons_.constEnd()) it = icons_.insert(key, QFileIconProvider::icon(info));
        return *it;
    }

private:
    mutable QHash<QString, QString> types_;
    mutable QHash<QString, QIcon> icons_;
};

// Keeps a dialog's provider as long as the dialog: a child made after the dialog's model goes
// after it.
class ProviderHolder : public QObject {
public:
    explicit ProviderHolder(QObject* parent) : QObject(parent) {}
    NameTypeIconProvider provider;
};

fs::path nativePath(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

}  // namespace

void configureFileDialog(QFileDialog& dialog, const FileDialogRequest& r, QFileDialog::FileMode mode,
                         QFileDialog::AcceptMode accept) {
    dialog.setWindowTitle(toQString(r.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setIconProvider(&(new ProviderHolder(&dialog))->provider);
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    // Patterns match without regard to case (modelled files are H<N>A.HRM).
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setNameFilters(nameFilters(r.filter));
    // A dialog without a folder of its own starts in the start folder (the current one).
    const fs::path folder = r.initialDir.empty() ? fs::current_path() : r.initialDir;
    dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(folder.native())));
    if (!r.proposedName.empty()) dialog.selectFile(toQString(r.proposedName));
    // The size, type and date of a file show whole ("50,3 KiB", "Неизвестно", the year); the
    // name column takes the rest of the dialog's width. The widths are measured on the rows in
    // sight and all rows are one line high, so that a folder of thousands of files is laid out
    // without measuring each row.
    if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        view->setUniformRowHeights(true);
        QHeaderView* h = view->header();
        h->setStretchLastSection(false);
        h->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c < h->count(); ++c) h->setSectionResizeMode(c, QHeaderView::ResizeToContents);
        h->setResizeContentsPrecision(0);
    }
    if (auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        if (QCompleter* completer = box->completer())
            if (auto* list = qobject_cast<QListView*>(completer->popup())) list->setUniformItemSizes(true);
    if (r.onSelectionChanged) {
        QObject::connect(&dialog, &QFileDialog::currentChanged, [hook = r.onSelectionChanged](const QString& file) {
            hook(nativePath(file));
        });
    }
}

namespace {

// Qt keeps the state of its file dialogs (the last folder, the history, the columns) in one
// settings file that every Qt program of the user shares, and each new dialog first lists the
// last folder any dialog visited: after a dialog on a folder of thousands of files, a dialog
// on a folder of one file paid for the big one again. The program's dialogs keep their state
// in a file of the program's own, and a dialog leaves no folder behind.
void keepDialogStateOfTheProgram() {
    static const bool kept = [] {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        if (!dir.isEmpty()) QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir);
        return true;
    }();
    (void)kept;
}

std::vector<fs::path> runFileDialog(QWidget* owner, const FileDialogRequest& r, QFileDialog::FileMode mode,
                                    QFileDialog::AcceptMode accept) {
    keepDialogStateOfTheProgram();
    QFileDialog dialog(owner);
    configureFileDialog(dialog, r, mode, accept);
    std::vector<fs::path> chosen;
    if (dialog.exec() == QDialog::Accepted)
        for (const QString& f : dialog.selectedFiles()) chosen.push_back(nativePath(f));
    {
        // The next dialog starts in its own folder, not in this one's.
        const QSignalBlocker quiet(dialog);
        dialog.setDirectory(QString());
    }
    if (r.onClosed) r.onClosed();
    return chosen;
}

}  // namespace

std::optional<fs::path> QtDialogs::openOne(const FileDialogRequest& r) {
    auto files = runFileDialog(owner_, r, QFileDialog::ExistingFile, QFileDialog::AcceptOpen);
    if (files.empty()) return std::nullopt;
    return files.front();
}

std::vector<fs::path> QtDialogs::openSeveral(const FileDialogRequest& r) {
    return runFileDialog(owner_, r, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen);
}

std::optional<fs::path> QtDialogs::saveAs(const FileDialogRequest& r) {
    auto files = runFileDialog(owner_, r, QFileDialog::AnyFile, QFileDialog::AcceptSave);
    if (files.empty()) return std::nullopt;
    return files.front();
}

bool QtDialogs::printSetup(Printer& printer) {
    auto* qt = dynamic_cast<QtPrinter*>(&printer);
    if (!qt) return false;
    QPrintDialog dialog(&qt->device(), owner_);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace vk7
