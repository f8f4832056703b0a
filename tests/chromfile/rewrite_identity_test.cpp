// A rewrite of the open chromatogram writes only the file as it was read, where it lives:
// a file replaced, rewritten or cut on disk since is left as it is, a symbolic link's
// target is written (the link stays), and a file its owner made read-only is not changed.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "chromfile/chromatogram_file.h"
#include "chromfile/passport.h"
#include "common/cp1251.h"
#include "common/errors.h"
#include "common/files.h"
#include "tests/support/chromatogram_fixture.h"
#include "tests/support/temp_dir.h"

namespace vk7 {
namespace {

using test::ChromatogramFixture;

ChromatogramFixture chromatogram(int samples, const std::string& comment) {
    ChromatogramFixture f;
    f.samples = ChromatogramFixture::ramp(samples);
    f.comment = comment;
    f.triples = {{2, 9, 'B'}};
    f.lastWord = 200;
    return f;
}

// The file's digest: a failure names two numbers, not two recordings.
size_t digest(const fs::path& file) { return std::hash<std::string>{}(readFileBytes(file)); }

ReadResult readOpen(const fs::path& file) {
    ReadRequest request;
    request.AveragingMs = 200;
    return ReadChromatogram(file, request);
}

// One writer of the open chromatogram: the comment box, the markup (Enter), the passport.
struct Writer {
    const char* name;
    std::function<void(const fs::path&, OpenChromatogram&)> write;
};

const Writer kWriters[] = {
    {"comment", [](const fs::path& f, OpenChromatogram& c) { SaveComment(f, "typed", &c.Identity); }},
    {"markup",
     [](const fs::path& f, OpenChromatogram& c) { SaveMarkupToChromatogram(f, {{1, 5, 'B'}}, 200, 1, &c.Identity); }},
    {"passport",
     [](const fs::path& f, OpenChromatogram& c) {
         PassportGrid grid = FillPassportGrid(c, 1, PassportSources{});
         grid.Cells[prow::Comment] = "typed";
         ASSERT_TRUE(RewriteChromatogramPassport(f, grid, c, &c.Identity).Written);
     }},
};

enum class Outcome { Written, Changed, ReadOnly };

struct Case {
    const char* what;
    // Done after the file was read and before the writer runs; `real` is the file the path
    // names (the link's target for a link).
    std::function<void(const test::TempDir&, const fs::path& opened, const fs::path& real)> meanwhile;
    bool openedThroughLink;
    Outcome outcome;
};

void replaceByCopy(const fs::path& file, const ChromatogramFixture& other) {
    const fs::path copy = file.parent_path() / "copy.tmp";
    other.write(copy);
    fs::rename(copy, file);
}

TEST(OpenChromatogramRewrite, WritesOnlyTheFileAsReadWhereItLives) {
    const Case cases[] = {
        {"unchanged", [](auto&, auto&, auto&) {}, false, Outcome::Written},
        // Another PC saves a new recording of the same size under the name.
        {"replaced by another file",
         [](auto&, auto&, const fs::path& real) { replaceByCopy(real, chromatogram(3000, "other one")); }, false,
         Outcome::Changed},
        // A copy over it, made later: the same file and size, new content.
        {"rewritten in place",
         [](auto&, auto&, const fs::path& real) {
             const auto written = fs::last_write_time(real);
             const std::string bytes = wordsToBytes(chromatogram(3000, "xx read").words());
             std::FILE* out = std::fopen(real.c_str(), "r+b");
             ASSERT_NE(out, nullptr);
             std::fwrite(bytes.data(), 1, bytes.size(), out);
             std::fclose(out);
             fs::last_write_time(real, written + std::chrono::seconds(2));
         },
         false, Outcome::Changed},
        {"cut", [](auto&, auto&, const fs::path& real) { fs::resize_file(real, 30); }, false, Outcome::Changed},
        {"opened through a symbolic link", [](auto&, auto&, auto&) {}, true, Outcome::Written},
        {"replaced behind a symbolic link",
         [](auto&, auto&, const fs::path& real) { replaceByCopy(real, chromatogram(3000, "other one")); }, true,
         Outcome::Changed},
        {"made read-only by its owner", [](auto&, auto&, const fs::path& real) { fs::permissions(real, fs::perms(0444)); },
         false, Outcome::ReadOnly},
    };
    for (const Writer& writer : kWriters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writer.name) + ": " + c.what);
            test::TempDir dir;
            const fs::path real = chromatogram(3000, "as read").write(dir / "data/h1a.hrm");
            fs::path opened = real;
            if (c.openedThroughLink) {
                opened = dir / "link.hrm";
                fs::create_symlink(real, opened);
            }
            OpenChromatogram chrom = readOpen(opened).Chrom;
            c.meanwhile(dir, opened, real);
            const size_t before = digest(real);
            const auto modeBefore = fs::status(real).permissions();

            switch (c.outcome) {
                case Outcome::Written: {
                    writer.write(opened, chrom);
                    EXPECT_NE(digest(real), before);
                    EXPECT_EQ(readOpen(real).Chrom.CommentText, std::string(writer.name) == "markup" ? "as read" : "typed");
                    EXPECT_EQ(fs::is_symlink(opened), c.openedThroughLink) << "the link stays a link";
                    EXPECT_EQ(fs::status(real).permissions(), modeBefore);
                    // The identity kept follows the program's own write: a second write goes ahead.
                    const size_t once = digest(real);
                    EXPECT_NO_THROW(SaveComment(opened, "again", &chrom.Identity));
                    EXPECT_EQ(readOpen(real).Chrom.CommentText, "again");
                    EXPECT_NE(digest(real), once);
                    break;
                }
                case Outcome::Changed:
                    EXPECT_THROW(writer.write(opened, chrom), ChromatogramChanged);
                    EXPECT_EQ(digest(real), before);
                    break;
                case Outcome::ReadOnly:
                    try {
                        writer.write(opened, chrom);
                        ADD_FAILURE() << "a read-only file was rewritten";
                    } catch (const IoError& e) {
                        EXPECT_EQ(e.operation(), "write");
                        EXPECT_EQ(fs::path(e.path()), real);
                        EXPECT_EQ(e.detail(), "файл только для чтения");
                    }
                    EXPECT_EQ(digest(real), before);
                    EXPECT_EQ(fs::status(real).permissions(), modeBefore);
                    break;
            }
            // No temporary is left beside the file, whatever happened.
            int entries = 0;
            for (auto& e : fs::directory_iterator(real.parent_path())) entries += e.path().filename() != "h1a.hrm";
            EXPECT_EQ(entries, 0);
        }
    }
}

}  // namespace
}  // namespace vk7
