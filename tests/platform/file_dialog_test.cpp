// The program's file dialog on the folders a lab has: years of chromatograms, a tree copied
// from a Windows disk with names in Windows-1251 bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QTimer>
#include <QtTest/QTest>

#include "common/cp1251.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_text.h"
#include "tests/support/chromatogram_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

namespace vk7 {
namespace {

const std::string kProbaBytes = "h\xEF\xF0\xEE\xE1\xE0.hrm";   // "hпроба.hrm" in Windows-1251
const std::string kFolderBytes = "\xEF\xE0\xEF\xEA\xE0";       // "папка"
const std::string kReportBytes = "\xEE\xF2\xF7\xE5\xF2.txt";   // "отчет.txt"

fs::path writeChromatogram(const fs::path& file) {
    test::ChromatogramFixture f;
    f.samples = test::ChromatogramFixture::ramp(300);
    f.comment = "x";
    return f.write(file);
}

FileDialogRequest chromatogramRequest(const fs::path& dir, const std::string& proposed = {}) {
    return {RU("Хроматограммы"), "hrm |*.hrm;", dir, proposed, [](const fs::path&) {}, {}};
}

QAbstractItemView* listOf(QFileDialog& dialog) { return dialog.findChild<QAbstractItemView*>("treeView"); }

int rowsListed(QFileDialog& dialog) {
    QAbstractItemView* view = listOf(dialog);
    return view && view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
}

// Runs `open` (a call of QtDialogs that shows its modal file dialog) and, inside the dialog,
// waits until it lists `rows` rows and calls `act`; a dialog still open after `act` is
// cancelled. Every message box that comes up meanwhile is recorded in `boxes` and closed.
template <class Open>
auto driveDialog(Open open, int rows, const std::function<void(QFileDialog&)>& act, QStringList& boxes) {
    QTimer boxCloser;
    boxCloser.setInterval(10);
    QObject::connect(&boxCloser, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->reject();
        }
    });
    boxCloser.start();
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (test::waitUntil([&] { return rowsListed(*dialog) >= rows; }, "the dialog to list its folder")) act(*dialog);
        else ADD_FAILURE() << "the dialog did not list its folder";
        if (dialog->isVisible()) dialog->reject();
    });
    return open();
}

void typeAndEnter(QFileDialog& dialog, const QString& text) {
    auto* box = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(box, nullptr);
    box->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
}

// The type column names a file's type by its name: the dialog reads no file of the folder for
// it (a file whose first bytes look like a PDF is still of the type its suffix gives), and a
// chromatogram's type reads as before. The size and date columns stay.
TEST(FileDialog, TypesComeFromTheNameWithoutReadingTheFiles) {
    test::TempDir dir;
    writeChromatogram(dir.path() / "h1a.hrm");
    dir.write("h2a.hrm", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n");
    fs::create_directory(dir.path() / "kanal1");
    QFileDialog dialog;
    configureFileDialog(dialog, chromatogramRequest(dir.path()), QFileDialog::ExistingFile, QFileDialog::AcceptOpen);
    dialog.show();
    ASSERT_TRUE(test::waitUntil([&] { return rowsListed(dialog) == 3; }, "the folder and both chromatograms listed"));
    QAbstractItemView* view = listOf(dialog);
    QAbstractItemModel* model = view->model();
    ASSERT_EQ(model->columnCount(view->rootIndex()), 4);  // name, size, type, date
    const QString unknown = QMimeDatabase().mimeTypeForName("application/octet-stream").comment();
    for (int row = 0; row < 3; ++row) {
        const QString name = model->index(row, 0, view->rootIndex()).data().toString();
        if (name == QStringLiteral("kanal1")) {
            // The type of a folder is said in Russian too.
            ASSERT_TRUE(test::waitUntil([&] { return !model->index(row, 2, view->rootIndex()).data().toString().isEmpty(); },
                                        "the type of the folder"));
            EXPECT_EQ(model->index(row, 2, view->rootIndex()).data().toString().toStdString(), "Папка");
            continue;
        }
        ASSERT_TRUE(test::waitUntil([&] { return !model->index(row, 2, view->rootIndex()).data().toString().isEmpty(); },
                                    "the type of " + name.toStdString()));
        EXPECT_EQ(model->index(row, 2, view->rootIndex()).data().toString().toStdString(), unknown.toStdString())
            << name.toStdString();
        EXPECT_FALSE(model->index(row, 1, view->rootIndex()).data().toString().isEmpty()) << name.toStdString();
        EXPECT_FALSE(model->index(row, 3, view->rootIndex()).data().toString().isEmpty()) << name.toStdString();
    }
}

// A dialog lists its own folder only: it does not list again the big folder that the dialog
// before it showed.
TEST(FileDialog, ALaterDialogDoesNotListTheFolderOfAnEarlierOne) {
    test::TempDir big, small;
    const fs::path first = writeChromatogram(big.path() / "h1a.hrm");
    for (int i = 2; i <= 300; ++i) fs::copy_file(first, big.path() / ("h" + std::to_string(i) + "a.hrm"));
    writeChromatogram(small.path() / "h1a.hrm");
    QtDialogs dialogs;
    QStringList boxes;
    driveDialog([&] { return dialogs.openOne(chromatogramRequest(big.path())); }, 300, [](QFileDialog&) {}, boxes);

    int bigRowsSeen = -1;
    driveDialog([&] { return dialogs.openOne(chromatogramRequest(small.path())); }, 1,
                [&](QFileDialog& dialog) {
                    auto* model = dialog.findChild<QFileSystemModel*>();
                    ASSERT_NE(model, nullptr);
                    bigRowsSeen = model->rowCount(model->index(QString::fromStdString(big.path().string())));
                },
                boxes);
    EXPECT_EQ(bigRowsSeen, 0);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

// A folder copied from a Windows disk: names in Windows-1251 bytes, which the toolkit cannot
// list. The dialog says how many of the names it would list are left out, and which, and opens
// such a file by its typed name.
class WindowsNames : public ::testing::Test {
protected:
    void SetUp() override {
        writeChromatogram(dir.path() / "h1a.hrm");
        proba = writeChromatogram(dir.path() / kProbaBytes);
        inFolder = writeChromatogram(dir.path() / kFolderBytes / "h2a.hrm");
        dir.write(kReportBytes, "report");  // not a chromatogram: the list would not show it
    }
    test::TempDir dir;
    fs::path proba, inFolder;
};

TEST_F(WindowsNames, TheDialogCountsAndNamesTheNamesItCannotList) {
    QFileDialog dialog;
    configureFileDialog(dialog, chromatogramRequest(dir.path()), QFileDialog::ExistingFile, QFileDialog::AcceptOpen);
    dialog.show();
    auto* hint = dialog.findChild<QLabel*>("hiddenNamesHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    const QString text = hint->text();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Windows-1251"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(": 2 — hпроба.hrm, папка."))) << text.toStdString();
    EXPECT_FALSE(text.contains(QString::fromUtf8("отчет"))) << text.toStdString();

    // A folder without such names says nothing.
    test::TempDir plain;
    dialog.setDirectory(QString::fromStdString(plain.path().string()));
    EXPECT_TRUE(test::waitUntil([&] { return !hint->isVisible(); }, "the hint to go"));
}

TEST_F(WindowsNames, ATypedNameOpensTheFileUnderItsOwnName) {
    QtDialogs dialogs;
    QStringList boxes;
    // The proposed name is the Windows-1251 reading that the settings keep.
    const auto one = driveDialog([&] { return dialogs.openOne(chromatogramRequest(dir.path(), RU("hпроба.hrm"))); }, 1,
                                 [](QFileDialog& dialog) { typeAndEnter(dialog, QString::fromUtf8("hпроба.hrm")); },
                                 boxes);
    ASSERT_TRUE(one.has_value()) << boxes.join('\n').toStdString();
    EXPECT_EQ(*one, proba);

    const auto nested = driveDialog([&] { return dialogs.openOne(chromatogramRequest(dir.path())); }, 1,
                                    [](QFileDialog& dialog) { typeAndEnter(dialog, QString::fromUtf8("папка/h2a.hrm")); },
                                    boxes);
    ASSERT_TRUE(nested.has_value()) << boxes.join('\n').toStdString();
    EXPECT_EQ(*nested, inFolder);

    const auto several = driveDialog(
        [&] { return dialogs.openSeveral(chromatogramRequest(dir.path())); }, 1,
        [](QFileDialog& dialog) { typeAndEnter(dialog, QString::fromUtf8("\"h1a.hrm\" \"hпроба.hrm\"")); }, boxes);
    EXPECT_EQ(several, (std::vector<fs::path>{dir.path() / "h1a.hrm", proba}));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();

    // A folder of such a name cannot be entered: the box says how to reach a file in it.
    const auto folder = driveDialog([&] { return dialogs.openOne(chromatogramRequest(dir.path())); }, 1,
                                    [](QFileDialog& dialog) { typeAndEnter(dialog, QString::fromUtf8("папка")); }, boxes);
    EXPECT_FALSE(folder.has_value());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QString::fromUtf8("папка/"))) << boxes[0].toStdString();
}

// A last file in a folder of such a name (kept, as the settings keep it, with its separator):
// the dialog opens at the nearest folder it can list, with the rest of the path before the
// proposed name, and Enter opens that file.
TEST_F(WindowsNames, TheDialogStartsBesideAFolderItCannotList) {
    QtDialogs dialogs;
    QStringList boxes;
    QString proposed;
    const auto chosen = driveDialog(
        [&] { return dialogs.openOne(chromatogramRequest(dir.path() / kFolderBytes / "", "h2a.hrm")); }, 1,
        [&](QFileDialog& dialog) {
            EXPECT_EQ(fs::path(dialog.directory().absolutePath().toStdString()), dir.path());
            auto* box = dialog.findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(box, nullptr);
            proposed = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        },
        boxes);
    EXPECT_EQ(proposed, QString::fromUtf8("папка/h2a.hrm"));
    ASSERT_TRUE(chosen.has_value()) << boxes.join('\n').toStdString();
    EXPECT_EQ(*chosen, inFolder);
}

}  // namespace
}  // namespace vk7
