// A new file gets its name without ever replacing another, on every file system: where
// there is no rename that refuses to replace, and where there are no hard links either
// (FAT and exFAT through some drivers give EPERM for link()). The system calls are
// interposed here so that each test can take them away.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "common/errors.h"
#include "common/files.h"
#include "tests/support/temp_dir.h"

namespace {

// The error the interposed calls give instead of doing their work; 0: they do it.
int renameat2Fails = 0;
int linkFails = 0;

}  // namespace

extern "C" int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, unsigned int flags) {
    if (renameat2Fails != 0) {
        errno = renameat2Fails;
        return -1;
    }
    using Call = int (*)(int, const char*, int, const char*, unsigned int);
    static const auto real = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "renameat2"));
    return real(olddirfd, oldpath, newdirfd, newpath, flags);
}

extern "C" int link(const char* from, const char* to) {
    if (linkFails != 0) {
        errno = linkFails;
        return -1;
    }
    using Call = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "link"));
    return real(from, to);
}

namespace vk7 {
namespace {

struct FileSystem {
    const char* what;
    int renameat2Error;
    int linkError;
};

const FileSystem kFileSystems[] = {
    {"with the no-replace rename", 0, 0},
    {"with it and without hard links", 0, EPERM},
    {"without the no-replace rename", EINVAL, 0},
    {"with neither (FAT through a driver without both)", EINVAL, EPERM},
    {"with neither, the calls unknown", ENOSYS, ENOSYS},
};

struct Calls {
    explicit Calls(const FileSystem& fs) {
        renameat2Fails = fs.renameat2Error;
        linkFails = fs.linkError;
    }
    ~Calls() { renameat2Fails = linkFails = 0; }
};

int entriesIn(const fs::path& folder) {
    int n = 0;
    for (auto& e : fs::directory_iterator(folder)) n += !e.path().empty();
    return n;
}

TEST(NoReplaceNaming, ANewNameIsTakenOnlyWhereNoFileHasIt) {
    for (const FileSystem& system : kFileSystems) {
        SCOPED_TRACE(system.what);
        test::TempDir dir;
        const fs::path from = dir.write("data/.vk7-new", "new");
        dir.write("data/h1a.hrm", "taken");
        dir.write("data/H2A.HRM", "taken too");
        const Calls calls(system);
        EXPECT_FALSE(renameNoReplace(from, dir / "data/h1a.hrm"));
        EXPECT_FALSE(renameNoReplace(from, dir / "data/h2a.hrm")) << "names are compared without regard to case";
        EXPECT_EQ(readFileBytes(dir / "data/h1a.hrm"), "taken");
        EXPECT_EQ(readFileBytes(from), "new");
        EXPECT_TRUE(renameNoReplace(from, dir / "data/h3a.hrm"));
        EXPECT_EQ(readFileBytes(dir / "data/h3a.hrm"), "new");
        EXPECT_FALSE(fs::exists(from));
        EXPECT_EQ(entriesIn(dir / "data"), 3);
    }
}

// A model written as a chromatogram onto a stick without hard links: the pending file takes
// the next free name, never an existing one, and leaves no temporary.
TEST(NoReplaceNaming, APendingFileTakesItsNewNameOnEveryFileSystem) {
    for (const FileSystem& system : kFileSystems) {
        SCOPED_TRACE(system.what);
        test::TempDir dir;
        dir.write("data/H1A.HRM", "taken");
        const Calls calls(system);
        {
            PendingRewrite model(dir / "data/H1A.HRM", "model");
            EXPECT_FALSE(model.commitAsNew(dir / "data/H1A.HRM"));
            EXPECT_TRUE(model.commitAsNew(dir / "data/H2A.HRM"));
        }
        EXPECT_EQ(readFileBytes(dir / "data/H1A.HRM"), "taken");
        EXPECT_EQ(readFileBytes(dir / "data/H2A.HRM"), "model");
        EXPECT_EQ(fs::status(dir / "data/H2A.HRM").permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
        EXPECT_EQ(entriesIn(dir / "data"), 2);
    }
}

// A failure of another kind is no refusal of the name: it is reported, and the pending file
// names the file it could not create.
TEST(NoReplaceNaming, AnotherFailureIsAnErrorAndLeavesNothing) {
    test::TempDir dir;
    fs::create_directories(dir / "data");
    const Calls calls({"", EINVAL, EPERM});
    {
        PendingRewrite model(dir / "data/H1A.HRM", "model");
        EXPECT_THROW(model.commitAsNew(dir / "gone/H1A.HRM"), IoError);
    }
    EXPECT_EQ(entriesIn(dir / "data"), 0);
}

TEST(NumberedFiles, TheNextNumberFollowsTheHighest) {
    test::TempDir dir;
    for (const char* name : {"chrom1.pdf", "CHROM7.PDF", "chrom.pdf", "chrom3a.pdf", "tabl9.pdf", "chrom12.pdf.bak"})
        dir.write(std::string("results/") + name, "x");
    EXPECT_EQ(highestFileNumber(dir / "results", "chrom", ".pdf"), 7u);
    EXPECT_EQ(nextNumberedFile(dir / "results", "chrom", ".pdf"), dir / "results/chrom8.pdf");
    EXPECT_EQ(nextNumberedFile(dir / "results", "grad", ".pdf"), dir / "results/grad1.pdf");
    dir.write("results/grad4294967295.pdf", "x");
    EXPECT_EQ(nextNumberedFile(dir / "results", "grad", ".pdf"), std::nullopt);
    EXPECT_EQ(numberInFileName("4294967296.gif", "", ".gif"), std::nullopt);
    EXPECT_EQ(numberInFileName("12.GIF", "", ".gif"), 12u);
}

}  // namespace
}  // namespace vk7
