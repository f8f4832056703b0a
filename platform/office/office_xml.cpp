/*
 * Edits Office Open XML packages (.xlsx and .docx blanks) held in a ZipPackage with pugixml. It
 * builds the messages for unusable blanks, parses and serializes parts, resolves and edits
 * relationship parts, and edits [Content_Types].xml. Reading goes from relsPartOf through
 * relationships to mainPart, and reading errors throw the BlankError the caller passes in. Each
 * edit loads a part, changes the tree and writes it back through serialize and setPart.
 */
#include "platform/office/office_xml.h"

#include <algorithm>

#include "common/cp1251.h"
#include "common/number_text.h"
#include "common/paths.h"

namespace vk7 {

// An old binary blank gets advice to resave it as .xlsx or .docx, by kind; any other failure says
// it is damaged or not a workbook or document.
std::string blankMessage(const std::filesystem::path& file, OfficeKind kind, bool oldBinary) {
    const std::string name = textFromPath(file.filename());
    const bool book = kind == OfficeKind::Workbook;
    if (oldBinary)
        return RU("Бланк ") + name + RU(" в старом двоичном формате. Откройте его в офисной программе и сохраните как ") +
               (book ? ".xlsx" : ".docx");
    return RU("Бланк ") + name + RU(" поврежден или не является ") + (book ? RU("книгой .xlsx") : RU("документом .docx"));
}

namespace office {

// NotPackage, and any kind not listed, falls through to the generic damaged-blank text. Shifting
// right by 20 bits shows the limit in megabytes: 64 << 20 bytes shows as 64.
std::string packageMessage(const std::filesystem::path& file, OfficeKind kind, const PackageError& error) {
    const std::string name = textFromPath(file.filename());
    switch (error.kind()) {
        case PackageError::Kind::OldBinary: return blankMessage(file, kind, true);
        case PackageError::Kind::TooManyParts:
            return RU("Бланк ") + name + RU(": в нем больше ") + intText(ZipPackage::kMaxParts) + RU(" частей");
        case PackageError::Kind::TooLarge:
            return RU("Бланк ") + name + RU(": в распакованном виде он больше ") +
                   intText(int64_t(ZipPackage::kMaxUnpackedBytes >> 20)) + RU(" МБ");
        case PackageError::Kind::NotPackage: break;
    }
    return blankMessage(file, kind, false);
}

std::string packageBytesWithinLimits(const ZipPackage& package, const std::string& name) {
    try {
        package.checkLimits();
    } catch (const PackageError& e) {
        // An empty name leaves no name and no doubled space. Any kind other than TooManyParts is
        // reported as the size limit.
        const std::string file = RU("Файл ") + (name.empty() ? std::string() : name + " ") + RU("не записан: ");
        if (e.kind() == PackageError::Kind::TooManyParts)
            throw BlankError(file + RU("в нем было бы больше ") + intText(ZipPackage::kMaxParts) + RU(" частей"));
        throw BlankError(file + RU("в распакованном виде он был бы больше ") +
                         intText(int64_t(ZipPackage::kMaxUnpackedBytes >> 20)) + RU(" МБ"));
    }
    return package.bytes();
}

namespace {

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

const char* const kTypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";
const char* const kTypesPart = "[Content_Types].xml";

// "word/document.xml" gives "word/"; a name without a slash gives an empty string.
std::string directoryOf(const std::string& part) {
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

pugi::xml_document typesDocument(const ZipPackage& package) {
    pugi::xml_document doc;
    // A missing or unparsable types part becomes an empty Types root, so callers always have a
    // root to edit; the old contents are lost when it is written back.
    if (!package.has(kTypesPart) || !doc.load_buffer(package.part(kTypesPart).data(), package.part(kTypesPart).size())) {
        doc.reset();
        doc.append_child("Types").append_attribute("xmlns") = kTypesNs;
    }
    return doc;
}

}  // namespace

void parsePart(const ZipPackage& package, const std::string& name, pugi::xml_document& doc, const BlankError& broken) {
    if (!package.has(name)) throw broken;
    const std::string& bytes = package.part(name);
    // parse_declaration keeps the XML declaration, and parse_ws_pcdata_single keeps
    // whitespace-only text that is an element's only child, such as a space in a text run.
    if (!doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single))
        throw broken;
}

std::string serialize(const pugi::xml_document& doc) {
    StringWriter w;
    // Raw format adds no indentation or line breaks; pugixml writes a default declaration when the
    // tree has none.
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return w.out;
}

std::string relsPartOf(const std::string& part) {
    const std::string dir = directoryOf(part);
    // "word/document.xml" gives "word/_rels/document.xml.rels"; the empty part gives
    // "_rels/.rels", the package's own relationships.
    return dir + "_rels/" + part.substr(dir.size()) + ".rels";
}

std::string resolveTarget(const std::string& part, const std::string& target) {
    // A leading '/' means the path is taken from the package root; other targets are taken from
    // the source part's folder. So "../media/a.png" from "word/document.xml" becomes
    // "media/a.png".
    std::string path = !target.empty() && target[0] == '/' ? target.substr(1) : directoryOf(part) + target;
    // Remove "." and ".." segments.
    std::vector<std::string> segments;
    size_t start = 0;
    // Using <= lets the last segment be read; empty segments from doubled or trailing slashes are
    // dropped, and ".." above the root is ignored.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string seg = path.substr(start, end - start);
        if (seg == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!seg.empty() && seg != ".") {
            segments.push_back(seg);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& s : segments) out += (out.empty() ? "" : "/") + s;
    return out;
}

std::vector<Relationship> relationships(const ZipPackage& package, const std::string& part, const BlankError& broken) {
    std::vector<Relationship> out;
    const std::string rels = relsPartOf(part);
    // No relationships part means no relationships, but one that won't parse throws broken.
    // External targets are skipped because they name no part.
    if (!package.has(rels)) return out;
    pugi::xml_document doc;
    parsePart(package, rels, doc, broken);
    for (pugi::xml_node r : doc.child("Relationships").children("Relationship")) {
        if (std::string(r.attribute("TargetMode").value()) == "External") continue;
        out.push_back({r.attribute("Id").value(), r.attribute("Type").value(),
                       resolveTarget(part, r.attribute("Target").value())});
    }
    return out;
}

std::string mainPart(const ZipPackage& package, const BlankError& broken) {
    // The first root relationship of the office-document type wins; the suffix test also accepts
    // that type under another namespace.
    for (const Relationship& r : relationships(package, "", broken))
        if (r.type == kOfficeDocRelType || r.type.ends_with("/officeDocument")) return r.target;
    throw broken;
}

std::string addRelationship(ZipPackage& package, const std::string& part, const std::string& type,
                            const std::string& relativeTarget) {
    const std::string rels = relsPartOf(part);
    pugi::xml_document doc;
    // Unlike in relationships, an unreadable part is replaced here by an empty one, which drops
    // its old entries.
    if (!package.has(rels) || !doc.load_buffer(package.part(rels).data(), package.part(rels).size())) {
        doc.reset();
        doc.append_child("Relationships").append_attribute("xmlns") = kRelNs;
    }
    pugi::xml_node root = doc.child("Relationships");
    int n = 1;
    auto taken = [&](const std::string& id) {
        for (pugi::xml_node r : root.children("Relationship"))
            if (id == r.attribute("Id").value()) return true;
        return false;
    };
    while (taken("rId" + std::to_string(n))) ++n;
    // The lowest free number is taken: with rId1 and rId3 present, the new id is rId2. The target
    // is stored as given, not resolved.
    const std::string id = "rId" + std::to_string(n);
    pugi::xml_node r = root.append_child("Relationship");
    r.append_attribute("Id") = id.c_str();
    r.append_attribute("Type") = type.c_str();
    r.append_attribute("Target") = relativeTarget.c_str();
    package.setPart(rels, serialize(doc));
    return id;
}

void removeRelationships(ZipPackage& package, const std::string& part, const std::string& typeSuffix) {
    const std::string rels = relsPartOf(part);
    if (!package.has(rels)) return;
    pugi::xml_document doc;
    if (!doc.load_buffer(package.part(rels).data(), package.part(rels).size())) return;
    pugi::xml_node root = doc.child("Relationships");
    for (pugi::xml_node r = root.first_child(); r;) {
        // The sibling is taken before a possible removal, which would end the walk from r. A
        // missing or unreadable part is left untouched.
        pugi::xml_node next = r.next_sibling();
        if (std::string(r.attribute("Type").value()).ends_with(typeSuffix)) root.remove_child(r);
        r = next;
    }
    package.setPart(rels, serialize(doc));
}

void setOverride(ZipPackage& package, const std::string& part, const std::string& contentType) {
    pugi::xml_document doc = typesDocument(package);
    pugi::xml_node root = doc.child("Types");
    const std::string name = "/" + part;
    // An existing override is changed in place; otherwise one is appended.
    pugi::xml_node o = root.find_child_by_attribute("Override", "PartName", name.c_str());
    if (!o) {
        o = root.append_child("Override");
        o.append_attribute("PartName") = name.c_str();
        o.append_attribute("ContentType");
    }
    o.attribute("ContentType") = contentType.c_str();
    package.setPart(kTypesPart, serialize(doc));
}

void removeOverride(ZipPackage& package, const std::string& part) {
    pugi::xml_document doc = typesDocument(package);
    pugi::xml_node root = doc.child("Types");
    // Duplicates are removed too, and the types part is written back even when nothing matched.
    const std::string name = "/" + part;
    while (pugi::xml_node o = root.find_child_by_attribute("Override", "PartName", name.c_str())) root.remove_child(o);
    package.setPart(kTypesPart, serialize(doc));
}

void setDefault(ZipPackage& package, const std::string& extension, const std::string& contentType) {
    pugi::xml_document doc = typesDocument(package);
    pugi::xml_node root = doc.child("Types");
    // An existing Default for the extension, matched without case ("PNG" against "png"), keeps its
    // own content type. New Defaults go first.
    for (pugi::xml_node d : root.children("Default"))
        if (equalsNoCaseCp1251(d.attribute("Extension").value(), extension)) return;
    pugi::xml_node d = root.prepend_child("Default");
    d.append_attribute("Extension") = extension.c_str();
    d.append_attribute("ContentType") = contentType.c_str();
    package.setPart(kTypesPart, serialize(doc));
}

std::string xmlText(const std::string& cp1251) {
    std::string kept;
    kept.reserve(cp1251.size());
    // Control characters other than tab and newline are dropped, carriage return included; bytes
    // from 0x80 are kept as Windows-1251 letters.
    for (char c : cp1251)
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n') kept += c;
    return toUtf8(kept);
}

pugi::xml_node insertInOrder(pugi::xml_node parent, const char* name, const std::vector<std::string>& order) {
    const auto rank = [&](const char* n) {
        auto it = std::find(order.begin(), order.end(), n);
        return it == order.end() ? order.size() : static_cast<size_t>(it - order.begin());
    };
    const size_t mine = rank(name);
    // The element goes before the first listed element child that ranks after it, and unlisted
    // children are passed over. With order a, b, c and children a, x, c, b goes before c; an
    // unlisted name is appended.
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && rank(c.name()) > mine && rank(c.name()) < order.size())
            return parent.insert_child_before(name, c);
    return parent.append_child(name);
}

}  // namespace office
}  // namespace vk7
