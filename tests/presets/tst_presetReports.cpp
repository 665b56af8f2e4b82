// The preset reports: the view and difference rows for a known preset, the CSV bytes, and
// printouts into PDF files read back with pdftotext.
#include "CPresetsViewDlg.h"
#include "tcGlobals.h"
#include "tcPresetPrint.h"
#include "tcPresetReports.h"
#include "tcPresetsDiffDlg.h"
#include "tcFileSizeLimit.h"
#include "tcPrintJob.h"
#include "tcSettings.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {
// A known preset: defaults with input gain 12 dB, the phase rotator on and output gain -6 dB.
void makeKnown(SETTINGS &s)
{
    // The three ids written here are read back in the tests below as the Input Gain, Phase Rotator
    // and Output Gain rows.
    s.set_value(0x0100, 12.0f, 0);
    s.set_bool(0x0101, 1, 0);
    s.set_value(0x0180, -6.0f, 0);
}

PSET_SUMMARY summaryOf(const char *name, const tcSettings &s)
{
    PSET_SUMMARY summary;
    // set_checksums computes the summary's count and CRC from the settings, so the view's and the
    // difference's summary rows are checked against values that fit the settings.
    summary.set_name(name);
    summary.set_checksums(s);
    return summary;
}

QString text(const tcParamContainer &c, uint16_t id)
{
    // current_text gives a std::string, taken as Latin-1 so it can be compared with the tree's
    // QString cells.
    return QString::fromLatin1(c.current_text(id).c_str());
}

// Prints into a PDF file instead of asking the user.
void printInto(const QString &path)
{
    // The hook stands in for the print dialog. Returning true means go ahead, with the printer
    // turned to PDF output into path. It stays installed until it is set to nullptr.
    tcPrintJob::setDialogHook([path](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    });
}

QString pdfText(const QString &path)
{
    QProcess p;
    // -layout keeps the printout's columns in place, and "-" sends the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A run over 20 seconds or a nonzero exit gives an empty string, which the callers treat as a
    // failure.
    if (!p.waitForFinished(20000) || p.exitCode() != 0) {
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// csvHook is passed as a plain function pointer and cannot capture, so the path it returns lives
// in this global.
QString g_csvPath;
QString csvHook(QWidget *, const QString &caption, const QString &suggestion, const QString &filter)
{
    // Pending events run before the hook answers.
    QTest::qWait(0);
    // The hook answers as if the user cancelled unless caption, suggested path and filter are
    // exactly the ones expected. Wrong arguments therefore show up as a failed export, not as a
    // written file.
    if (caption != QStringLiteral("Vocal 1") || !suggestion.endsWith(QStringLiteral("/Vocal 1.csv")) ||
        filter != QStringLiteral("csv file (*.csv)")) {
        return QString();
    }
    // An empty g_csvPath gives the "no file chosen" answer.
    return g_csvPath;
}
} // namespace

class tst_presetReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void viewRows_data();
    void viewRows();
    void guruViewSortsByOrdAndHidesThePassword();
    void differenceRows();
    void differenceWindowColoursTheDifferentRows();
    void csvBytes();
    void guruCsvHidesThePasswordAndLeavesTheFlagsEmpty();
    void csvExportWritesTheFile();
    void tabExpansion_data();
    void tabExpansion();
    void printoutToPdf();
    void aPdfOnAFullDiskIsToldAndLeavesTheOldFile();
    void aLongPrintoutContinuesOnPageTwo();
    void differencePrintout();

private:
    // Set once in initTestCase; the tests that read a PDF back skip when pdftotext is absent.
    bool m_havePdfToText = false;
};

void tst_presetReports::initTestCase()
{
    m_havePdfToText = !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

void tst_presetReports::viewRows_data()
{
    QTest::addColumn<bool>("withSummary");
    QTest::addColumn<int>("rows");
    // 40 rows are the three summary rows (name, Num IDs, CRC) plus 37 setting rows. Live settings
    // have no summary, so only 37.
    QTest::newRow("a preset") << true << 40;
    QTest::newRow("live settings") << false << 37;
}

void tst_presetReports::viewRows()
{
    QFETCH(bool, withSummary);
    QFETCH(int, rows);
    SETTINGS s;
    makeKnown(s);
    const PSET_SUMMARY summary = summaryOf("Vocal 1", s);
    GLOBALS globals;
    // A null summary selects the live layout, and the last argument false keeps the view out of
    // guru mode (the guru test passes true).
    CPresetsViewDlg view(s, withSummary ? &summary : nullptr, &globals, false);
    QTreeWidget *tree = view.tree();
    QCOMPARE(view.windowTitle(), QStringLiteral("Preset View"));
    QCOMPARE(tree->columnCount(), 2);
    QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Setting"));
    QCOMPARE(tree->headerItem()->text(1), QStringLiteral("Value"));
    QCOMPARE(tree->topLevelItemCount(), rows);
    // The setting rows start after the three summary rows when there is a summary.
    const int first = withSummary ? 3 : 0;
    if (withSummary) {
        QCOMPARE(tree->topLevelItem(0)->text(1), QStringLiteral("Vocal 1"));
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Num IDs"));
        QCOMPARE(tree->topLevelItem(1)->text(1), QString::number(summary.count_plain));
        // The CRC is shown as eight uppercase hex digits with leading zeros: 0x1A2B appears as
        // "00001A2B".
        QCOMPARE(tree->topLevelItem(2)->text(1),
                 QString::asprintf("%08X", unsigned(summary.crc_plain)));
    }
    QCOMPARE(tree->topLevelItem(first)->text(0), QStringLiteral("Input Gain"));
    QCOMPARE(tree->topLevelItem(first)->text(1), text(s, 0x0100));
    QCOMPARE(tree->topLevelItem(first + 1)->text(0), QStringLiteral("Phase Rotator"));
    QCOMPARE(tree->topLevelItem(first + 1)->text(1), text(s, 0x0101));
    // No global outside guru mode.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QVERIFY(!tree->topLevelItem(i)->text(0).startsWith(QStringLiteral("g:")));
    }
}

void tst_presetReports::guruViewSortsByOrdAndHidesThePassword()
{
    SETTINGS s;
    makeKnown(s);
    GLOBALS globals;
    // The password global gets a distinctive number so that any cell leaking it can be found by
    // search.
    globals.set_int(0x8000, 0x12345678u, 0);
    const PSET_SUMMARY summary = summaryOf("Vocal 1", s);
    CPresetsViewDlg view(s, &summary, &globals, true);
    QTreeWidget *tree = view.tree();
    QCOMPARE(tree->columnCount(), 12);
    QCOMPARE(tree->headerItem()->text(11), QStringLiteral("Tweeker"));
    // 57 rows: 3 summary rows, 37 settings and 17 globals.
    QCOMPARE(tree->topLevelItemCount(), 3 + 37 + 17);
    QVERIFY(tree->isSortingEnabled());
    QCOMPARE(tree->sortColumn(), 2);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        // Ord runs 1, 2, 3 … down the rows. A text sort would put "10" right after "1", so this
        // check holds only if the Ord column compares numerically.
        QCOMPARE(tree->topLevelItem(i)->text(2).toInt(), i + 1); // 10 after 9, not after 1
    }
    // Index 3 is the first setting after the summary rows, and its Ord is 4 because the summary
    // rows take 1 to 3.
    QTreeWidgetItem *gain = tree->topLevelItem(3);
    QCOMPARE(gain->text(0), QStringLiteral("Input Gain"));
    QCOMPARE(gain->text(2), QStringLiteral("4"));
    QCOMPARE(gain->text(3), QStringLiteral("100"));
    QCOMPARE(gain->text(4), QStringLiteral("float"));
    // The min, max and default columns show numbers right-aligned to ten characters with two
    // decimals: -10 becomes four blanks and "-10.00".
    QCOMPARE(gain->text(5), QStringLiteral("    -10.00"));
    QCOMPARE(gain->text(6), QStringLiteral("     70.00"));
    QCOMPARE(gain->text(7), QStringLiteral("     20.00"));
    QCOMPARE(gain->text(8), QStringLiteral("TRUE"));
    QCOMPARE(gain->text(9), QStringLiteral("false"));
    // A bool setting's default column shows false in lowercase words, not as a number.
    QCOMPARE(tree->topLevelItem(4)->text(7), QStringLiteral("false")); // a bool's default
    // Index 40 is the first row after 3 summary and 37 setting rows: the first global, here the
    // password.
    QTreeWidgetItem *password = tree->topLevelItem(40);
    QCOMPARE(password->text(0), QStringLiteral("g:RemotePw"));
    // Its value reads "hidden", and column 3 shows the id as plain hex without a 0x prefix.
    QCOMPARE(password->text(1), QStringLiteral("hidden"));
    QCOMPARE(password->text(3), QStringLiteral("8000"));
    // The password number must appear in no column, in neither hex nor decimal form.
    for (int column = 0; column < 12; ++column) {
        QVERIFY(!password->text(column).contains(QStringLiteral("12345678")));
        QVERIFY(!password->text(column).contains(QString::number(0x12345678)));
    }
    // Clicking a header sorts by text; the Ord column sorts numerically again.
    tree->sortByColumn(0, Qt::AscendingOrder);
    // After a text sort on the name column, going back to Ord must restore numeric order, so index
    // 9 holds "10" and not "18" as text order would put there.
    tree->sortByColumn(2, Qt::AscendingOrder);
    QCOMPARE(tree->topLevelItem(9)->text(2), QStringLiteral("10"));
}

void tst_presetReports::differenceRows()
{
    SETTINGS live;
    makeKnown(live);
    SETTINGS stored;
    makeKnown(stored);
    // The two sides differ only in the 0x0101 setting.
    stored.set_bool(0x0101, 0, 0);
    PSET_SUMMARY liveSummary; // built for the live side: no name
    // The live side's summary is built by hand with no name, so the Name row differs even though
    // the settings mostly match.
    liveSummary.clear();
    liveSummary.used = 1;
    liveSummary.set_checksums(live);
    const tcDiffSide a{&live, liveSummary, QStringLiteral("Current")};
    const tcDiffSide b{&stored, summaryOf("Vocal 1", stored), QStringLiteral("On Q9")};
    // Not guru mode: three summary rows and then the 37 settings, with no globals.
    const QList<tcDiffRow> rows = preset_diff_rows(a, b, false);
    QCOMPARE(rows.size(), 3 + 37);
    QCOMPARE(rows[0].label, QStringLiteral("Name"));
    QVERIFY(rows[0].different); // the live side's name is empty
    QCOMPARE(rows[1].label, QStringLiteral("Num Parameters"));
    // Both sides hold the same number of parameters.
    QVERIFY(!rows[1].different);
    QCOMPARE(rows[2].label, QStringLiteral("CRC"));
    // The CRC row differs because the checksums cover the one setting that differs.
    QVERIFY(rows[2].different);
    QCOMPARE(rows[3].label, QStringLiteral("Input Gain"));
    QVERIFY(!rows[3].different);
    QCOMPARE(rows[4].label, QStringLiteral("Phase Rotator"));
    QVERIFY(rows[4].different);
    QCOMPARE(rows[4].a, text(live, 0x0101));
    QCOMPARE(rows[4].b, text(stored, 0x0101));
    int marked = 0;
    for (const tcDiffRow &row : rows) {
        marked += row.different ? 1 : 0;
    }
    // Exactly three rows are marked: Name, CRC and Phase Rotator.
    QCOMPARE(marked, 3);
}

void tst_presetReports::differenceWindowColoursTheDifferentRows()
{
    // Input gain steps in whole decibels: 13 against 13 is equal, 13 against 12 differs.
    SETTINGS a;
    SETTINGS same;
    SETTINGS other;
    a.set_value(0x0100, 13.0f, 0);
    same.set_value(0x0100, 13.0f, 0);
    other.set_value(0x0100, 12.0f, 0);
    // The raw values really differ, so the marked case compares two different stored values.
    QVERIFY(a.value(0x0100) != other.value(0x0100));
    const PSET_SUMMARY sa = summaryOf("P", a);
    // One dialog is built per comparison. The 13 against 13 case must mark nothing, and the 13
    // against 12 case must mark the gain row.
    for (const SETTINGS *b : {&same, &other}) {
        tcPresetsDiffDlg dialog({&a, sa, QStringLiteral("Current")},
                                {b, summaryOf("P", *b), QStringLiteral("Favorite")}, false);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Preset Difference"));
        QTreeWidget *tree = dialog.tree();
        QCOMPARE(tree->headerItem()->text(1), QStringLiteral("Current"));
        QCOMPARE(tree->headerItem()->text(2), QStringLiteral("Favorite"));
        // Index 3 is again the first setting after the three summary rows.
        QTreeWidgetItem *gain = tree->topLevelItem(3);
        QCOMPARE(gain->text(0), QStringLiteral("Input Gain"));
        const bool marked = b == &other;
        for (int column = 0; column < 3; ++column) {
            // A differing row has a dark red background and white text in all three columns; a
            // matching row has them in none.
            QCOMPARE(gain->background(column).color() == QColor(0xC0, 0, 0), marked);
            QCOMPARE(gain->foreground(column).color() == QColor(Qt::white), marked);
        }
    }
}

void tst_presetReports::csvBytes()
{
    SETTINGS s;
    makeKnown(s);
    GLOBALS globals;
    const QByteArray csv = preset_csv_bytes(s, &globals, false);
    QVERIFY(csv.startsWith("Sequence, Name, Value\n"));
    QVERIFY(csv.endsWith('\n'));
    // Lines end in a bare line feed, never carriage return plus line feed.
    QVERIFY(!csv.contains('\r'));
    const QList<QByteArray> lines = csv.split('\n');
    // 39 pieces: the header, 37 settings, and the empty piece after the final line feed.
    QCOMPARE(lines.size(), 1 + 37 + 1); // the last piece after the final line feed is empty
    const QByteArray gainText = s.current_text(0x0100).c_str();
    // The value is right-aligned to eight characters and never cut. A five-character text gets
    // three blanks; a text of eight or more gets none and stays whole.
    QCOMPARE(lines[1], QByteArray("1  ,   Input Gain               ,    ") +
                           QByteArray(qMax(0, 8 - int(gainText.size())), ' ') + gainText);
    // rightJustified without truncation applies the same pad-to-eight rule as the line above,
    // written another way.
    QCOMPARE(lines[2], QByteArray("2  ,   Phase Rotator            ,    ") +
                           QByteArray(s.current_text(0x0101).c_str()).rightJustified(8, ' '));
    // No global and no password number outside guru mode.
    QVERIFY(!csv.contains("RemotePw"));
}

void tst_presetReports::guruCsvHidesThePasswordAndLeavesTheFlagsEmpty()
{
    SETTINGS s;
    makeKnown(s);
    GLOBALS globals;
    globals.set_int(0x8000, 0x0BADF00Du, 0);
    const QByteArray csv = preset_csv_bytes(s, &globals, true);
    const QList<QByteArray> lines = csv.split('\n');
    QCOMPARE(lines[0], QByteArray("Scope, Sequence, ID,Type, Min, Max, Default, Value, ValueText, "
                                  "Follow In, Follow Out, Secret, Name"));
    // The globals come first. The password row shows "hidden" in both value columns and leaves the
    // three flag columns empty.
    QCOMPARE(lines[1], QByteArray("global, 1  , 0x8000,int,          0,         -1,          0, "
                                  "    hidden, hidden    , ,,, RemotePw"));
    // Neither the decimal nor the hex form of the password may appear anywhere in the bytes.
    QVERIFY(!csv.contains(QByteArray::number(0x0BADF00D)));
    QVERIFY(!csv.toUpper().contains("0BADF00D"));
    // The lines are the header, 17 globals, 37 settings and the empty piece after the last line
    // feed.
    QCOMPARE(lines.size(), 1 + 17 + 37 + 1);
    QVERIFY(lines[18].startsWith("preset, 1  , 0x0100,float,     -10.00,      70.00,      20.00,      12.00, "));
    // The three flag columns of a setting hold true or false words, unlike the empty ones of the
    // globals.
    QVERIFY(lines[18].endsWith(", true,false,false, Input Gain"));
}

void tst_presetReports::csvExportWritesTheFile()
{
    QTemporaryDir dir;
    g_csvPath = dir.filePath(QStringLiteral("out.csv"));
    // The hook answers the export's file question in place of a file dialog until it is set back
    // to nullptr below.
    set_csv_file_hook(&csvHook);
    SETTINGS s;
    makeKnown(s);
    GLOBALS globals;
    // The export suggests dir.path() plus the name with ".csv", which csvHook checks before it
    // gives the chosen path. A result of 0 means the file was written.
    QCOMPARE(preset_csv_export(nullptr, s, &globals, false, QStringLiteral("Vocal 1"), dir.path()), 0);
    QFile file(g_csvPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file holds exactly the bytes of preset_csv_bytes, with nothing added around them.
    QCOMPARE(file.readAll(), preset_csv_bytes(s, &globals, false));
    file.close();

    // No file chosen: nothing written.
    g_csvPath.clear();
    // An empty answer from the hook makes the export return 1.
    QCOMPARE(preset_csv_export(nullptr, s, &globals, false, QStringLiteral("Vocal 1"), dir.path()), 1);
    set_csv_file_hook(nullptr);
}

void tst_presetReports::tabExpansion_data()
{
    // Stops 4 and 6; a third tab (n = 2) goes to column 16.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    // "ab" ends at column 2, so the tab pads to stop 4; "c" ends at 5, so the next tab adds one
    // blank to reach 6.
    QTest::newRow("to the stops") << QByteArray("ab\tc\td") << QByteArray("ab  c d");
    // "abcdef" already reaches column 6, beyond the first stop at 4, so the tab adds nothing.
    QTest::newRow("past a stop adds nothing") << QByteArray("abcdef\tg") << QByteArray("abcdefg");
    // After the two stops are used, a third tab (n = 2) goes to column 2 × 8 = 16: "c" ends at
    // column 7, so nine blanks follow.
    QTest::newRow("beyond the stops: n * 8")
        << QByteArray("a\tb\tc\td") << QByteArray("a   b c         d");
}

void tst_presetReports::tabExpansion()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QCOMPARE(expand_tabs(input, {4, 6}), output);
}

void tst_presetReports::printoutToPdf()
{
    if (!m_havePdfToText) {
        QSKIP("pdftotext is not installed (scripts/setup installs poppler-utils)");
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("preset.pdf"));
    printInto(pdf);
    SETTINGS s;
    makeKnown(s);
    GLOBALS globals;
    globals.set_int(0x8000, 0x0BADF00Du, 0);
    // Guru mode with the file name in the header; a result of 0 means the PDF was written.
    QCOMPARE(preset_print(nullptr, s, &globals, true, QStringLiteral("Vocal 1.q9")), 0);
    const QString content = pdfText(pdf);
    QVERIFY2(!content.isEmpty(), "pdftotext read nothing");
    QVERIFY2(content.contains(QStringLiteral("Brantholme Q9")), qPrintable(content.left(400)));
    QVERIFY(content.contains(QStringLiteral("Vocal 1.q9")));
    QVERIFY(content.contains(QStringLiteral("Page 1")));
    QVERIFY(content.contains(QStringLiteral("Input Gain")));
    // The text is trimmed so any padding in the setting's text does not decide the match against
    // the PDF's words.
    QVERIFY(content.contains(text(s, 0x0100).trimmed()));
    QVERIFY(content.contains(QStringLiteral("Output Gain")));
    QVERIFY(content.contains(text(s, 0x0180).trimmed()));
    QVERIFY(content.contains(QStringLiteral("RemotePw")));
    QVERIFY(content.contains(QStringLiteral("hidden")));
    QVERIFY(!content.contains(QStringLiteral("0BADF00D"), Qt::CaseInsensitive));
    QVERIFY(!content.contains(QString::number(0x0BADF00D)));

    // A cancelled print dialog prints nothing.
    tcPrintJob::setDialogHook([](QPrinter &, QWidget *) { return false; });
    QCOMPARE(preset_print(nullptr, s, &globals, false, QStringLiteral("x")), -1);
    // The hook is reset so later tests get the normal print dialog again.
    tcPrintJob::setDialogHook(nullptr);
}

// Printing into a PDF file on a disk that fills up: the user is told, the old file of that
// name stays as it was and no piece of the new one is left beside it.
void tst_presetReports::aPdfOnAFullDiskIsToldAndLeavesTheOldFile()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("Vocal 1.pdf"));
    // An older file of the same name must survive the failed printout unchanged.
    QVERIFY(tcWriteWholeFile(pdf, "the printout of yesterday"));
    printInto(pdf);
    QStringList boxes;
    // preset_print blocks while its box is up, so a 10 ms timer finds the visible box, records its
    // title and text, and clicks Ok.
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (box && box->isVisible()) {
                boxes.append(box->windowTitle() + QLatin1Char('|') + box->text());
                box->button(QMessageBox::Ok)->click();
            }
        }
    });
    answer.start(10);
    SETTINGS s;
    makeKnown(s);
    {
        // The size limit lasts only for this block; the second print below runs without it.
        tcFileSizeLimit limit(600);
        QVERIFY(limit.isActive());
        // Globals may be null, and the failed write returns -1.
        QCOMPARE(preset_print(nullptr, s, nullptr, false, QStringLiteral("Vocal 1.q9")), -1);
    }
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().startsWith(QStringLiteral("Print|The printout could not be written:\n")),
             qPrintable(boxes.first()));
    QCOMPARE(tcReadWholeFile(pdf), QByteArray("the printout of yesterday"));
    // Only the old PDF is in the folder, counting hidden files too, so no partial or temporary
    // file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Vocal 1.pdf")});

    // With room the same printout is written whole.
    QCOMPARE(preset_print(nullptr, s, nullptr, false, QStringLiteral("Vocal 1.q9")), 0);
    // The successful print raises no further box.
    QCOMPARE(boxes.size(), 1);
    // The file starts with the PDF header and ends with the end-of-file marker, so it was written
    // whole.
    QVERIFY(tcReadWholeFile(pdf).startsWith("%PDF"));
    QVERIFY(tcReadWholeFile(pdf).trimmed().endsWith("%%EOF"));
    if (m_havePdfToText) {
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Input Gain")));
    }
    tcPrintJob::setDialogHook(nullptr);
}

void tst_presetReports::aLongPrintoutContinuesOnPageTwo()
{
    if (!m_havePdfToText) {
        QSKIP("pdftotext is not installed (scripts/setup installs poppler-utils)");
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    printInto(pdf);
    {
        tcPrintJob job;
        QCOMPARE(job.begin(QStringLiteral("Brantholme Q9"), QStringLiteral("Long"), nullptr), 0);
        // Lines are added until the job reports page 2, with at most 400 tries.
        for (int i = 0; i < 400 && job.page() < 2; ++i) {
            job.line(QByteArray("line ") + QByteArray::number(i));
        }
        job.line("after the break");
        // The line after the break lands on page 2.
        QCOMPARE(job.page(), 2);
    } // the job ends the printout as it goes
    tcPrintJob::setDialogHook(nullptr);
    const QString content = pdfText(pdf);
    QVERIFY(content.contains(QStringLiteral("Page 1")));
    QVERIFY(content.contains(QStringLiteral("Page 2")));
    // The title is printed once at the top of each page, so two pages show it twice.
    QCOMPARE(content.count(QStringLiteral("Brantholme Q9")), 2);
    // The "Page 2" header comes before the first line of that page.
    QVERIFY(content.indexOf(QStringLiteral("Page 2")) < content.indexOf(QStringLiteral("after the break")));
}

void tst_presetReports::differencePrintout()
{
    if (!m_havePdfToText) {
        QSKIP("pdftotext is not installed (scripts/setup installs poppler-utils)");
    }
    SETTINGS a;
    SETTINGS b;
    // Only the 0x0101 setting differs between the two sides.
    b.set_bool(0x0101, 1, 0);
    tcPresetsDiffDlg dialog({&a, summaryOf("", a), QStringLiteral("Current")},
                            {&b, summaryOf("Vocal 1", b), QStringLiteral("On Q9")}, false);
    // Row 4 is Phase Rotator after the three summary rows. A differing row prints as "** ", the
    // label and a tab: 3 + 13 + 1 = 17 bytes.
    QCOMPARE(diff_print_line(dialog.rows()[4]).left(17), QByteArray("** Phase Rotator\t"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("diff.pdf"));
    printInto(pdf);
    // The print button prints through the hook installed by printInto, writing the PDF.
    QTest::mouseClick(dialog.printButton(), Qt::LeftButton);
    tcPrintJob::setDialogHook(nullptr);
    const QString content = pdfText(pdf);
    QVERIFY(content.contains(QStringLiteral("Differences")));
    QVERIFY(content.contains(QStringLiteral("** Phase Rotator")));
    QVERIFY(content.contains(QStringLiteral("Vocal 1")));
}

QTEST_MAIN(tst_presetReports)
#include "tst_presetReports.moc"
