// Files and folders named in Windows-1251 bytes (a tree copied from a Windows disk, on a UTF-8
// system): chosen, kept in the settings by their Windows-1251 reading, opened and written back
// under the name they have on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "chromfile/chromatogram_file.h"
#include "common/cp1251.h"
#include "common/paths.h"
#include "processing/chosen_file.h"
#include "processing/open_chromatogram.h"
#include "processing/processing_state.h"
#include "tests/support/chromatogram_fixture.h"
#include "tests/support/temp_dir.h"

namespace vk7 {
namespace {

namespace fs = std::filesystem;

const std::string kProbaBytes = "h\xEF\xF0\xEE\xE1\xE0.hrm";  // "hпроба.hrm" in Windows-1251
const std::string kFolderBytes = "\xEF\xE0\xEF\xEA\xE0";      // "папка" in Windows-1251

fs::path writeChromatogram(const fs::path& file, const std::string& commentCp1251) {
    test::ChromatogramFixture f;
    f.samples = test::ChromatogramFixture::ramp(600);
    f.comment = commentCp1251;
    return f.write(file);
}

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().native());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(WindowsNames, ChosenFilesKeepTheirReadingAndLeadBackToTheSameFile) {
    test::TempDir dir;
    const fs::path data = dir.path() / "DATA";
    const fs::path proba = writeChromatogram(data / kProbaBytes, "raw");
    const fs::path inFolder = writeChromatogram(data / kFolderBytes / "h1a.hrm", "in folder");
    const fs::path utf8 = writeChromatogram(data / "hтолуол.hrm", "utf8");
    const std::string dataText = textFromPath(data) + "/";

    struct Case {
        fs::path chosen;
        std::string dir;   // Windows-1251
        std::string name;  // Windows-1251
    };
    const Case cases[] = {
        {proba, dataText, RU("hпроба.hrm")},
        {inFolder, dataText + RU("папка/"), "h1a.hrm"},
        {utf8, dataText, RU("hтолуол.hrm")},
    };
    for (const Case& c : cases) {
        const ChosenFile f = splitChosenFile(c.chosen);
        ASSERT_TRUE(f.ok()) << c.chosen << ": " << toUtf8(f.Refusal);
        EXPECT_EQ(f.DataDir, c.dir) << c.chosen;
        EXPECT_EQ(f.FileName, c.name) << c.chosen;
        EXPECT_EQ(chosenFilePath(f), c.chosen);
    }

    // The open dialogs start in the folder of the last file, whatever its name is made of.
    ProcessingState s(StartFolder(dir.path()));
    s.Settings.DataDir = dataText + RU("папка/");
    EXPECT_EQ(openDialogFolder(s), data / kFolderBytes / "");

    // A reading that names another file as well (its UTF-8 twin) would lead back to the twin.
    const fs::path twin = writeChromatogram(data / "hпроба.hrm", "twin");
    EXPECT_FALSE(splitChosenFile(proba).ok());
    EXPECT_EQ(chosenFilePath(splitChosenFile(twin)), twin);
}

TEST(WindowsNames, TheOpenFileIsWrittenUnderItsOwnName) {
    test::TempDir dir;
    const fs::path data = dir.path() / "DATA";
    const fs::path proba = writeChromatogram(data / kFolderBytes / kProbaBytes, "old");
    const std::vector<std::string> before = namesIn(data / kFolderBytes);

    ProcessingState s(StartFolder(dir.path()));
    const ChosenFile f = splitChosenFile(proba);
    ASSERT_TRUE(f.ok()) << toUtf8(f.Refusal);
    ReadResult read = readChromatogramFor(s, chosenFilePath(f));
    commitChromatogram(s, f, std::move(read));
    EXPECT_EQ(s.Chrom.CommentText, "old");

    ASSERT_EQ(s.openFilePath(), proba);
    SaveComment(s.openFilePath(), RU("новый"));
    EXPECT_EQ(previewComment(proba), RU("новый"));
    EXPECT_EQ(namesIn(data / kFolderBytes), before);  // no second file beside it
    EXPECT_EQ(namesIn(data), std::vector<std::string>{kFolderBytes});
}

}  // namespace
}  // namespace vk7
