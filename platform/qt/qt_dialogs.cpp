#include "platform/qt/qt_dialogs.h"

#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTreeView>
#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

#include "common/cp1251.h"
#include "common/paths.h"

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

namespace {

// A message's text where a long path may break into lines after each separator (a zero-width
// space there): a box never cuts a path that is longer than its line.
QString wrappableText(const std::string& cp1251) {
    QString text = toQString(cp1251);
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if ((text[i] == u'\\' || text[i] == u'/') && i + 1 < text.size() && !text[i + 1].isSpace())
            text.insert(i + 1, QChar(0x200B));
    return text;
}

}  // namespace

Answer QtDialogs::message(const MessageRequest& r) {
    QMessageBox box(owner_);
    box.setWindowTitle(title(r.caption));
    box.setText(wrappableText(r.text));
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
        // Qt's own word for a folder is not among its Russian translations.
        if (info.isDir() && !info.isRoot()) return toQString(RU("Папка"));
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

// Whether the toolkit can name a file-system name: it lists only names in UTF-8.
bool toolkitCanName(const std::string& name) {
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return true;
    const QByteArray bytes = QByteArray::fromStdString(name);
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

fs::path nativePath(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

// The part of `dir` the toolkit can name, and the rest as Windows-1251 text ("" when none).
std::pair<fs::path, std::string> splitNameable(const fs::path& dir) {
    fs::path head;
    std::string rest;
    for (const fs::path& part : dir) {
        if (part.empty()) continue;  // the end of a folder written with its separator
        if (rest.empty() && toolkitCanName(part.native())) {
            head /= part;
        } else {
            if (!rest.empty()) rest += '/';
            rest += textFromPath(part);
        }
    }
    return {head, rest};
}

// The patterns of the dialog's chosen filter: "hrm (*.hrm *.HRM)" gives *.hrm and *.HRM.
QList<QRegularExpression> filterPatterns(const QFileDialog& dialog) {
    QString filter = dialog.selectedNameFilter();
    const qsizetype open = filter.lastIndexOf('('), close = filter.lastIndexOf(')');
    if (open >= 0 && close > open) filter = filter.mid(open + 1, close - open - 1);
    QList<QRegularExpression> out;
    for (const QString& p : filter.split(' ', Qt::SkipEmptyParts))
        out << QRegularExpression(QRegularExpression::wildcardToRegularExpression(p),
                                  QRegularExpression::CaseInsensitiveOption);
    return out;
}

// The names in `dir` that the toolkit leaves out of the list although the list would show them
// (folders, and files that match `patterns`), read as Windows-1251.
QStringList hiddenNames(const fs::path& dir, const QList<QRegularExpression>& patterns) {
    QStringList out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().native();
        if (toolkitCanName(name)) continue;
        const QString text = toQString(name);  // the name read as Windows-1251
        std::error_code ignored;
        bool shown = it->is_directory(ignored) || patterns.isEmpty();
        for (const QRegularExpression& p : patterns) shown = shown || p.match(text).hasMatch();
        if (shown) out << text;
    }
    out.sort(Qt::CaseInsensitive);
    return out;
}

QString hiddenNamesHint(const QStringList& hidden) {
    if (hidden.isEmpty()) return {};
    constexpr qsizetype kNamed = 8;
    QStringList named = hidden.mid(0, kNamed);
    if (hidden.size() > kNamed) named << QStringLiteral("…");
    return toQString(RU("Не показано имен в кодировке Windows-1251 (список показывает только имена в UTF-8): ")) +
           QString::number(hidden.size()) + QStringLiteral(" — ") + named.join(QStringLiteral(", ")) +
           QStringLiteral(". ") + toQString(RU("Чтобы открыть такой файл, введите его имя."));
}

// The files named in the name box `typed` ("name", or "\"a" "b"\"" for several), relative to
// the dialog's folder or from the root, when one of them has a name in Windows-1251 bytes that
// the list cannot show and all of them exist; nullopt leaves the names to the dialog itself.
std::optional<std::vector<fs::path>> typedHiddenFiles(const QFileDialog& dialog, const QString& typed) {
    QStringList names;
    if (typed.contains('"')) {
        const QStringList parts = typed.split('"');
        for (qsizetype i = 1; i < parts.size(); i += 2) names << parts[i];
    } else if (!typed.isEmpty()) {
        names << typed;
    }
    const std::string dir = textFromPath(nativePath(dialog.directory().absolutePath()));
    std::vector<fs::path> files;
    bool hidden = false;
    for (const QString& name : names) {
        const std::string text = fromQString(name);
        if (toQString(text) != name) return std::nullopt;  // not a Windows-1251 name
        const fs::path file = existingPathFromText(name.startsWith('/') ? text : dir + "/" + text);
        std::error_code ec;
        if (!fs::exists(file, ec)) return std::nullopt;
        for (const fs::path& part : file) hidden = hidden || !toolkitCanName(part.native());
        files.push_back(file);
    }
    if (!hidden) return std::nullopt;
    return files;
}

}  // namespace

void configureFileDialog(QFileDialog& dialog, const FileDialogRequest& r, QFileDialog::FileMode mode,
                         QFileDialog::AcceptMode accept) {
    dialog.setWindowTitle(toQString(r.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setIconProvider(&(new ProviderHolder(&dialog))->provider);
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    // The program asks itself before a file is replaced, in its own words: one question, in a
    // box of the program's.
    if (accept == QFileDialog::AcceptSave) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // Patterns match without regard to case (modelled files are H<N>A.HRM).
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setNameFilters(nameFilters(r.filter));
    // A folder the toolkit cannot name (Windows-1251 bytes) opens at its nearest nameable
    // parent, the rest of it typed before the proposed name.
    const auto [folder, rest] = splitNameable(r.initialDir.empty() ? fs::current_path() : r.initialDir);
    dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(folder.native())));
    std::string proposed = r.proposedName;
    if (!rest.empty()) proposed = rest + "/" + proposed;
    if (!r.proposedName.empty()) dialog.selectFile(toQString(proposed));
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
    // Names in Windows-1251 bytes (a tree copied from a Windows disk) are no names to the
    // toolkit, which leaves them out of its list: a line below the list counts and names them.
    if (accept == QFileDialog::AcceptOpen) {
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            auto* hint = new QLabel(&dialog);
            hint->setObjectName(QStringLiteral("hiddenNamesHint"));
            hint->setWordWrap(true);
            hint->setTextFormat(Qt::PlainText);
            grid->addWidget(hint, grid->rowCount(), 0, 1, grid->columnCount());
            QPointer<QFileDialog> owner(&dialog);
            auto update = [owner, hint](const QString& folder) {
                const QString text =
                    owner && !folder.isEmpty() ? hiddenNamesHint(hiddenNames(nativePath(folder), filterPatterns(*owner)))
                                               : QString();
                hint->setText(text);
                hint->setVisible(!text.isEmpty());
            };
            // Every change of folder (the list, the path box, back and forward) sets the root
            // of the dialog's model.
            if (auto* model = dialog.findChild<QFileSystemModel*>())
                QObject::connect(model, &QFileSystemModel::rootPathChanged, hint, update);
            QObject::connect(&dialog, &QFileDialog::filterSelected, hint,
                             [owner, update] { update(owner ? owner->directory().absolutePath() : QString()); });
            update(dialog.directory().absolutePath());
        }
    }
}

namespace {

// Qt's own dialog, which also takes a typed name of a file the list cannot show.
class ProgramFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        auto* box = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (acceptMode() == AcceptOpen && box) {
            if (auto files = typedHiddenFiles(*this, box->text())) {
                std::error_code ec;
                for (const fs::path& f : *files) {
                    if (!fs::is_directory(f, ec)) continue;
                    const QString name = toQString(textFromPath(f.filename()));
                    QMessageBox::warning(this, windowTitle(),
                                         name + "\n" +
                                             toQString(RU("Папку с именем в кодировке Windows-1251 список показать не "
                                                          "может. Чтобы открыть файл в ней, введите ")) +
                                             name + toQString(RU("/имя файла.")));
                    return;
                }
                if (fileMode() != ExistingFile || files->size() == 1) {
                    hiddenChosen_ = std::move(*files);
                    QDialog::accept();
                    return;
                }
            }
        }
        QFileDialog::accept();
    }

    std::vector<fs::path> chosen() const {
        if (!hiddenChosen_.empty()) return hiddenChosen_;
        std::vector<fs::path> out;
        for (const QString& f : selectedFiles()) out.push_back(nativePath(f));
        return out;
    }

private:
    std::vector<fs::path> hiddenChosen_;
};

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
    ProgramFileDialog dialog(owner);
    configureFileDialog(dialog, r, mode, accept);
    std::vector<fs::path> chosen;
    if (dialog.exec() == QDialog::Accepted) chosen = dialog.chosen();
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
