/*
 * Reads an office package, a ZIP archive, whole into a map from part names to their bytes, and
 * writes it back as a new deflated archive, both through libzip over memory buffers. fromBytes
 * turns away an old compound-document header first. It then opens the buffer read-only with
 * consistency checks and reads each entry, skipping folder entries and names that lead out of the
 * unpack folder. While reading it counts parts and unpacked bytes against kMaxParts and
 * kMaxUnpackedBytes; checkLimits applies the same two limits to an edited package. bytes builds
 * the archive in a growing buffer source and copies it out, and save hands that result to
 * safeRewrite.
 */
#include "platform/office/zip_package.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <memory>

#include "common/errors.h"
#include "common/files.h"

namespace vk7 {

namespace {

// The first eight bytes of an old binary office file. They are compared before libzip sees the
// buffer, so such a file is reported as OldBinary rather than NotPackage.
constexpr unsigned char kCompoundHeader[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// zip_discard closes an archive without writing anything; bytes() releases its holder before
// zip_close, so a finished archive is not discarded as well.
struct ArchiveCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct SourceCloser {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};
struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Every structural failure of the archive ends here as NotPackage, with `detail` as the message.
[[noreturn]] void notPackage(const std::string& detail) { throw PackageError(PackageError::Kind::NotPackage, detail); }

// Whether an entry name stays inside the folder the archive is unpacked into.
bool staysInside(const std::string& name) {
    // Refuses an empty name, a leading slash or backslash, and a drive such as "C:x".
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':')) return false;
    size_t start = 0;
    // The condition uses <= so that the segment after the last separator is checked too. For "a/b"
    // the segments are "a" (end 1) and "b" (start 2, end 3); start then becomes 4 and the loop
    // stops. Empty segments, as in "a//b" or a trailing "/", pass.
    while (start <= name.size()) {
        const size_t end = std::min(name.find_first_of("/\\", start), name.size());
        const std::string_view segment = std::string_view(name).substr(start, end - start);
        if (segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

ZipPackage ZipPackage::fromBytes(std::string_view bytes) {
    // Checked before libzip is called, so an old binary file gets its own kind of error.
    if (bytes.size() >= sizeof kCompoundHeader && std::memcmp(bytes.data(), kCompoundHeader, sizeof kCompoundHeader) == 0)
        throw PackageError(PackageError::Kind::OldBinary, "compound document");

    zip_error_t error;
    zip_error_init(&error);
    // The source does not copy the bytes; it only lives while they are read below.
    std::unique_ptr<zip_source_t, SourceCloser> source(zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error));
    if (!source) {
        zip_error_fini(&error);
        notPackage("buffer");
    }
    // If opening fails, the source stays with its holder and is freed there. The archive is
    // declared after the source, so it is discarded first.
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source.get(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    zip_error_fini(&error);
    if (!archive) notPackage("not a zip archive");
    zip_source_keep(source.get());  // the archive took a reference; ours is released by the holder

    // The entry count is checked before any data is read.
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0) notPackage("entries");
    if (static_cast<std::size_t>(count) > kMaxParts) throw PackageError(PackageError::Kind::TooManyParts, "too many parts");

    ZipPackage package;
    std::size_t total = 0;
    // Entries are read in index order. A second entry with the same name replaces the earlier
    // bytes.
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // An entry without a known name or size cannot be checked against the limits, so the whole
        // archive is refused.
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE))
            notPackage("entry");
        const std::string name = st.name;
        if (!name.empty() && name.back() == '/') continue;  // a folder entry
        // Skipped entries count toward neither the limit nor the parts.
        if (!staysInside(name)) continue;
        // The test is written as a subtraction so the sum cannot overflow, since total never
        // exceeds the limit. With a limit of 64 MiB and 60 MiB already read, a 5 MiB entry fails
        // because 5 > 4.
        if (st.size > kMaxUnpackedBytes - total) throw PackageError(PackageError::Kind::TooLarge, "too large");
        total += static_cast<std::size_t>(st.size);

        std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0));
        if (!file) notPackage("cannot open " + name);
        // The buffer is sized from the directory. A read that returns 0 or less before the buffer
        // is full means the entry is truncated or damaged.
        std::string data(static_cast<std::size_t>(st.size), '\0');
        std::size_t got = 0;
        while (got < data.size()) {
            const zip_int64_t n = zip_fread(file.get(), data.data() + got, data.size() - got);
            if (n <= 0) notPackage("cannot read " + name);
            got += static_cast<std::size_t>(n);
        }
        // More bytes than the directory says (or a broken checksum) is no package either.
        char extra;
        if (zip_fread(file.get(), &extra, 1) != 0) notPackage("size of " + name);
        package.parts_[name] = std::move(data);
    }
    return package;
}

// IoError comes from readFileBytes; PackageError comes from fromBytes.
ZipPackage ZipPackage::read(const std::filesystem::path& file) { return fromBytes(readFileBytes(file)); }

const std::string& ZipPackage::part(const std::string& name) const {
    auto it = parts_.find(name);
    // A missing part counts as a broken package, not as an empty part.
    if (it == parts_.end()) notPackage("missing part " + name);
    return it->second;
}

// Inserts the part or replaces it, with no limit check; checkLimits covers that before writing.
void ZipPackage::setPart(const std::string& name, std::string bytes) { parts_[name] = std::move(bytes); }

// Names come out in the map's sorted order.
std::vector<std::string> ZipPackage::names() const {
    std::vector<std::string> out;
    for (const auto& [name, bytes] : parts_) out.push_back(name);
    return out;
}

// Uses the same overflow-free subtraction as fromBytes. Unlike reading, every stored part counts
// here.
void ZipPackage::checkLimits() const {
    if (parts_.size() > kMaxParts) throw PackageError(PackageError::Kind::TooManyParts, "too many parts");
    std::size_t total = 0;
    for (const auto& [name, bytes] : parts_) {
        if (bytes.size() > kMaxUnpackedBytes - total) throw PackageError(PackageError::Kind::TooLarge, "too large");
        total += bytes.size();
    }
}

std::string ZipPackage::bytes() const {
    zip_error_t error;
    zip_error_init(&error);
    // An empty buffer source that grows as the archive writes into it.
    zip_source_t* raw = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!raw) {
        zip_error_fini(&error);
        throw std::bad_alloc();
    }
    std::unique_ptr<zip_source_t, SourceCloser> sink(raw);
    zip_source_keep(sink.get());  // keep the written bytes after the archive is closed
    // ZIP_TRUNCATE starts an empty archive even though the source could already hold data.
    zip_t* archive = zip_open_from_source(sink.get(), ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!archive) {
        // On failure the archive took no reference, so the extra reference from zip_source_keep is
        // dropped here; the holder drops the original.
        zip_source_free(sink.get());  // the reference the archive did not take
        throw std::runtime_error("не удалось начать архив документа");
    }
    std::unique_ptr<zip_t, ArchiveCloser> holder(archive);

    // "[Content_Types].xml" first, as office programs write it.
    std::vector<const std::pair<const std::string, std::string>*> order;
    // The content-types part goes first. The other parts follow in the map's name order.
    if (auto it = parts_.find("[Content_Types].xml"); it != parts_.end()) order.push_back(&*it);
    for (const auto& entry : parts_)
        if (entry.first != "[Content_Types].xml") order.push_back(&entry);
    for (const auto* entry : order) {
        // zip_source_buffer does not copy; the part's bytes are read at zip_close, and parts_ does
        // not change during this const call.
        zip_source_t* data = zip_source_buffer(archive, entry->second.data(), entry->second.size(), 0);
        if (!data) throw std::runtime_error("не удалось добавить в архив документа часть " + entry->first);
        // If adding fails, the archive did not take the source, so it is freed here.
        const zip_int64_t index = zip_file_add(archive, entry->first.c_str(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(data);
            throw std::runtime_error("не удалось добавить в архив документа часть " + entry->first);
        }
        // Deflate at level 6 for every part, whatever its size.
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
    }
    // On failure zip_close leaves the archive open, so it is discarded here. The holder was
    // released before the call, so the archive is not discarded twice.
    if (zip_close(holder.release()) != 0) {
        zip_discard(archive);
        throw std::runtime_error("не удалось собрать архив документа");
    }

    zip_stat_t st;
    zip_stat_init(&st);
    // The sink holds the whole archive once zip_close returns. Its size sets the output buffer,
    // and one read must fill that buffer completely.
    if (zip_source_stat(sink.get(), &st) != 0 || zip_source_open(sink.get()) != 0)
        throw std::runtime_error("не удалось прочитать собранный архив документа");
    std::string out(static_cast<std::size_t>(st.size), '\0');
    const zip_int64_t n = zip_source_read(sink.get(), out.data(), out.size());
    zip_source_close(sink.get());
    if (n < 0 || static_cast<std::size_t>(n) != out.size()) throw std::runtime_error("не удалось прочитать собранный архив документа");
    return out;
}

// bytes() runs before anything is written, so a failure to build the archive leaves the file
// untouched.
void ZipPackage::save(const std::filesystem::path& file) const { safeRewrite(file, bytes()); }

}  // namespace vk7
