/*
 * Reads, edits and writes .xlsx workbooks in memory. Workbook::Impl holds the package, the parsed
 * workbook part, one Sheet::Impl per <sheet> entry and the texts of the shared strings. Each
 * Sheet::Impl points back to its book, parses its worksheet on first load and numbers every row
 * and cell so lookups by reference work. Sheet edits change the parsed worksheet, except setBold,
 * which rewrites the styles part at once. bytes serializes every sheet and the workbook part,
 * drops cached formula values and the calculation chain, asks for full recalculation and checks
 * the package against the read limits.
 */
#include "platform/office/workbook.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "common/cp1251.h"
#include "common/errors.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/number_text.h"
#include "platform/office/office_xml.h"

namespace vk7 {

namespace {

using office::serialize;

const char* const kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kWorksheetType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
const char* const kWorksheetContent = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

// The order of a worksheet's children and of a workbook's, as the schema wants them.
const std::vector<std::string> kWorksheetOrder = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr", "sheetProtection",
    "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate", "customSheetViews", "mergeCells",
    "phoneticPr", "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions", "pageMargins",
    "pageSetup", "headerFooter", "rowBreaks", "colBreaks", "customProperties", "cellWatches", "ignoredErrors",
    "smartTags", "drawing", "legacyDrawing", "legacyDrawingHF", "picture", "oleObjects", "controls",
    "webPublishItems", "tableParts", "extLst"};
// bytes places a missing calcPr by this list: in a workbook holding sheets and extLst, it goes
// before extLst.
const std::vector<std::string> kWorkbookOrder = {
    "fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets", "functionGroups",
    "externalReferences", "definedNames", "calcPr", "oleSize", "customWorkbookViews", "pivotCaches", "smartTagPr",
    "smartTagTypes", "webPublishing", "fileRecoveryPr", "webPublishObjects", "extLst"};

// One message for every structural fault of a workbook.
BlankError brokenBook(const std::filesystem::path& file) {
    return BlankError(blankMessage(file, OfficeKind::Workbook, false));
}

// Both numbers are 1-based and checked inclusively against the sheet limits; the error names the
// row or the column.
void checkAddress(int row, int column) {
    if (row < 1 || row > kMaxSheetRow) throw ConversionError(intText(row), RU("номер строки листа"));
    if (column < 1 || column > kMaxSheetColumn) throw ConversionError(intText(column), RU("номер столбца листа"));
}

// "AB12" -> (12, 28); (0, 0) when it is no reference.
std::pair<int, int> parseReference(const char* ref) {
    // Letters are read case-insensitively through |0x20, so "AB" gives 1 * 26 + 2 = 28. Stopping
    // as soon as a limit is passed keeps a long run of letters or digits from overflowing int.
    int column = 0, row = 0;
    const char* p = ref;
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
        column = column * 26 + ((*p | 0x20) - 'a' + 1);
        if (column > kMaxSheetColumn) return {0, 0};
        ++p;
    }
    while (*p >= '0' && *p <= '9') {
        row = row * 10 + (*p - '0');
        if (row > kMaxSheetRow) return {0, 0};
        ++p;
    }
    // Anything after the digits, as in "A1:B2", or a leading character that is neither letter nor
    // digit, as in "$A$1", gives (0, 0). A reference without letters gives column 0.
    if (*p != '\0') return {0, 0};
    return {row, column};
}

// Empty for a missing node or one without text.
std::string nodeText(pugi::xml_node n) { return n.text().get(); }

// The text of a string item of the shared strings or an inline string: its plain text or
// the texts of its runs (phonetic runs left out).
std::string stringItemText(pugi::xml_node item) {
    // A plain <t> takes precedence; otherwise only <r> children count, which leaves out <rPh>
    // runs.
    if (pugi::xml_node t = item.child("t")) return nodeText(t);
    std::string out;
    for (pugi::xml_node r : item.children("r")) out += nodeText(r.child("t"));
    return out;
}

// The stylesheet of a new book; setBold copies its font 0 and cell format 0.
const char* const kEmptyStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Arial\"/><family val=\"2\"/><charset val=\"204\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

// Used for the new book's first sheet and for addSheet. The empty sheetData means the sheet loads
// with no rows.
const char* const kEmptySheet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheetData/><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
    "</worksheet>";

}  // namespace

std::string cellReference(int row, int column) {
    checkAddress(row, column);
    std::string letters;
    // Bijective base 26 with letters prepended. Column 28 gives 27 % 26 = 1, "B", then c = 27 / 26
    // = 1, "A", so "AB"; column 26 gives just "Z".
    for (int c = column; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + intText(row);
}

// --- The sheet ------------------------------------------------------------------------------

struct Sheet::Impl {
    // The Workbook::Impl whose sheets vector owns this Impl.
    Workbook::Impl* book = nullptr;
    std::string part;
    // Lives in the book's workbook document; name() reads it and setSheetName writes it.
    pugi::xml_node entry;  // <sheet> of workbook.xml
    pugi::xml_document doc;
    // Set after the first parse. Later load calls return at once, so edits are never replaced by a
    // fresh parse of the part.
    bool loaded = false;
    // Ordered by row number so cell() finds where a new row goes; filled by load and by cell.
    std::map<int, pugi::xml_node> rows;  // <row> by number

    void load(const BlankError& broken);
    pugi::xml_node sheetData() { return doc.child("worksheet").child("sheetData"); }
    pugi::xml_node findCell(int row, int column) const;
    pugi::xml_node cell(int row, int column);  // created when missing
    const std::vector<std::string>& sharedStrings() const;
};

struct Workbook::Impl {
    ZipPackage package;
    std::filesystem::path source;  // for messages
    std::string workbookPart;
    pugi::xml_document workbook;
    // unique_ptr keeps each Sheet::Impl at one address while the vector grows in addSheet, which
    // the pointers handed to Sheet depend on.
    std::vector<std::unique_ptr<Sheet::Impl>> sheets;
    // Read once in openSheets and never changed; text written to cells goes inline instead.
    std::vector<std::string> shared;

    BlankError broken() const { return brokenBook(source); }
    void openSheets();
};

void Sheet::Impl::load(const BlankError& broken) {
    if (loaded) return;
    office::parsePart(book->package, part, doc, broken);
    pugi::xml_node ws = doc.child("worksheet");
    if (!ws) throw broken;
    pugi::xml_node data = ws.child("sheetData");
    // A worksheet without sheetData gets one at its schema place.
    if (!data) data = office::insertInOrder(ws, "sheetData", kWorksheetOrder);
    // Rows and cells without their numbers take the next ones; every one gets its number.
    int lastRow = 0;
    for (pugi::xml_node r : data.children("row")) {
        // Rows with r="3", no r and r="2" become 3, 4 and 5, since 2 is not above the previous 4.
        // Rows end up strictly increasing, which `rows` and cell() rely on.
        int number = r.attribute("r").as_int(0);
        if (number <= lastRow || number > kMaxSheetRow) number = lastRow + 1;
        // Renumbering past the last sheet row makes the part broken.
        if (number > kMaxSheetRow) throw broken;
        lastRow = number;
        if (!r.attribute("r")) r.append_attribute("r");
        r.attribute("r") = intText(number).c_str();
        rows[number] = r;
        int lastColumn = 0;
        for (pugi::xml_node c : r.children("c")) {
            // In row 5, cells "B5", "A5" and one without r become B5, C5 and D5, and a reference
            // naming another row is renumbered too. Columns end up strictly increasing, with
            // references that findCell can match as text.
            auto [cr, cc] = parseReference(c.attribute("r").value());
            if (cr != number || cc <= lastColumn) cc = lastColumn + 1;
            if (cc > kMaxSheetColumn) throw broken;
            lastColumn = cc;
            if (!c.attribute("r")) c.append_attribute("r");
            c.attribute("r") = cellReference(number, cc).c_str();
        }
    }
    loaded = true;
}

// Compares the uppercase reference as text, which works because load rewrote every reference.
// Returns null when the row or cell is missing.
pugi::xml_node Sheet::Impl::findCell(int row, int column) const {
    auto it = rows.find(row);
    if (it == rows.end()) return {};
    const std::string ref = cellReference(row, column);
    for (pugi::xml_node c : it->second.children("c"))
        if (ref == c.attribute("r").value()) return c;
    return {};
}

pugi::xml_node Sheet::Impl::cell(int row, int column) {
    pugi::xml_node r;
    // lower_bound gives the row itself or the first later one. With rows 2 and 5, row 3 is
    // inserted before row 5, and row 7 is appended.
    auto it = rows.lower_bound(row);
    if (it != rows.end() && it->first == row) {
        r = it->second;
    } else {
        r = it == rows.end() ? sheetData().append_child("row") : sheetData().insert_child_before("row", it->second);
        r.append_attribute("r") = intText(row).c_str();
        rows[row] = r;
    }
    // Cells in column order; the common case appends at the end.
    pugi::xml_node last = r.last_child();
    while (last && std::string(last.name()) != "c") last = last.previous_sibling();
    const std::string ref = cellReference(row, column);
    auto columnOf = [](pugi::xml_node c) { return parseReference(c.attribute("r").value()).second; };
    // A column past the last cell, or a row with no cells, takes the fast path: the new cell goes
    // after the last <c>, or first in the row.
    if (!last || columnOf(last) < column) {
        pugi::xml_node c = last ? r.insert_child_after("c", last) : r.prepend_child("c");
        c.append_attribute("r") = ref.c_str();
        return c;
    }
    // Otherwise the scan returns the cell of that column or inserts before the first later one,
    // keeping columns ascending.
    for (pugi::xml_node c : r.children("c")) {
        const int cc = columnOf(c);
        if (cc == column) return c;
        if (cc > column) {
            pugi::xml_node n = r.insert_child_before("c", c);
            n.append_attribute("r") = ref.c_str();
            return n;
        }
    }
    pugi::xml_node c = r.append_child("c");
    c.append_attribute("r") = ref.c_str();
    return c;
}

const std::vector<std::string>& Sheet::Impl::sharedStrings() const { return book->shared; }

// Stored in UTF-8, returned in Windows-1251.
std::string Sheet::name() const { return toCp1251(impl_->entry.attribute("name").value()); }

std::string Sheet::text(int row, int column) const {
    checkAddress(row, column);
    pugi::xml_node c = impl_->findCell(row, column);
    // A missing cell gives empty text.
    if (!c) return {};
    const std::string type = c.attribute("t").value();
    // For a shared string, <v> holds the index. A non-integer or out-of-range index, such as "3"
    // with two strings, gives empty text.
    if (type == "s") {
        const auto& shared = impl_->sharedStrings();
        const int64_t i = parseStrictInt(nodeText(c.child("v"))).value_or(-1);
        return i >= 0 && static_cast<size_t>(i) < shared.size() ? toCp1251(shared[static_cast<size_t>(i)]) : std::string();
    }
    if (type == "inlineStr") return toCp1251(stringItemText(c.child("is")));
    // Any other type gives the <v> text as stored, such as a number, a boolean or a cached formula
    // result.
    return toCp1251(nodeText(c.child("v")));
}

double Sheet::value(int row, int column) const { return parseLenient(text(row, column)); }

bool Sheet::hasFormula(int row, int column) const {
    checkAddress(row, column);
    // findCell's null node has no children, so a missing cell has no formula.
    return static_cast<bool>(impl_->findCell(row, column).child("f"));
}

std::string Sheet::formula(int row, int column) const {
    checkAddress(row, column);
    // The formula text as stored, without a leading '=', or empty.
    return toCp1251(nodeText(impl_->findCell(row, column).child("f")));
}

namespace {

// The cell emptied of its value, its style kept.
void clearCell(pugi::xml_node c) {
    while (c.first_child()) c.remove_child(c.first_child());
    // Without t, the cell's <v> counts as a number; the s attribute, the style, is left alone.
    c.remove_attribute("t");
}

}  // namespace

void Sheet::setText(int row, int column, const std::string& cp1251) {
    checkAddress(row, column);
    pugi::xml_node c = impl_->cell(row, column);
    clearCell(c);
    // Text is written as an inline string, so the shared strings part is never changed.
    c.append_attribute("t") = "inlineStr";
    pugi::xml_node t = c.append_child("is").append_child("t");
    t.append_attribute("xml:space") = "preserve";
    t.text() = office::xmlText(cp1251).c_str();
}

void Sheet::setNumber(int row, int column, double value) {
    checkAddress(row, column);
    pugi::xml_node c = impl_->cell(row, column);
    clearCell(c);
    // With no t attribute, the value is a number.
    c.append_child("v").text() = roundTripText(value).c_str();
}

void Sheet::setFormula(int row, int column, const std::string& cp1251) {
    checkAddress(row, column);
    pugi::xml_node c = impl_->cell(row, column);
    clearCell(c);
    std::string f = cp1251;
    // "=A1+B1" is stored as "A1+B1". No <v> is written, and bytes asks for the value to be
    // computed on open.
    if (!f.empty() && f[0] == '=') f.erase(0, 1);
    c.append_child("f").text() = office::xmlText(f).c_str();
}

void Sheet::setBold(int row, int column) {
    // Each call parses styles.xml, appends a copy of the cell's font with <b> and a copy of its
    // cell format pointing at that font, then gives the cell the new format. So every call adds
    // one font and one format. In a new book, a cell without s uses format 0 and font 0;
    // afterwards fonts count is 2, the new format has fontId 1, cellXfs count is 2 and the cell
    // gets s="1".
    checkAddress(row, column);
    ZipPackage& package = impl_->book->package;
    const std::string stylesPart = "xl/styles.xml";
    pugi::xml_document styles;
    // A missing styles part throws the book's error.
    office::parsePart(package, stylesPart, styles, impl_->book->broken());
    pugi::xml_node sheet = styles.child("styleSheet");
    pugi::xml_node fonts = sheet.child("fonts");
    pugi::xml_node xfs = sheet.child("cellXfs");
    pugi::xml_node c = impl_->cell(row, column);
    const int current = c.attribute("s").as_int(0);
    pugi::xml_node baseXf = xfs.first_child();
    for (int i = 0; i < current && baseXf; ++i) baseXf = baseXf.next_sibling();
    // A style index past the cell formats falls back to the first format; a fontId past the fonts
    // likewise falls back to the first font.
    if (!baseXf) baseXf = xfs.first_child();
    pugi::xml_node baseFont = fonts.first_child();
    for (int i = 0; i < baseXf.attribute("fontId").as_int(0) && baseFont; ++i) baseFont = baseFont.next_sibling();
    pugi::xml_node font = fonts.append_copy(baseFont ? baseFont : fonts.first_child());
    if (!font.child("b")) font.prepend_child("b");
    // Counts are recounted from the children after appending.
    const int fontCount = static_cast<int>(std::distance(fonts.begin(), fonts.end()));
    fonts.attribute("count") = intText(fontCount).c_str();
    pugi::xml_node xf = xfs.append_copy(baseXf);
    if (!xf.attribute("fontId")) xf.append_attribute("fontId");
    xf.attribute("fontId") = intText(fontCount - 1).c_str();
    if (!xf.attribute("applyFont")) xf.append_attribute("applyFont");
    xf.attribute("applyFont") = "1";
    const int xfCount = static_cast<int>(std::distance(xfs.begin(), xfs.end()));
    xfs.attribute("count") = intText(xfCount).c_str();
    if (!c.attribute("s")) c.append_attribute("s");
    c.attribute("s") = intText(xfCount - 1).c_str();
    package.setPart(stylesPart, serialize(styles));
}

void Sheet::setColumnWidth(int firstColumn, int lastColumn, double characters) {
    // Both ends are checked as columns, and each call appends a new <col> for the range.
    checkAddress(1, firstColumn);
    checkAddress(1, lastColumn);
    pugi::xml_node ws = impl_->doc.child("worksheet");
    pugi::xml_node cols = ws.child("cols");
    if (!cols) cols = office::insertInOrder(ws, "cols", kWorksheetOrder);
    pugi::xml_node col = cols.append_child("col");
    col.append_attribute("min") = intText(firstColumn).c_str();
    col.append_attribute("max") = intText(lastColumn).c_str();
    col.append_attribute("width") = roundTripText(characters).c_str();
    col.append_attribute("customWidth") = "1";
}

void Sheet::setPageA4Portrait() {
    pugi::xml_node ws = impl_->doc.child("worksheet");
    pugi::xml_node setup = ws.child("pageSetup");
    if (!setup) setup = office::insertInOrder(ws, "pageSetup", kWorksheetOrder);
    // Other attributes of an existing pageSetup are kept; only paper size and orientation are set.
    for (const char* a : {"paperSize", "orientation"})
        if (!setup.attribute(a)) setup.append_attribute(a);
    setup.attribute("paperSize") = "9";
    setup.attribute("orientation") = "portrait";
}

void Sheet::setFooter(const std::string& cp1251) {
    pugi::xml_node ws = impl_->doc.child("worksheet");
    pugi::xml_node hf = ws.child("headerFooter");
    if (!hf) hf = office::insertInOrder(ws, "headerFooter", kWorksheetOrder);
    pugi::xml_node footer = hf.child("oddFooter");
    if (!footer) footer = hf.append_child("oddFooter");
    // &L puts the text in the footer's left section, and any existing odd-page footer text is
    // replaced.
    footer.text() = ("&L" + office::xmlText(cp1251)).c_str();
}

// --- The workbook ---------------------------------------------------------------------------

void Workbook::Impl::openSheets() {
    const BlankError bad = broken();
    // parse_declaration keeps the part's XML declaration as a node of the document.
    if (!workbook.load_buffer(package.part(workbookPart).data(), package.part(workbookPart).size(),
                              pugi::parse_default | pugi::parse_declaration))
        throw bad;
    // A workbook without <sheets> is broken.
    pugi::xml_node sheetList = workbook.child("workbook").child("sheets");
    if (!sheetList) throw bad;
    const auto rels = office::relationships(package, workbookPart, bad);
    std::set<std::string> targets;
    for (pugi::xml_node s : sheetList.children("sheet")) {
        const std::string id = s.attribute("r:id").value();
        std::string target;
        // The relationship with the sheet's r:id gives its part; with duplicate ids, the last one
        // wins.
        for (const auto& r : rels)
            if (r.id == id) target = r.target;
        // A sheet whose relationship is missing or points nowhere in the package is broken.
        if (target.empty() || !package.has(target)) throw bad;
        // Two sheets of one part would each be saved over the other: what was written into
        // the first would be lost.
        if (!targets.insert(target).second) throw bad;
        auto sheet = std::make_unique<Sheet::Impl>();
        sheet->book = this;
        sheet->part = target;
        sheet->entry = s;
        sheets.push_back(std::move(sheet));
    }
    // A book needs at least one sheet.
    if (sheets.empty()) throw bad;
    for (const auto& r : rels) {
        // Shared strings are found by relationship type; a missing part is skipped, not an error.
        if (!r.type.ends_with("/sharedStrings") || !package.has(r.target)) continue;
        pugi::xml_document doc;
        office::parsePart(package, r.target, doc, bad);
        for (pugi::xml_node si : doc.child("sst").children("si")) shared.push_back(stringItemText(si));
    }
}

// Builds a one-sheet book from fixed parts and reads it with openSheets, the same path a blank
// takes. source stays empty, so messages name no file.
Workbook::Workbook() : impl_(std::make_unique<Impl>()) {
    ZipPackage& p = impl_->package;
    p.setPart("[Content_Types].xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Override PartName=\"/xl/workbook.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
              "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" +
                  std::string(kWorksheetContent) +
                  "\"/>"
                  "<Override PartName=\"/xl/styles.xml\" "
                  "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                  "</Types>");
    p.setPart("_rels/.rels",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
              "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    // The sheet name is written as UTF-8.
    p.setPart("xl/workbook.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
              "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
              "<sheets><sheet name=\"" +
                  toUtf8(RU("Лист1")) + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    p.setPart("xl/_rels/workbook.xml.rels",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"" +
                  std::string(kWorksheetType) +
                  "\" Target=\"worksheets/sheet1.xml\"/>"
                  "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                  "relationships/styles\" Target=\"styles.xml\"/></Relationships>");
    p.setPart("xl/styles.xml", kEmptyStyles);
    p.setPart("xl/worksheets/sheet1.xml", kEmptySheet);
    impl_->workbookPart = "xl/workbook.xml";
    // The sheet itself is loaded later, on first use through sheet().
    impl_->openSheets();
}

Workbook Workbook::fromBlank(const std::filesystem::path& file) {
    // `book` is default-built and then takes the blank's Impl, so the fixed parts it built are
    // dropped.
    Workbook book;
    auto impl = std::make_unique<Impl>();
    impl->source = file;
    try {
        impl->package = ZipPackage::read(file);
    } catch (const PackageError& e) {
        throw BlankError(office::packageMessage(file, OfficeKind::Workbook, e));
    }
    try {
        impl->workbookPart = office::mainPart(impl->package, impl->broken());
        // A main part that the package relationships name but the package lacks is broken.
        if (!impl->package.has(impl->workbookPart)) throw impl->broken();
        impl->openSheets();
        // Every sheet is read now, so that a broken one is the blank's error when it is
        // opened, not when a sheet is used or the book saved.
        for (auto& sheet : impl->sheets) sheet->load(impl->broken());
    } catch (const PackageError& e) {
        throw BlankError(office::packageMessage(file, OfficeKind::Workbook, e));
    }
    book.impl_ = std::move(impl);
    return book;
}

Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;
Workbook::~Workbook() = default;

int Workbook::sheetCount() const { return static_cast<int>(impl_->sheets.size()); }

// Sheets are numbered from 1; the error names the book's file.
Sheet Workbook::sheet(int i) {
    if (i < 1 || i > sheetCount())
        throw BlankError(RU("В книге ") + textFromPath(impl_->source.filename()) + RU(" нет листа ") + intText(i));
    Sheet::Impl* s = impl_->sheets[static_cast<size_t>(i - 1)].get();
    // Cheap after the first call, since load returns at once.
    s->load(impl_->broken());
    return Sheet(s);
}

void Workbook::setSheetName(int i, const std::string& cp1251) {
    // Goes through sheet(i) for the range check and the load.
    sheet(i).impl_->entry.attribute("name") = office::xmlText(cp1251).c_str();
}

Sheet Workbook::addSheet(const std::string& cp1251) {
    ZipPackage& p = impl_->package;
    // Uses the first free sheetN.xml, so parts already in the package are kept.
    int n = 1;
    while (p.has("xl/worksheets/sheet" + intText(n) + ".xml")) ++n;
    const std::string part = "xl/worksheets/sheet" + intText(n) + ".xml";
    p.setPart(part, kEmptySheet);
    office::setOverride(p, part, kWorksheetContent);
    const std::string id = office::addRelationship(p, impl_->workbookPart, kWorksheetType,
                                                   "worksheets/sheet" + intText(n) + ".xml");
    pugi::xml_node sheets = impl_->workbook.child("workbook").child("sheets");
    int maxId = 0;
    // The new sheetId is one above the largest: with ids 1 and 3, the new sheet gets 4.
    for (pugi::xml_node s : sheets.children("sheet")) maxId = std::max(maxId, s.attribute("sheetId").as_int(0));
    pugi::xml_node s = sheets.append_child("sheet");
    s.append_attribute("name") = office::xmlText(cp1251).c_str();
    s.append_attribute("sheetId") = intText(maxId + 1).c_str();
    s.append_attribute("r:id") = id.c_str();
    auto sheet = std::make_unique<Sheet::Impl>();
    sheet->book = impl_.get();
    sheet->part = part;
    sheet->entry = s;
    impl_->sheets.push_back(std::move(sheet));
    // sheet() loads the new part from the kEmptySheet text just stored.
    return this->sheet(sheetCount());
}

std::string Workbook::bytes() { return bytes(std::string()); }

std::string Workbook::bytes(const std::string& fileName) {
    ZipPackage& p = impl_->package;
    const BlankError bad = impl_->broken();
    // Every formula is computed again by the program that opens the book.
    for (auto& s : impl_->sheets) {
        // Every sheet is loaded and written back, even one never used.
        s->load(bad);
        for (pugi::xml_node row : s->sheetData().children("row"))
            for (pugi::xml_node c : row.children("c"))
                if (c.child("f")) {
                    // Cached values of formulas are dropped, together with t, which may name their
                    // type such as "str".
                    c.remove_child("v");
                    c.remove_attribute("t");
                }
        p.setPart(s->part, serialize(s->doc));
    }
    // The calculation chain is removed as part, content-type override and relationship together.
    for (const auto& r : office::relationships(p, impl_->workbookPart, bad))
        if (r.type.ends_with("/calcChain")) {
            p.removePart(r.target);
            office::removeOverride(p, r.target);
        }
    office::removeRelationships(p, impl_->workbookPart, "/calcChain");
    pugi::xml_node wb = impl_->workbook.child("workbook");
    pugi::xml_node calc = wb.child("calcPr");
    // calcPr is created in schema order when missing, and fullCalcOnLoad="1" is set even where the
    // blank had 0.
    if (!calc) calc = office::insertInOrder(wb, "calcPr", kWorkbookOrder);
    if (!calc.attribute("fullCalcOnLoad")) calc.append_attribute("fullCalcOnLoad");
    calc.attribute("fullCalcOnLoad") = "1";
    // The workbook part is written last because calcPr was just changed.
    p.setPart(impl_->workbookPart, serialize(impl_->workbook));
    return office::packageBytesWithinLimits(p, fileName);
}

// The file name is passed so that a refusal names the file.
void Workbook::saveAs(const std::filesystem::path& file) { safeRewrite(file, bytes(textFromPath(file.filename()))); }

}  // namespace vk7
