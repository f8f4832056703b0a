/*
 * Fills a .docx blank in memory. fromBlank reads the package, follows its relationships to the
 * main document part, parses it and keeps the body. insert and insertPicture add runs to a
 * paragraph held at the insertion point, which is created on demand just before the element that
 * began the blank's body, so the blank's own content stays after everything inserted. A CR closes
 * that paragraph, and the next text opens a new one before the same element. bytes folds a
 * still-open paragraph into the blank's first paragraph, writes the document part back and returns
 * the package bytes checked against the read limits.
 */
#include "platform/office/word_document.h"

#include <algorithm>
#include <cstdint>

#include "common/errors.h"
#include "common/files.h"
#include "common/number_text.h"
#include "common/paths.h"
#include "platform/office/office_xml.h"

namespace vk7 {

namespace {

// Relationship type of the picture parts that insertPicture adds.
const char* const kImageType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// 914400 EMU per inch divided by 96 pixels per inch.
constexpr int64_t kEmuPerPixel = 9525;  // at 96 pixels per inch
// 914400 EMU per inch divided by 1440 twips per inch.
constexpr int64_t kEmuPerTwip = 635;

// Page sizes and margins in twips beyond this (about 17 m) are no page: the default is taken.
constexpr int64_t kMaxTwips = 1000000;

// A size of the blank's section in twips: the attribute when it is one within 0 .. kMaxTwips,
// else `fallback`.
int64_t twips(pugi::xml_attribute a, int64_t fallback) {
    // A missing or unreadable attribute gives `fallback`, and so does a negative or oversized
    // value such as "-5" or "2000000".
    const int64_t v = a.as_llong(fallback);
    return v >= 0 && v <= kMaxTwips ? v : fallback;
}

// The text width of the section (page width less the side margins), in EMU; at least an inch.
int64_t textWidthEmu(pugi::xml_node body) {
    // With no w:sectPr, each lookup below is on an empty node and yields the fallbacks: 11906 -
    // 1134 - 1134 = 9638 twips, times 635 gives 6,120,130 EMU.
    pugi::xml_node sect = body.child("w:sectPr");
    const int64_t page = twips(sect.child("w:pgSz").attribute("w:w"), 11906);
    const int64_t left = twips(sect.child("w:pgMar").attribute("w:left"), 1134);
    const int64_t right = twips(sect.child("w:pgMar").attribute("w:right"), 1134);
    // The floor of 1440 twips (914,400 EMU) keeps margins wider than the page from giving a zero
    // or negative width.
    return std::max<int64_t>(page - left - right, 1440) * kEmuPerTwip;
}

}  // namespace

struct WordDocument::Impl {
    ZipPackage package;
    std::string documentPart;
    pugi::xml_document doc;
    pugi::xml_node body;
    pugi::xml_node anchor;     // the blank's first body element: inserted paragraphs go before it
    pugi::xml_node paragraph;  // the paragraph at the insertion point; none after a CR
    // Counts the pictures inserted through this object and gives each drawing its id.
    int pictures = 0;

    // The paragraph is made on first use, before the anchor, so consecutive paragraphs keep their
    // order: each lands after the earlier ones, which also sit before the anchor. A blank with an
    // empty body gets it appended.
    pugi::xml_node currentParagraph() {
        if (!paragraph) paragraph = anchor ? body.insert_child_before("w:p", anchor) : body.append_child("w:p");
        return paragraph;
    }
    // Empty text adds no run. xml:space="preserve" keeps leading and trailing spaces.
    void appendText(const std::string& utf8) {
        if (utf8.empty()) return;
        pugi::xml_node t = currentParagraph().append_child("w:r").append_child("w:t");
        t.append_attribute("xml:space") = "preserve";
        t.text() = utf8.c_str();
    }
};

WordDocument::WordDocument() : impl_(std::make_unique<Impl>()) {}
WordDocument::WordDocument(WordDocument&&) noexcept = default;
WordDocument& WordDocument::operator=(WordDocument&&) noexcept = default;
WordDocument::~WordDocument() = default;

WordDocument WordDocument::fromBlank(const std::filesystem::path& file) {
    // Built before reading, so that mainPart and parsePart can throw it for a package that opens
    // but holds no readable document.
    const BlankError broken(blankMessage(file, OfficeKind::Document, false));
    WordDocument d;
    Impl& impl = *d.impl_;
    try {
        // Package-level failures from reading or from the part helpers become the package message;
        // other errors pass through.
        impl.package = ZipPackage::read(file);
        impl.documentPart = office::mainPart(impl.package, broken);
        office::parsePart(impl.package, impl.documentPart, impl.doc, broken);
    } catch (const PackageError& e) {
        throw BlankError(office::packageMessage(file, OfficeKind::Document, e));
    }
    impl.body = impl.doc.child("w:document").child("w:body");
    // A document part without w:document/w:body is no document.
    if (!impl.body) throw broken;
    // May be w:sectPr, or null for an empty body, in which case paragraphs are appended.
    impl.anchor = impl.body.first_child();
    return d;
}

void WordDocument::insert(const std::string& cp1251) {
    std::string pending;
    // Bytes between control codes are converted together into one run. For example, "A\tB\rC"
    // gives run "A", a tab run and run "B" in one paragraph, then "C" in the next.
    auto flush = [&] {
        impl_->appendText(office::xmlText(pending));
        pending.clear();
    };
    for (char c : cp1251) {
        if (c == '\r') {
            flush();
            // Making the paragraph before dropping it means "\r\r" leaves an empty paragraph
            // rather than nothing.
            impl_->currentParagraph();
            impl_->paragraph = pugi::xml_node();
        } else if (c == '\t') {
            flush();
            impl_->currentParagraph().append_child("w:r").append_child("w:tab");
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            pending += c;
        }
    }
    flush();
}

void WordDocument::insertPicture(const std::filesystem::path& gif) {
    const std::string bytes = readFileBytes(gif);
    if (bytes.size() < 10 || (bytes.compare(0, 6, "GIF87a") != 0 && bytes.compare(0, 6, "GIF89a") != 0))
        throw IoError("read", pathForMessage(gif), "это не рисунок GIF");
    // A little-endian 16-bit value. The 10-byte size check keeps u16(8) within the data; offsets 6
    // and 8 hold the GIF logical screen width and height.
    const auto u16 = [&](size_t i) {
        return static_cast<int64_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    };
    // A zero dimension counts as one pixel. For example, 800 x 600 pixels is 7,620,000 x 5,715,000
    // EMU. On the default text width of 6,120,130, cy becomes 5,715,000 * 6,120,130 / 7,620,000 =
    // 4,590,097 (truncated), and the product stays far below the int64 limit.
    int64_t cx = std::max<int64_t>(u16(6), 1) * kEmuPerPixel;
    int64_t cy = std::max<int64_t>(u16(8), 1) * kEmuPerPixel;
    const int64_t width = textWidthEmu(impl_->body);
    if (cx > width) {
        cy = cy * width / cx;
        cx = width;
    }

    Impl& impl = *impl_;
    // Takes the first free imageN.gif, so media already in the blank is not replaced.
    int n = 1;
    while (impl.package.has("word/media/image" + intText(n) + ".gif")) ++n;
    const std::string name = "image" + intText(n) + ".gif";
    impl.package.setPart("word/media/" + name, bytes);
    office::setDefault(impl.package, "gif", "image/gif");
    // The target is relative to the document part's folder; the returned id is what r:embed refers
    // to.
    const std::string id = office::addRelationship(impl.package, impl.documentPart, kImageType, "media/" + name);

    pugi::xml_node root = impl.doc.child("w:document");
    const std::pair<const char*, const char*> namespaces[] = {
        {"xmlns:r", office::kDocRelNs},
        {"xmlns:wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    };
    // The fragment uses the r and wp prefixes without declaring them, so they are declared on the
    // root when the blank lacks them. The a and pic prefixes are declared inside the fragment.
    for (const auto& [attr, ns] : namespaces)
        if (!root.attribute(attr)) root.append_attribute(attr) = ns;

    // Ids run 1001, 1002 and on for the pictures of this object.
    const std::string docId = intText(1000 + ++impl.pictures);
    const std::string ext = "cx=\"" + intText(cx) + "\" cy=\"" + intText(cy) + "\"";
    const std::string drawing =
        "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent " + ext +
        "/><wp:docPr id=\"" + docId + "\" name=\"Picture " + docId +
        "\"/><wp:cNvGraphicFramePr><a:graphicFrameLocks "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" noChangeAspect=\"1\"/>"
        "</wp:cNvGraphicFramePr><a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
        "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
        "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr>"
        "<pic:cNvPr id=\"0\" name=\"" + name + "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" +
        id + "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext " +
        ext + "/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
        "</a:graphic></wp:inline></w:drawing></w:r>";
    pugi::xml_document fragment;
    // pugixml does not check prefixes, so the fragment parses alone. append_copy copies it into
    // the document before `fragment` goes away.
    fragment.load_buffer(drawing.data(), drawing.size());
    impl.currentParagraph().append_copy(fragment.first_child());
}

std::string WordDocument::bytes() { return bytes(std::string()); }

std::string WordDocument::bytes(const std::string& fileName) {
    Impl& impl = *impl_;
    // Text left open at the insertion point runs on into the blank's first paragraph.
    if (impl.paragraph && impl.anchor && std::string(impl.anchor.name()) == "w:p") {
        // Runs go after the paragraph's w:pPr, or first when it has none, and `after` moves to
        // each copy so the runs keep their order. The temporary paragraph is then removed, and a
        // later insert starts a new one. When the anchor is no w:p, the open paragraph stays as it
        // is.
        pugi::xml_node after = impl.anchor.child("w:pPr");
        for (pugi::xml_node r = impl.paragraph.first_child(); r; r = r.next_sibling())
            after = after ? impl.anchor.insert_copy_after(r, after) : impl.anchor.prepend_copy(r);
        impl.body.remove_child(impl.paragraph);
        impl.paragraph = pugi::xml_node();
    }
    // The document part is written into the package on every call, so bytes can be called again
    // after more inserts.
    impl.package.setPart(impl.documentPart, office::serialize(impl.doc));
    return office::packageBytesWithinLimits(impl.package, fileName);
}

// The file name is passed so that a refusal names the file.
void WordDocument::saveAs(const std::filesystem::path& file) { safeRewrite(file, bytes(textFromPath(file.filename()))); }

}  // namespace vk7
