// The workbook reader by method: a table of the ways XML may write the same sheet (and of what
// is not XML), and zip archives in every form the reader meets, broken at every byte.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <utility>
#include <vector>

#include "model/order_table.h"
#include "tools/zmr/xlsx_import.h"
#include "tools/zmr/zip_reader.h"
#include "tools/zmr/zip_writer.h"

namespace {

using Parts = std::vector<std::pair<std::string, std::string>>;

// Two messages keep two stages apart. This one is expected when the archive can be opened but the
// content of a part does not hold up, be it the XML or the checksum; kNotAWorkbook is expected
// when the zip directory itself is refused.
constexpr const char* kBroken = "Die Tabelle der Arbeitsmappe ist beschädigt.";
constexpr const char* kNotAWorkbook = "Die Datei ist keine .xlsx-Arbeitsmappe.";

// Builds the archive in memory with the tool's own writer, which hands its bytes to the callback;
// returning true tells it that they were taken. Each part goes through Begin, Write and End in
// this order, and Finish must come last before the bytes are a whole archive.
std::string Zipped(const Parts& parts, bool zip64 = false) {
    std::string out;
    zmr::ZipWriter zip([&](std::string_view bytes) {
        out.append(bytes);
        return true;
    });
    for (const auto& [name, content] : parts) {
        EXPECT_TRUE(zip.Begin(name, zip64) && zip.Write(content) && zip.End());
    }
    EXPECT_TRUE(zip.Finish());
    return out;
}

// Appends the low bytes of value, least significant first, as zip fields are stored: 0x04034b50 in
// 4 bytes becomes 50 4B 03 04, which begins with "PK". Higher bytes are dropped, and bytes must
// not exceed 8, the size of the value.
void Le(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// A zip as many programs write it: parts stored unpacked, sizes in the local headers, no data
// descriptors; with zip64, every size and offset in the 64-bit fields and the 64-bit end
// records.
std::string Stored(const Parts& parts, bool zip64) {
    // Local headers and contents go straight to out, while the directory entries are collected
    // alongside and appended once all parts are written.
    std::string out, directory;
    for (const auto& [name, content] : parts) {
        // The directory must point at the local header, so the position is taken before the header
        // is written.
        const std::uint64_t offset = out.size();
        const auto crc = static_cast<std::uint32_t>(crc32(
            0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
        Le(out, 0x04034b50, 4);
        Le(out, zip64 ? 45 : 20, 2);
        Le(out, 0, 2);
        Le(out, 0, 2);  // stored
        Le(out, 0, 4);
        Le(out, crc, 4);
        // All bits set means that the real size stands in the 64-bit extra field. Packed and
        // unpacked size are the same here because the part is stored.
        Le(out, zip64 ? 0xFFFFFFFF : content.size(), 4);
        Le(out, zip64 ? 0xFFFFFFFF : content.size(), 4);
        Le(out, name.size(), 2);
        // The length of the extra field after the name: 2 bytes of ID, 2 of length and 16 for two
        // 64-bit sizes make 20.
        Le(out, zip64 ? 20 : 0, 2);
        out += name;
        if (zip64) {
            Le(out, 1, 2);
            Le(out, 16, 2);
            Le(out, content.size(), 8);
            Le(out, content.size(), 8);
        }
        out += content;
        Le(directory, 0x02014b50, 4);
        Le(directory, 45, 2);
        Le(directory, zip64 ? 45 : 20, 2);
        Le(directory, 0, 2);
        Le(directory, 0, 2);
        Le(directory, 0, 4);
        Le(directory, crc, 4);
        Le(directory, zip64 ? 0xFFFFFFFF : content.size(), 4);
        Le(directory, zip64 ? 0xFFFFFFFF : content.size(), 4);
        Le(directory, name.size(), 2);
        // The directory's extra field also carries the offset: 4 bytes of head and three 64-bit
        // values make 28.
        Le(directory, zip64 ? 28 : 0, 2);
        Le(directory, 0, 8);  // comment, disk, attributes
        // Together with the eight zero bytes above this fills 10 bytes: 2 for the comment length,
        // 2 for the disk, 2 for the internal and 4 for the external attributes.
        Le(directory, 0, 2);
        Le(directory, zip64 ? 0xFFFFFFFF : offset, 4);
        directory += name;
        if (zip64) {
            Le(directory, 1, 2);
            Le(directory, 24, 2);
            Le(directory, content.size(), 8);
            Le(directory, content.size(), 8);
            Le(directory, offset, 8);
        }
    }
    const std::uint64_t directoryAt = out.size();
    out += directory;
    if (zip64) {
        // The locator written further down needs the position of this 64-bit end record, so it is
        // noted before the first byte of the record.
        const std::uint64_t record = out.size();
        Le(out, 0x06064b50, 4);
        // The record's own size without the signature and this field: 2 + 2 + 8 + 8 + 8 + 8 + 8 =
        // 44.
        Le(out, 44, 8);
        Le(out, 45, 2);
        Le(out, 45, 2);
        // Two disk numbers of 4 bytes each, both zero.
        Le(out, 0, 8);
        Le(out, parts.size(), 8);
        Le(out, parts.size(), 8);
        Le(out, directory.size(), 8);
        Le(out, directoryAt, 8);
        // The locator has a fixed length and stands directly before the classic end record, so a
        // reader that searches from the end of the file can find the 64-bit record through it.
        Le(out, 0x07064b50, 4);
        Le(out, 0, 4);
        Le(out, record, 8);
        Le(out, 1, 4);
    }
    Le(out, 0x06054b50, 4);
    Le(out, 0, 4);
    Le(out, zip64 ? 0xFFFF : parts.size(), 2);
    Le(out, zip64 ? 0xFFFF : parts.size(), 2);
    Le(out, zip64 ? 0xFFFFFFFF : directory.size(), 4);
    Le(out, zip64 ? 0xFFFFFFFF : directoryAt, 4);
    // No archive comment follows, so the end record is exactly the last 22 bytes.
    // ADirectoryThatLiesIsRefused depends on this when it counts back from the end of the file.
    Le(out, 0, 2);
    return out;
}

constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// The smallest workbook the tests need: the workbook names a sheet by rId1, and the relationships
// resolve that to the sheet's part, relative to xl/. The order matters to other tests, which
// change the name of part 0 and take part 2 as the sheet.
Parts Workbook(const std::string& sheet, const std::string& sharedStrings = "") {
    Parts parts = {
        {"xl/workbook.xml",
         std::string("<workbook xmlns=\"") + kMain +
             "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
             "<sheets><sheet name=\"T\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
         "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>" +
             std::string(sharedStrings.empty()
                             ? ""
                             : "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats."
                               "org/officeDocument/2006/relationships/sharedStrings\" "
                               "Target=\"sharedStrings.xml\"/>") +
             "</Relationships>"},
        {"xl/worksheets/sheet1.xml", sheet}};
    // The part is added under the same condition as its relationship above, so the two never
    // disagree. It goes last to keep the positions of the others.
    if (!sharedStrings.empty()) {
        parts.push_back({"xl/sharedStrings.xml", sharedStrings});
    }
    return parts;
}

// The sheet's XML with the header row and the given row 2 in the elements' prefix p.
std::string Sheet(const std::string& row, const std::string& p = "") {
    std::string header = "<" + p + "row r=\"1\">";
    // The headings fill columns A to H by position, since their cells carry no reference of their
    // own. Titel is therefore column B and Status column H.
    for (const char* heading : {"ID", "Titel", "Kostenstelle", "Aufwand", "Bearbeiter ID", "Kosten",
                                "Firmenname", "Status"}) {
        header += "<" + p + "c t=\"inlineStr\"><" + p + "is><" + p + "t>" + heading + "</" + p +
                  "t></" + p + "is></" + p + "c>";
    }
    header += "</" + p + "row>";
    // The prefix comes with its colon, as in "x:", which the declaration must not repeat: the
    // result is xmlns:x. Without a prefix the namespace becomes the default one.
    const std::string ns = p.empty() ? "xmlns" : "xmlns:" + p.substr(0, p.size() - 1);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + p + "worksheet " +
           ns + "=\"" + kMain + "\"><" + p + "sheetData>" + header + row + "</" + p +
           "sheetData></" + p + "worksheet>";
}

// Row 2 with the title cell (column B) written as given: ID 3, Aufwand 2, Bearbeiter 7,
// Status 1, Kostenstelle "K".
std::string Row(const std::string& titleCell) {
    // Cells without a reference take the next column, so titleCell must be exactly one cell or
    // everything after it shifts. The last cell names H2 and thereby skips F and G, which leaves
    // cost and company empty.
    return "<row r=\"2\"><c><v>3</v></c>" + titleCell +
           "<c t=\"inlineStr\"><is><t>K</t></is></c><c><v>2</v></c><c><v>7</v></c>"
           "<c r=\"H2\"><v>1</v></c></row>";
}

struct Outcome {
    std::string error;
    std::vector<OrderData> orders;
};

// Reads the bytes into a fresh table and folds both kinds of failure into one text: an error for
// the whole file, or else the first refused row with its line. A test that expects an empty error
// thus also notices a refused row. The orders are collected in either case.
Outcome Import(const std::string& bytes) {
    COrderTable table;
    const zmr::ImportResult result = zmr::ImportXlsx(bytes, {}, table);
    Outcome outcome;
    outcome.error = result.error;
    if (result.error.empty() && !result.refusals.empty()) {
        outcome.error =
            "Zeile " + std::to_string(result.refusals[0].line) + ": " + result.refusals[0].reason;
    }
    table.ForEachOrderAscending([&](const OrderData& data) { outcome.orders.push_back(data); });
    return outcome;
}

// The order that Row describes, with the fields it leaves empty at their defaults. The two must be
// changed together.
OrderData Order(const std::string& title) {
    OrderData order;
    order.id = 3;
    order.title = title;
    order.costCentre = "K";
    order.effort = 2;
    order.employeeId = 7;
    order.status = 1;
    return order;
}

// The text is put in as raw XML without escaping, which lets the cases pass entities, CDATA and
// broken markup.
std::string Inline(const std::string& t) {
    return "<c t=\"inlineStr\"><is><t>" + t + "</t></is></c>";
}

TEST(XlsxReader, EveryWayXmlWritesTheSameSheet) {
    struct Case {
        const char* name;
        std::string sheet;
        std::string title;
        std::string sharedStrings = "";
    };
    // The same row as Row gives, with the prefix on every element; Sheet has to be called with the
    // matching "x:".
    const std::string prefixed =
        "<x:row r=\"2\"><x:c><x:v>3</x:v></x:c><x:c t=\"inlineStr\"><x:is><x:t>Tür</x:t></x:is>"
        "</x:c><x:c t=\"inlineStr\"><x:is><x:t>K</x:t></x:is></x:c><x:c><x:v>2</x:v></x:c>"
        "<x:c><x:v>7</x:v></x:c><x:c r=\"H2\"><x:v>1</x:v></x:c></x:row>";
    // Some results are easy to get wrong. XML turns CRLF and a lone CR in the text into LF, but a
    // CR written as &#13; stays. The phonetic guide in a shared string is not part of the title,
    // so the result is "Köln" alone. For a formula the stored value counts, not the formula. The
    // case with the byte-order mark reuses the rows of a normal sheet, cut at an offset taken from
    // Sheet(""), whose beginning is identical.
    const std::vector<Case> cases = {
        {"plain", Sheet(Row(Inline("Tür"))), "Tür"},
        {"prefixed elements", Sheet(prefixed, "x:"), "Tür"},
        {"entities", Sheet(Row(Inline("a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;"))),
         "a & b <c> \"d\" 'e'"},
        {"character references", Sheet(Row(Inline("&#228;&#xE4;&#x20AC;&#x20ac;"))), "ää€€"},
        {"CDATA", Sheet(Row(Inline("<![CDATA[<b>&amp;</b>]]>"))), "<b>&amp;</b>"},
        {"comments and instructions",
         Sheet(Row("<c t=\"inlineStr\"><!-- a --><is><?pi b?><t>T<!--c-->ür</t></is></c>")), "Tür"},
        {"line ends", Sheet(Row(Inline("a\r\nb\rc\nd"))), "a\nb\nc\nd"},
        {"a carriage return by reference", Sheet(Row(Inline("a&#13;&#10;b"))), "a\r\nb"},
        {"blanks kept",
         Sheet(Row("<c t=\"inlineStr\"><is><t xml:space=\"preserve\">  vorn "
                   "</t></is></c>")),
         "  vorn "},
        {"quotes and blanks in tags",
         Sheet(Row("<c  t = 'inlineStr' ><is ><t\n>x</t\t></is ></c >")), "x"},
        {"a reference in an attribute",
         Sheet("<row r=\"&#50;\"><c><v>3</v></c>" + Inline("x") + Inline("K") +
               "<c><v>2</v></c><c><v>7</v></c><c r=\"H&#50;\"><v>1</v></c></row>"),
         "x"},
        {"rich text and a phonetic guide, shared", Sheet(Row("<c t=\"s\"><v>0</v></c>")), "Köln",
         std::string("<sst xmlns=\"") + kMain +
             "\"><si><r><rPr><b/></rPr><t>Kö</t></r><r><t>ln</t></r><rPh><t>ケ</t></rPh>"
             "</si></sst>"},
        {"a formula's text", Sheet(Row("<c t=\"str\"><f>A1&amp;\"\"</f><v>Tür</v></c>")), "Tür"},
        {"a byte-order mark and no declaration",
         "\xEF\xBB\xBF<worksheet xmlns=\"" + std::string(kMain) + "\"><sheetData>" +
             Sheet(Row(Inline("x"))).substr(Sheet("").find("<row")),
         "x"},
        {"empty cells in every form",
         Sheet("<row r=\"2\"><c><v>3</v></c>" + Inline("x") + Inline("K") +
               "<c><v>2</v></c><c s=\"1\"><v>7</v></c><c/><c></c><c><v/></c></row>"),
         "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome = Import(Zipped(Workbook(c.sheet, c.sharedStrings)));
        EXPECT_EQ(outcome.error, "");
        OrderData expected = Order(c.title);
        // Here the status cell is there but has an empty value, so the status is 0 and not the 1
        // of the other cases. The eight cells carry no references and fill A to H by position.
        if (std::string(c.name) == "empty cells in every form") {
            expected.status = 0;
        }
        EXPECT_EQ(outcome.orders, std::vector<OrderData>{expected});
    }
}

TEST(XlsxReader, WhatIsNotXmlIsRefused) {
    const std::string good = Sheet(Row(Inline("x")));
    // The search starts at row 2 so that the header row is never changed. A pattern that does not
    // occur is reported by name, so a case cannot quietly test the unchanged sheet.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string sheet = good;
        const std::size_t at = sheet.find(from, sheet.find("<row r=\"2\""));
        EXPECT_NE(at, std::string::npos) << from;
        return sheet.replace(at, from.size(), to);
    };
    // Most cases break one rule of XML or UTF-8. Some are stricter than XML itself: a document
    // type is refused, and so is an element inside a value. The 12 bytes taken off in the second
    // case are exactly "</worksheet>". Among the bytes, C0 AF is a slash in two bytes instead of
    // one, ED A0 80 is the encoded form of U+D800, and E2 82 is a euro sign without its last byte.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"tags crossed", replaced("<v>3</v></c>", "<v>3</c></v>")},
        {"cut short", good.substr(0, good.size() - 12)},
        {"unknown entity", replaced("<t>x</t>", "<t>&nbsp;</t>")},
        {"entity without end", replaced("<t>x</t>", "<t>&amp</t>")},
        {"reference to NUL", replaced("<t>x</t>", "<t>&#0;</t>")},
        {"reference to a control character", replaced("<t>x</t>", "<t>&#1;</t>")},
        {"reference to half a pair", replaced("<t>x</t>", "<t>&#xD800;</t>")},
        {"reference beyond Unicode", replaced("<t>x</t>", "<t>&#x110000;</t>")},
        {"reference without digits", replaced("<t>x</t>", "<t>&#x;</t>")},
        {"document type", "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"b\">]>" +
                              good.substr(good.find("<worksheet"))},
        {"attribute without quotes", replaced("<c r=\"H2\">", "<c r=H2>")},
        {"attribute twice", replaced("<c r=\"H2\">", "<c r=\"H2\" r=\"H2\">")},
        {"attribute without value", replaced("<c r=\"H2\">", "<c r>")},
        {"'<' in an attribute", replaced("<c r=\"H2\">", "<c r=\"<\">")},
        {"attributes run together", replaced("<c r=\"H2\">", "<c r=\"H2\"t=\"n\">")},
        {"entity in an attribute unknown", replaced("<c r=\"H2\">", "<c r=\"&bogus;\">")},
        {"text after the root", good + "x"},
        {"a second root", good + "<worksheet/>"},
        {"declared UTF-16",
         "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + good.substr(good.find("<worksheet"))},
        {"UTF-16 mark", "\xFF\xFE" + good.substr(good.find("<worksheet"))},
        {"element inside a value", replaced("<v>3</v>", "<v><b/>3</v>")},
        {"an end tag without start", replaced("<c><v>3</v></c>", "</c>")},
        {"a byte that is not UTF-8", replaced("<t>x</t>", "<t>T\xFCr</t>")},
        {"an overlong sequence", replaced("<t>x</t>", "<t>\xC0\xAF</t>")},
        {"an encoded half of a pair", replaced("<t>x</t>", "<t>\xED\xA0\x80</t>")},
        {"U+FFFE", replaced("<t>x</t>", "<t>\xEF\xBF\xBE</t>")},
        {"a sequence cut short", replaced("<t>x</t>", "<t>\xE2\x82</t>")},
        {"a control character as it stands", replaced("<t>x</t>", "<t>a\x01b</t>")},
        {"a control character in CDATA", replaced("<t>x</t>", "<t><![CDATA[a\x01b]]></t>")},
        {"unclosed comment", replaced("<t>x</t>", "<t>x<!-- </t>")},
        {"unclosed CDATA", replaced("<t>x</t>", "<t><![CDATA[x</t>")},
    };
    for (const auto& [name, sheet] : cases) {
        SCOPED_TRACE(name);
        // The archive around the sheet is intact, so the message has to be the one for damaged
        // content.
        EXPECT_EQ(Import(Zipped(Workbook(sheet))).error, kBroken);
    }
    // The good sheet itself is read: the table is not refusing for another reason.
    EXPECT_EQ(Import(Zipped(Workbook(good))).error, "");
}

TEST(XlsxReader, ZipsInEveryFormAreRead) {
    const Parts parts = Workbook(Sheet(Row(Inline("Tür"))));
    Parts otherCase = parts;
    // Only the name in the archive changes; the reader must still find the part it looks for as
    // xl/workbook.xml.
    otherCase[0].first = "XL/Workbook.xml";
    // Both builders are used on purpose: Zipped comes from the tool's own writer, while Stored is
    // assembled by hand, so reader and writer cannot merely agree on a shared mistake.
    for (const auto& [name, zip] : std::vector<std::pair<const char*, std::string>>{
             {"deflated with data descriptors", Zipped(parts)},
             {"deflated, 64-bit headers", Zipped(parts, true)},
             {"stored", Stored(parts, false)},
             {"stored, 64-bit sizes, offsets and end records", Stored(parts, true)},
             {"part names in another case", Stored(otherCase, false)},
         }) {
        SCOPED_TRACE(name);
        const Outcome outcome = Import(zip);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.orders, std::vector<OrderData>{Order("Tür")});
    }
}

// A changed byte anywhere (headers, directory, packed data, checksums) either leaves the
// orders as they were or refuses the file; it never gives other orders, and the sanitizer build
// sees no read out of bounds. So does every shorter file.
TEST(XlsxReader, EveryBrokenByteIsCaught) {
    const Parts parts = Workbook(Sheet(Row(Inline("Tür"))));
    for (const auto& [form, zip] : std::vector<std::pair<const char*, std::string>>{
             {"deflated", Zipped(parts)}, {"stored, 64-bit", Stored(parts, true)}}) {
        SCOPED_TRACE(form);
        int refused = 0;
        for (std::size_t at = 0; at < zip.size(); ++at) {
            // One low bit, the high bit and all bits. None of the masks is zero, so the byte
            // differs every time.
            for (const unsigned char flip : {0x01, 0x80, 0xFF}) {
                std::string broken = zip;
                broken[at] = static_cast<char>(broken[at] ^ flip);
                const Outcome outcome = Import(broken);
                if (outcome.error.empty()) {
                    EXPECT_EQ(outcome.orders, std::vector<OrderData>{Order("Tür")})
                        << "byte " << at << " ^ " << int(flip);
                } else {
                    ++refused;
                }
            }
        }
        // Guards the loop itself: if nothing were ever refused, the comparison above would prove
        // little.
        EXPECT_GT(refused, 0);
        // The end record stands last, so every shorter file lacks at least a part of it. Length 0
        // covers the empty file.
        for (std::size_t length = 0; length < zip.size(); ++length) {
            EXPECT_NE(Import(zip.substr(0, length)).error, "") << length;
        }
    }
}

// What the directory says is held against the bytes there are.
TEST(XlsxReader, ADirectoryThatLiesIsRefused) {
    // The plain stored form keeps sizes and offsets directly in the directory entry, where a
    // single field can be overwritten.
    const Parts parts = Workbook(Sheet(Row(Inline("Tür"))));
    const std::string zip = Stored(parts, false);
    const std::size_t directory = zip.find("PK\x01\x02");
    // The sheet's directory entry is the third.
    std::size_t sheetEntry = directory;
    for (int i = 0; i < 2; ++i) {
        // Going on 4 bytes later steps over the signature just found; otherwise the search would
        // return the same entry again. Two rounds lead from the first entry to the third.
        sheetEntry = zip.find("PK\x01\x02", sheetEntry + 4);
    }
    // Works on a copy and replaces as many bytes as it writes, so all other positions in the
    // archive stay valid. Being separate from patched, it allows a second change on top of a
    // first.
    const auto patchedIn = [](std::string copy, std::size_t at, std::uint64_t value, int bytes) {
        std::string field;
        Le(field, value, bytes);
        return copy.replace(at, static_cast<std::size_t>(bytes), field);
    };
    const auto patched = [&](std::size_t at, std::uint64_t value, int bytes) {
        return patchedIn(zip, at, value, bytes);
    };
    const std::uint64_t size = parts[2].second.size();
    struct Case {
        const char* name;
        std::string zip;
        const char* error;
    };
    // Positions within a directory entry count from its signature: flags at 8, method at 10,
    // checksum at 16, packed size at 20, unpacked size at 24, local header offset at 42. In the
    // end record, size - 12 is the total number of entries and size - 6 the directory's offset.
    // One size changed alone contradicts the other, as a stored part has equal sizes, and the
    // directory is refused. With both one more they agree, and the fault shows only when the part
    // is read.
    for (const Case& c : std::vector<Case>{
             {"unpacked size one less", patched(sheetEntry + 24, size - 1, 4), kNotAWorkbook},
             {"sizes one more",
              patchedIn(patched(sheetEntry + 20, size + 1, 4), sheetEntry + 24, size + 1, 4),
              kBroken},
             {"checksum", patched(sheetEntry + 16, 0x12345678, 4), kBroken},
             {"offset past the end", patched(sheetEntry + 42, zip.size() + 100, 4), kNotAWorkbook},
             {"encrypted", patched(sheetEntry + 8, 1, 2), kNotAWorkbook},
             {"another method", patched(sheetEntry + 10, 12, 2), kNotAWorkbook},
             {"directory beyond the file", patched(zip.size() - 6, zip.size(), 4), kNotAWorkbook},
             {"more entries than there are", patched(zip.size() - 12, 9, 2), kNotAWorkbook},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Import(c.zip).error, c.error);
    }
}

}  // namespace
