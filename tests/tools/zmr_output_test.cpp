// What reaches standard output and standard error for documents and names that hold formula
// cells, escape sequences, C1 controls and bidirectional overrides.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include "tests/support/document_fixture.h"
#include "tests/tools/zmr_process.h"

namespace {

// A text in the wide form of another build (marker FF FE FF, UTF-16 code units): the only way
// a character beyond Windows-1252, such as U+202E, comes into a document.
QByteArray WideText(const std::u16string& text) {
    QByteArray bytes("\xFF\xFE\xFF", 3);
    bytes.append(static_cast<char>(text.size()));
    for (const char16_t unit : text) {
        // Each unit goes out with its low byte first, so U+202E becomes 2E 20.
        bytes.append(static_cast<char>(unit & 0xFF));
        bytes.append(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// Orders 0..2: formulas, an escape sequence that sets a terminal's title, a C1 control (the
// undefined byte 9D becomes U+009D), a right-to-left override; order 3 holds wide characters.
QByteArray HostileDocument() {
    // The leading 4 is the number of orders. Orders 2 and 3 are put together field by field
    // because their titles are wide: ID, title, cost centre, effort, employee ID, cost, company,
    // status. In "Int(3) + Int(3)" the first 3 is therefore the status of order 2 and the second
    // the ID of order 3. A field added or left out would shift all that follow.
    return Int(4) + Bytes({0, "=HYPERLINK(\"http://x\")", "@SUM(1)", 5, 42, 0, "", 1}) +
           Bytes({1, "Esc\x1B]0;pwned\x07", "K\x9D", -3, 7, 0, "", 2}) + Int(2) +
           WideText(u"\u202Eevil") + Text("-5") + Int(2) + Int(0) + Int(100) + Text("+Firma") +
           Int(3) + Int(3) + WideText(u"日本語のタイトル") + Text("K") + Int(1) + Int(1) + Int(0) +
           Text("") + Int(0);
}

// No byte that a terminal acts upon: C0 other than tab and line ends, DEL, C1 (in UTF-8), and
// no bidirectional control.
void ExpectHarmless(const QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // char may be signed; without the cast, bytes from 0x80 up would be negative and count as
        // below 0x20.
        const auto b = static_cast<unsigned char>(bytes[i]);
        EXPECT_FALSE((b < 0x20 && b != '\n' && b != '\r' && b != '\t') || b == 0x7F)
            << "control byte " << int(b) << " at " << i;
        // U+0080 to U+009F are C2 80 to C2 9F in UTF-8, while C2 A0 and above are printable
        // characters such as "§". U+009D, for example, would show up here as C2 9D.
        if (b == 0xC2 && i + 1 < bytes.size()) {
            EXPECT_GE(static_cast<unsigned char>(bytes[i + 1]), 0xA0) << "C1 control at " << i;
        }
    }
    for (const char* bidi : {"\u202E", "\u202A", "\u2066", "\u200F", "\u061C"}) {
        EXPECT_FALSE(bytes.contains(bidi));
    }
}

using ZmrOutput = ZmrFiles;

// The texts must arrive with their controls spelled out, and the padding must count the
// spelled-out form, or the columns after it would shift.
TEST_F(ZmrOutput, TableShowsControlsAndKeepsItsColumns) {
    const ZmrResult r = Zmr({"show", Write("a.zmr", HostileDocument())});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty());
    ExpectHarmless(r.out);
    EXPECT_TRUE(r.out.contains("Esc\\x1B]0;pwned\\x07"));
    EXPECT_TRUE(r.out.contains("K\\u009D"));
    EXPECT_TRUE(r.out.contains("\\u202Eevil"));
    EXPECT_TRUE(r.out.contains("=HYPERLINK(\"http://x\")"));  // the table is for reading
    // Every row starts its Status column at the same display column.
    const QStringList lines = QString::fromUtf8(r.out).split('\n');
    ASSERT_GE(lines.size(), 5);
    // Measures in display columns, not characters: the title of order 3 has eight characters but
    // takes sixteen columns, so a plain indexOf would find its status eight places too far left. A
    // word that is missing gives the width of the whole line, since left(-1) returns all of it.
    const auto column = [](const QString& line, const QString& word) {
        const QString before = line.left(line.indexOf(word));
        qsizetype width = 0;
        for (const QChar c : before) {
            width += c.unicode() >= 0x3000 ? 2 : 1;  // the wide characters of order 3
        }
        return width;
    };
    const qsizetype status = column(lines[0], "Status");
    EXPECT_EQ(column(lines[1], "in Arbeit"), status);
    EXPECT_EQ(column(lines[2], "abgenommen"), status);
    EXPECT_EQ(column(lines[3], "erledigt"), status);
    EXPECT_EQ(column(lines[4], "vergeben"), status);
}

TEST_F(ZmrOutput, LongTextsAreCutToTheirColumn) {
    const std::string longTitle(70, 'x');
    const ZmrResult r =
        Zmr({"show", Write("a.zmr", File({{1, longTitle, "K1", 5, 1}, {2, "kurz", "K2", 6, 2}}))});
    ASSERT_EQ(r.exitCode, 0);
    const QStringList lines = QString::fromUtf8(r.out).split('\n');
    ASSERT_GE(lines.size(), 3);
    // The title column is 40 wide: of the 70 characters 39 remain, the ellipsis takes the fortieth
    // place, and two blanks separate it from the next column.
    EXPECT_TRUE(lines[1].contains(QString(39, 'x') + "…  K1"));
    EXPECT_FALSE(lines[1].contains(QString(40, 'x')));
    EXPECT_EQ(lines[1].indexOf("K1"), lines[2].indexOf("K2"));
    EXPECT_EQ(lines[1].indexOf("K1"), lines[0].indexOf("Kostenstelle"));
}

// JSON itself demands escapes only below 0x20. Here U+009D and U+202E must be escaped as well, so
// that the output is harmless on a terminal while a parser still gets the exact texts back.
TEST_F(ZmrOutput, JsonEscapesEveryControlAndGivesBackTheTexts) {
    const ZmrResult r = Zmr({"show", "--json", Write("a.zmr", HostileDocument())});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty());
    ExpectHarmless(r.out);
    EXPECT_TRUE(r.out.contains(R"("title":"Esc\u001b]0;pwned\u0007")"));
    EXPECT_TRUE(r.out.contains(R"("costCentre":"K\u009d")"));
    EXPECT_TRUE(r.out.contains(R"("title":"\u202eevil")"));
    const QJsonArray orders = QJsonDocument::fromJson(r.out).object()["orders"].toArray();
    ASSERT_EQ(orders.size(), 4);
    EXPECT_EQ(orders[0].toObject()["title"].toString(), "=HYPERLINK(\"http://x\")");
    EXPECT_EQ(orders[1].toObject()["title"].toString(), QString::fromUtf8("Esc\x1B]0;pwned\x07"));
    EXPECT_EQ(orders[1].toObject()["costCentre"].toString(), QString::fromUtf8("K\u009D"));
    EXPECT_EQ(orders[2].toObject()["title"].toString(), QString::fromUtf8("\u202Eevil"));
    EXPECT_EQ(orders[3].toObject()["title"].toString(), QString::fromUtf8("日本語のタイトル"));
}

// Unlike the table and the JSON, the CSV passes control characters through unchanged; what it
// guards by default are texts that a spreadsheet would take for formulas.
TEST_F(ZmrOutput, CsvGuardsFormulasAndStaysExactInAPipe) {
    const QString path = Write("a.zmr", HostileDocument());
    const char* header = "ID,Titel,Kostenstelle,Aufwand,Bearbeiter ID,Kosten,Firmenname,Status\r\n";
    const ZmrResult guarded = Zmr({"export", "--csv", path});
    ASSERT_EQ(guarded.exitCode, 0);
    EXPECT_TRUE(guarded.err.isEmpty());
    // A text starting with =, @, - or + gets an apostrophe in front and is put in quotes, even
    // without a delimiter in it: "-5" as a cost centre becomes "'-5". The effort -3 stays bare
    // because it is a number field.
    EXPECT_EQ(guarded.out.toStdString(),
              std::string(header) +
                  "0,\"'=HYPERLINK(\"\"http://x\"\")\",\"'@SUM(1)\",5,42,0,,1\r\n"
                  "1,Esc\x1B]0;pwned\x07,K\u009D,-3,7,0,,2\r\n"
                  "2,\u202Eevil,\"'-5\",2,0,100,\"'+Firma\",3\r\n"
                  "3,日本語のタイトル,K,1,1,0,,0\r\n");
    const ZmrResult raw = Zmr({"export", "--csv", "--raw", "--delimiter", ";", path});
    ASSERT_EQ(raw.exitCode, 0);
    // With --raw no apostrophe is added and only the usual quoting remains. The first title keeps
    // its quotes because it contains some, @SUM(1) loses them, and the title with the escape
    // sequence gains them because its ";" is now the delimiter.
    EXPECT_EQ(raw.out.toStdString(),
              "ID;Titel;Kostenstelle;Aufwand;Bearbeiter ID;Kosten;Firmenname;Status\r\n"
              "0;\"=HYPERLINK(\"\"http://x\"\")\";@SUM(1);5;42;0;;1\r\n"
              "1;\"Esc\x1B]0;pwned\x07\";K\u009D;-3;7;0;;2\r\n"
              "2;\u202Eevil;-5;2;0;100;+Firma;3\r\n"
              "3;日本語のタイトル;K;1;1;0;;0\r\n");
    const ZmrResult bom = Zmr({"export", "--csv", "--bom", path});
    ASSERT_EQ(bom.exitCode, 0);
#ifdef _WIN32
    // For Excel the list separator of the user's regional settings: ";" in the Windows leg's
    // German ones.
    if (QLocale::system().language() == QLocale::German) {
        const ZmrResult semicolon = Zmr({"export", "--csv", "--delimiter", ";", path});
        EXPECT_EQ(bom.out, "\xEF\xBB\xBF" + semicolon.out);
    }
#else
    // Here --bom adds the three bytes of the UTF-8 mark and changes nothing else; the delimiter
    // stays a comma.
    EXPECT_EQ(bom.out, "\xEF\xBB\xBF" + guarded.out);
#endif
    // A delimiter asked for is kept.
    const ZmrResult comma = Zmr({"export", "--csv", "--bom", "--delimiter", ",", path});
    EXPECT_EQ(comma.out, "\xEF\xBB\xBF" + guarded.out);
    EXPECT_FALSE(guarded.out.startsWith("\xEF\xBB\xBF"));
}

TEST_F(ZmrOutput, FileNamesInMessagesShowTheirControls) {
    const QString name = QString::fromUtf8("a\x1B]0;x\x07\u009B\u202E.zmr");
    // The path as given, its controls shown.
    const auto inDir = [&](const char* visible) {
        return "„" + dir.path() + "/" + QString::fromUtf8(visible) + "“";
    };
    const QString shown = inDir("a\\x1B]0;x\\x07\\u009B\\u202E.zmr");
    const QString nasty = dir.filePath(name);
    const QString in = Write("ein.zmr", File({{1, "A", "K", 1, 1}}));
#ifdef _WIN32
    // Windows allows no control characters in names, and says so.
    const QString missing = QString::fromUtf8(
        "Der Name enthält ein Zeichen, das Windows in Dateinamen nicht erlaubt (< > : \" / \\ "
        "| ? * oder ein Steuerzeichen).");
    const QString noFolder = missing;
#else
    const QString missing = "Die Datei existiert nicht.";
    const QString noFolder = "Der Ordner existiert nicht.";
#endif
    // The %1 stays open here and is filled for each case with the visible form of its name.
    const QString notOpened = "Die Datei %1 konnte nicht geöffnet werden. " + missing;
    struct Case {
        QStringList args;
        QString err;
    };
    // The names come in as a file to read, a folder entry to write and a CSV source. The last case
    // puts the escape sequence into the command itself, which is echoed in the message too.
    for (const Case& c : std::vector<Case>{
             {{"show", nasty}, notOpened.arg(shown)},
             {{"export", "--csv", nasty}, notOpened.arg(shown)},
             {{"show", "--json", dir.filePath("a\nb.zmr")}, notOpened.arg(inDir("a\\x0Ab.zmr"))},
             {{"resave", in, dir.filePath("fehlt/" + name)},
              QString("Die Datei %1 konnte nicht gespeichert werden. ")
                      .arg(inDir("fehlt/a\\x1B]0;x\\x07\\u009B\\u202E.zmr")) +
                  noFolder},
             {{"import", "--csv", nasty, dir.filePath("neu.zmr")},
              QString("Die Datei %1 konnte nicht gelesen werden. Die Datei existiert nicht.")
                  .arg(shown)},
             {{QString::fromUtf8("\x1B[2Jshow"), in}, "zmr: Unbekannter Befehl: \\x1B[2Jshow"},
         }) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ZmrResult r = Zmr(c.args);
        // The cases do not share one exit code: an unknown command counts as wrong usage and gives
        // 2, a file that cannot be used gives 1.
        EXPECT_NE(r.exitCode, 0);
        ExpectHarmless(r.err);
        // Only the first line is compared, as the usage follows the message about an unknown
        // command.
        EXPECT_EQ(QString::fromUtf8(r.err).split('\n').first(), c.err);
    }
}

}  // namespace
