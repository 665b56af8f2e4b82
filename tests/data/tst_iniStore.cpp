/*
 * Tests tcIniStore, a store of text values by section and key that is loaded from a file when
 * built and written back in either XmlMode or ProfileMode. Most tests set values, let the store
 * write, then build a second store on the same path to check what reached the disk. Others plant
 * raw bytes with writeAll and inspect output with readAll, going around the store. All tests share
 * the single m_dir, so a file name reused by a later test may still hold an earlier test's file.
 */
#include "tcIniStore.h"

#include <QElapsedTimer>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty file
// compare the same.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QFile's WriteOnly open truncates the file. A failed QVERIFY here returns only from this helper,
// and the calling test goes on.
void writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

class tst_IniStore : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test. The directory belongs to the test object, not to each test, so files
    // persist between tests and data rows.
    void init() { QVERIFY(m_dir.isValid()); }

    void writesExactFileFormat();
    void escapingRoundTrip_data();
    void escapingRoundTrip();
    void sameSectionTwiceMerges();
    void getInt_data();
    void getInt();
    void getBoolDefaults();
    void getTextIntoBuffer();
    void flushWithoutChangesWritesNothing();
    void badFilesKeepWhatWasRead_data();
    void badFilesKeepWhatWasRead();
    void failedFlushStaysDirty();
    void writesAtomicallyWithPermissions();
    void profileMode();
    void profileOverlongLineHoldsNoKey();
    void keysWithColonsSurviveAFlush();
    void textsRoundTrip_data();
    void textsRoundTrip();
    void eightBitFilesAreReadWhole();
    void unusableNamesAreRefused_data();
    void unusableNamesAreRefused();
    void largeAndSpecialFiles();

private:
    // Builds a path inside the shared temporary directory. The name is taken as Latin-1.
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

// Checks the exact bytes written. Sections and keys come out sorted (DEVICE, OPTIONS, SKIN;
// DEBUG_SKIN_TEXT before ONLINE) whatever order they were set in. A false bool is written as "0",
// and each key sits on its own line, indented four spaces.
void tst_IniStore::writesExactFileFormat()
{
    const QString file = path("q9.ini");
    {
        tcIniStore store(file, tcIniStore::XmlMode);
        store.setInt("OPTIONS", "ONLINE", 1);
        store.setText("DEVICE", "name", "Studio");
        store.setBool("OPTIONS", "DEBUG_SKIN_TEXT", false);
        store.setText("SKIN", "name", "default");
        QCOMPARE(store.flush(), 0);
    }
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                "<INI>\n"
                                "<DEVICE\n"
                                "    name=\"Studio\"\n"
                                "/>\n"
                                "<OPTIONS\n"
                                "    DEBUG_SKIN_TEXT=\"0\"\n"
                                "    ONLINE=\"1\"\n"
                                "/>\n"
                                "<SKIN\n"
                                "    name=\"default\"\n"
                                "/>\n"
                                "</INI>\n";
    QCOMPARE(readAll(file), expected);

    // "empty.ini" does not exist yet: the first flush creates it, and a fresh store reads the
    // value back.
    tcIniStore empty(path("empty.ini"), tcIniStore::XmlMode);
    empty.setText("A", "k", "v");
    QCOMPARE(empty.flush(), 0);
    tcIniStore reread(path("empty.ini"), tcIniStore::XmlMode);
    QCOMPARE(reread.getText("A", "k", "x"), std::string("v"));
}

void tst_IniStore::escapingRoundTrip_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("ampersand") << QByteArray("a&b") << QByteArray("a&amp;b");
    QTest::newRow("angles") << QByteArray("<x>") << QByteArray("&lt;x&gt;");
    QTest::newRow("quote") << QByteArray("say \"hi\"") << QByteArray("say &quot;hi&quot;");
    // Text that already looks like an entity must still have its "&" escaped; otherwise it would
    // read back as "<" instead of the literal "&lt;".
    QTest::newRow("entity text") << QByteArray("&lt;") << QByteArray("&amp;lt;");
}

void tst_IniStore::escapingRoundTrip()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, written);
    const QString file = path("esc.ini");
    {
        // No flush is called; the file has been written by the time this store leaves its scope.
        tcIniStore store(file, tcIniStore::XmlMode);
        store.setText("S", "k", value.constData());
    }
    // The four leading spaces and the trailing newline follow the layout checked in
    // writesExactFileFormat.
    QVERIFY(readAll(file).contains("    k=\"" + written + "\"\n"));
    tcIniStore store(file, tcIniStore::XmlMode);
    QCOMPARE(QByteArray::fromStdString(store.getText("S", "k", "")), value);
}

// Two elements with the same section name merge into one section. For a key in both, the later
// value wins (b: 2, then 3 gives 3), and keys from both elements are kept.
void tst_IniStore::sameSectionTwiceMerges()
{
    const QString file = path("twice.ini");
    writeAll(
        file,
        "<?xml version=\"1.0\"?>\n<INI>\n<S a=\"1\" b=\"2\"/>\n<S b=\"3\" c=\"4\"/>\n</INI>\n");
    tcIniStore store(file, tcIniStore::XmlMode);
    QCOMPARE(store.getInt("S", "a", 0), 1);
    QCOMPARE(store.getInt("S", "b", 0), 3);
    QCOMPARE(store.getInt("S", "c", 0), 4);
}

// getInt takes only the leading signed digits: "12abc" gives 12. A key that is present without
// digits gives 0, not the default; the default 99 is returned only for a missing key.
void tst_IniStore::getInt_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("digits") << QByteArray("42") << 42;
    QTest::newRow("digits then letters") << QByteArray("12abc") << 12;
    QTest::newRow("letters only") << QByteArray("abc") << 0;
    QTest::newRow("negative") << QByteArray("-7") << -7;
    QTest::newRow("plus sign") << QByteArray("+9") << 9;
    QTest::newRow("empty") << QByteArray("") << 0;
}

void tst_IniStore::getInt()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, expected);
    tcIniStore store(path("int.ini"), tcIniStore::XmlMode);
    store.setText("S", "k", stored.constData());
    QCOMPARE(store.getInt("S", "k", 99), expected);
    QCOMPARE(store.getInt("S", "missing", 99), 99);
}

// The default applies only while the key is absent; the text "0" reads as false.
void tst_IniStore::getBoolDefaults()
{
    tcIniStore store(path("bool.ini"), tcIniStore::XmlMode);
    QCOMPARE(store.getBool("OPTIONS", "dialog_hide_pswd", true), true);
    store.setText("OPTIONS", "dialog_hide_pswd", "0");
    QCOMPARE(store.getBool("OPTIONS", "dialog_hide_pswd", true), false);
}

// The buffer form copies at most size minus one characters plus a terminator and returns the
// number copied. A 60-character value into 41 bytes gives 40; a missing key copies the 8-character
// default and returns 8.
void tst_IniStore::getTextIntoBuffer()
{
    tcIniStore store(path("buf.ini"), tcIniStore::XmlMode);
    store.setText("DEVICE", "name", std::string(60, 'n').c_str());
    char buffer[41];
    QCOMPARE(store.getText("DEVICE", "name", "????????", buffer, sizeof buffer), 40);
    QCOMPARE(int(strlen(buffer)), 40);
    QCOMPARE(store.getText("DEVICE", "missing", "????????", buffer, sizeof buffer), 8);
    QCOMPARE(QByteArray(buffer), QByteArray("????????"));
}

// Reading a missing key adds nothing and leaves the store clean, so flush returns 0 without
// creating the file.
void tst_IniStore::flushWithoutChangesWritesNothing()
{
    const QString file = path("ro.ini");
    tcIniStore store(file, tcIniStore::XmlMode);
    store.getText("A", "b", "c");
    QVERIFY(!store.isDirty());
    QCOMPARE(store.flush(), 0);
    QVERIFY(!QFile::exists(file));

    // A value set to what it already is changes nothing either; a new key or value does.
    store.setInt("A", "n", 5);
    QVERIFY(store.isDirty());
    QCOMPARE(store.flush(), 0);
    // The file is removed behind the store's back. Setting the same value again leaves the store
    // clean, so the flush that follows does not recreate the file: dirtiness is judged against
    // memory, not disk.
    QVERIFY(QFile::remove(file));
    store.setInt("A", "n", 5);
    QVERIFY(!store.isDirty());
    QCOMPARE(store.flush(), 0);
    QVERIFY(!QFile::exists(file));
    // An empty value under a new key still counts as a change.
    store.setText("A", "m", "");
    QVERIFY(store.isDirty());
    store.flush();
    store.setInt("A", "n", 6);
    QVERIFY(store.isDirty());
}

// expectedA is the value of S.a that survives loading, or -1, the default, when none does. For
// "truncated" and "garbage after", the S section before the damage is kept.
void tst_IniStore::badFilesKeepWhatWasRead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("expectedA");
    const QByteArray good = "<?xml version=\"1.0\"?>\n<INI>\n<S a=\"5\"/>\n";
    QTest::newRow("truncated") << good + "<T b=\"" << 5;
    QTest::newRow("garbage after") << good + "<<<>>>\x01\x02" << 5;
    // The explicit length 11 is needed because the data starts with a NUL byte; without it the
    // array would stop at that byte and be empty.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe\x01garbage", 11) << -1;
    QTest::newRow("empty") << QByteArray() << -1;
    QTest::newRow("not closed") << good << 5;
    // 50 elements opened and never closed, with no S section. This row only checks that loading
    // finishes and leaves the default.
    QByteArray deep = "<INI>";
    for (int i = 0; i < 50; ++i) {
        deep += "<L" + QByteArray::number(i) + " a=\"" + QByteArray::number(i) + "\">";
    }
    QTest::newRow("deep nesting") << deep << -1;
    // 100000 S elements merge into one section, so the last value, 99999, wins.
    QByteArray large = "<INI>\n";
    for (int i = 0; i < 100000; ++i) {
        large += "<S a=\"" + QByteArray::number(i) + "\"/>\n";
    }
    QTest::newRow("large") << large + "</INI>" << 99999;
}

void tst_IniStore::badFilesKeepWhatWasRead()
{
    QFETCH(QByteArray, content);
    QFETCH(int, expectedA);
    const QString file = path("bad.ini");
    writeAll(file, content);
    tcIniStore store(file, tcIniStore::XmlMode);
    QCOMPARE(store.getInt("S", "a", -1), expectedA);
    // Loading a bad file never marks the store dirty, so a later flush with no changes does not
    // overwrite it.
    QVERIFY(!store.isDirty());
}

// Flush returns -1 while the folder is missing and keeps the change pending. Once the folder
// exists, the same store succeeds and becomes clean.
void tst_IniStore::failedFlushStaysDirty()
{
    const QString file = path("missing-folder/q9.ini");
    tcIniStore store(file, tcIniStore::XmlMode);
    store.setInt("OPTIONS", "ONLINE", 1);
    QCOMPARE(store.flush(), -1);
    QVERIFY(store.isDirty());
    QVERIFY(QDir(m_dir.path()).mkdir("missing-folder"));
    QCOMPARE(store.flush(), 0);
    QVERIFY(!store.isDirty());
    QVERIFY(readAll(file).contains("ONLINE=\"1\""));
}

void tst_IniStore::writesAtomicallyWithPermissions()
{
    // A separate directory lets entryList see only this file, with no leftovers from other tests.
    QTemporaryDir own;
    const QString file = own.filePath("Studio.cfg");
    // The file already holds non-XML bytes, so flush must replace an existing file.
    writeAll(file, "old");
    tcIniStore store(file, tcIniStore::XmlMode);
    store.setFilePermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    store.setText("Access", "rcrc", "12345");
    QCOMPARE(store.flush(), 0);
    // Owner read and write only: no group or other bits.
    QCOMPARE(int(QFileInfo(file).permissions() & 0x0fff),
             int(QFileDevice::ReadUser | QFileDevice::WriteUser));
    // Only the file itself is left behind: no temporary files.
    QCOMPARE(QDir(own.path()).entryList(QDir::Files), QStringList{"Studio.cfg"});
}

// In ProfileMode, section and key names match regardless of case, spaces around keys and values
// are trimmed, CRLF line ends are accepted, and comment and garbage lines are skipped.
void tst_IniStore::profileMode()
{
    const QString file = path("ap_scale.ini");
    writeAll(file, "; comment\r\n[Other]\r\nX=9\r\n[scale]\r\n X = 1.5 \r\ngarbage line\r\n");
    tcIniStore store(file, tcIniStore::ProfileMode);
    QCOMPARE(store.getText("scale", "X", "1.0"), std::string("1.5"));
    QCOMPARE(store.getText("SCALE", "x", "1.0"), std::string("1.5"));
    QCOMPARE(store.getText("scale", "Y", "1.0"), std::string("1.0"));
    QCOMPARE(store.getInt("Other", "X", 0), 9);
    QCOMPARE(store.getInt("Other", "missing", 7), 7);

    store.setText("scale", "Y", "2.0");
    store.setText("scale", "X", "1.25");
    store.setInt("new", "n", 3);
    QVERIFY(store.isDirty());
    // No flush has been called, yet a second store already sees the new values, while the first
    // still reports dirty.
    tcIniStore again(file, tcIniStore::ProfileMode);
    QCOMPARE(again.getText("scale", "X", ""), std::string("1.25"));
    QCOMPARE(again.getText("scale", "Y", ""), std::string("2.0"));
    QCOMPARE(again.getInt("new", "n", 0), 3);
    QCOMPARE(again.getInt("Other", "X", 0), 9);

    // Five megabytes of non-text bytes give no sections, so the default comes back.
    writeAll(file, QByteArray(5 * 1024 * 1024, '\xfe'));
    tcIniStore binary(file, tcIniStore::ProfileMode);
    QCOMPARE(binary.getText("scale", "X", "1.0"), std::string("1.0"));
}

void tst_IniStore::profileOverlongLineHoldsNoKey()
{
    // A "Y=" far inside a long value is part of that value, for the reader as for the writer.
    const QString file = path("ap_scale.ini");
    // "NOTE=" is 5 bytes and the filler is 4090, so "Y=" begins at byte 4095 of the line. The
    // reader must not start a new key there.
    const QByteArray note = "NOTE=" + QByteArray(4090, 'n'); // "Y=" starts at byte 4095
    writeAll(file, "[scale]\n" + note + "Y=7\nX=2\n");
    tcIniStore store(file, tcIniStore::ProfileMode);
    QCOMPARE(store.getText("scale", "Y", "1.0"), std::string("1.0"));
    QCOMPARE(store.getText("scale", "X", "1.0"), std::string("2"));
    store.setText("scale", "Y", "3.5");
    QCOMPARE(store.getText("scale", "Y", "1.0"), std::string("3.5"));
    // Setting Y adds its own entry and leaves the long NOTE line intact, including its "Y=7" tail.
    QVERIFY(readAll(file).contains(note + "Y=7\n"));
}

void tst_IniStore::keysWithColonsSurviveAFlush()
{
    // Attribute and element names may hold colons, even start with one; each key that can be
    // written must come back as it was read, and the sections after them must not be lost.
    const QString file = path("q9.ini");
    // The ":TABS" element starts with a colon. A store keeps working around it, and the sections
    // after it (A, x:y, OPTIONS) must still load.
    writeAll(file, "<INI><:TABS chA=\"x\"/><A b:c=\"1\" b:d=\"2\"/><x:y k=\"3\"/>"
                   "<OPTIONS ONLINE=\"0\"/></INI>");
    {
        tcIniStore store(file, tcIniStore::XmlMode);
        store.setInt("OPTIONS", "ONLINE", 1);
        // Empty section and key names are refused (see unusableNamesAreRefused); this checks that
        // refused sets do not spoil the flush.
        store.setText("", "nameless", "x");
        store.setText("B", "", "x");
        QCOMPARE(store.flush(), 0);
    }
    const tcIniStore again(file, tcIniStore::XmlMode);
    QCOMPARE(again.getText("A", "b:c", ""), std::string("1"));
    QCOMPARE(again.getText("A", "b:d", ""), std::string("2"));
    // The element "x:y" with attribute "k" is read as section "x" with key "y:k".
    QCOMPARE(again.getText("x", "y:k", ""), std::string("3"));
    QCOMPARE(again.getInt("OPTIONS", "ONLINE", 0), 1);
}

void tst_IniStore::textsRoundTrip_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("readBack");
    // Adds a row where the text must read back unchanged.
    const auto same = [](const char *name, const QByteArray &text) {
        QTest::newRow(name) << text << text;
    };
    same("accents", "Mic 1 \xC3\xA9t\xC3\xA9 \xC3\x9C\xC3\x9F");
    same("CJK", "\xE6\x94\xBE\xE9\x80\x81\xE5\xAE\xA4");
    same("emoji", "on air \xF0\x9F\x8E\x99");
    same("quotes and markup", "\"a\" <b> & 'c'");
    same("tab", "a\tb");
    same("line feed", "line 1\nline 2");
    same("carriage return", "a\r\nb");
    same("spaces at the ends", "  padded  ");
    same("character reference text", "&#10;&amp;");
    // DEL (0x7F) is allowed in XML 1.0, so it survives unchanged.
    same("delete character", "a\x7F");
    // XML 1.0 cannot carry these control characters at all, not even as references.
    QTest::newRow("control characters") << QByteArray("a\x01"
                                                      "b\x1F")
                                        << QByteArray("a\xEF\xBF\xBD"
                                                      "b\xEF\xBF\xBD");
    // Bytes that are not UTF-8 are Latin-1 characters.
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xE9") << QByteArray("caf\xC3\xA9");
    // The three bytes are not complete UTF-8, so each is taken as Latin-1: 0xE6 becomes C3 A6 and
    // 0x94 becomes C2 94.
    QTest::newRow("cut UTF-8 sequence")
        << QByteArray("a\xE6\x94") << QByteArray("a\xC3\xA6\xC2\x94");
    // These bytes would encode a surrogate, which is not valid UTF-8, so each byte is taken as
    // Latin-1, as in the row above.
    QTest::newRow("surrogate in UTF-8")
        << QByteArray("\xED\xA0\x80") << QByteArray("\xC3\xAD\xC2\xA0\xC2\x80");
}

void tst_IniStore::textsRoundTrip()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, readBack);
    const QString file = path("texts.ini");
    // Removed first because every data row uses the same file in the shared directory.
    QFile::remove(file);
    {
        tcIniStore store(file, tcIniStore::XmlMode);
        // setText returns 0 even when the value will be altered on writing.
        QCOMPARE(store.setText("TABS", "chA", value.constData()), 0);
        store.setText("TABS", "chB", "after");
        store.setText("ZZZ", "last", "kept");
    }
    // What is written is well-formed UTF-8 that loses nothing after the value.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The whole file is decoded at once, and hasError reports any invalid sequence anywhere in it.
    const QString text = utf8.decode(readAll(file));
    QVERIFY(!utf8.hasError());
    QVERIFY(!text.isEmpty());
    tcIniStore store(file, tcIniStore::XmlMode);
    QCOMPARE(QByteArray::fromStdString(store.getText("TABS", "chA", "")), readBack);
    QCOMPARE(store.getText("TABS", "chB", ""), std::string("after"));
    QCOMPARE(store.getText("ZZZ", "last", ""), std::string("kept"));
}

void tst_IniStore::eightBitFilesAreReadWhole()
{
    // Device files of earlier versions hold labels as Latin-1 bytes under a UTF-8 declaration.
    const QString file = path("old.cfg");
    // The section "K" has a key holding byte 0xAA, and the section "L" is followed by byte 0xB5.
    // Values hold 0xE8 and 0xDF.
    writeAll(file, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<INI>\n"
                   "<K\n    b\xAA=\"2\"\n/>\n<L\xB5\n    a=\"1\"\n/>\n"
                   "<TABS\n    chA=\"Sc\xE8ne\"\n    chB=\"Stra\xDF"
                   "e\"\n/>\n"
                   "<ZZZ\n    last=\"kept\"\n/>\n</INI>\n");
    {
        tcIniStore store(file, tcIniStore::XmlMode);
        // The Latin-1 byte 0xE8 is held in memory as its UTF-8 form, C3 A8.
        QCOMPARE(store.getText("TABS", "chA", ""), std::string("Sc\xC3\xA8ne"));
        QCOMPARE(store.getText("TABS", "chB", ""), std::string("Stra\xC3\x9F"
                                                               "e"));
        QCOMPARE(store.getText("ZZZ", "last", ""), std::string("kept"));
        // The section name with byte 0xB5 is reachable after loading, under its UTF-8 spelling.
        QVERIFY(store.contains("L\xC2\xB5", "a"));
        // The new key makes the store dirty, so the file is rewritten when the store leaves scope.
        store.setText("TABS", "chC", "new");
    }
    // Written back as UTF-8 with everything in it, except the names that only a Latin-1 reading
    // takes (the micro sign, the ordinal indicator): written as they are, they would make the
    // rest of the file unreadable.
    tcIniStore again(file, tcIniStore::XmlMode);
    QVERIFY(!again.contains("L\xC2\xB5", "a"));
    QVERIFY(!again.contains("K", "b\xC2\xAA"));
    QCOMPARE(again.getText("TABS", "chA", ""), std::string("Sc\xC3\xA8ne"));
    QCOMPARE(again.getText("ZZZ", "last", ""), std::string("kept"));
    QCOMPARE(again.getText("TABS", "chC", ""), std::string("new"));
}

// Each row breaks one naming rule. "INI" is refused as a section because it is the name of the
// root element.
void tst_IniStore::unusableNamesAreRefused_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("empty key") << QByteArray("S") << QByteArray("");
    QTest::newRow("empty section") << QByteArray("") << QByteArray("k");
    QTest::newRow("digit first") << QByteArray("S") << QByteArray("1k");
    QTest::newRow("space") << QByteArray("My Section") << QByteArray("k");
    QTest::newRow("colon") << QByteArray("S") << QByteArray("a:b");
    QTest::newRow("markup") << QByteArray("S") << QByteArray("a\"b");
    QTest::newRow("angle") << QByteArray("S<") << QByteArray("k");
    QTest::newRow("equals") << QByteArray("S") << QByteArray("k=v");
    QTest::newRow("non-ASCII") << QByteArray("S") << QByteArray("\xC3\xA9");
    QTest::newRow("the root's name") << QByteArray("INI") << QByteArray("k");
}

void tst_IniStore::unusableNamesAreRefused()
{
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    const QString file = path("names.ini");
    QFile::remove(file);
    {
        tcIniStore store(file, tcIniStore::XmlMode);
        store.setText("Good", "key", "1");
        // The refused set returns -1 and stores nothing, while the "Good" key set before it is
        // still written.
        QCOMPARE(store.setText(section.constData(), key.constData(), "v"), -1);
        QVERIFY(!store.contains(section.constData(), key.constData()));
    }
    tcIniStore store(file, tcIniStore::XmlMode);
    QCOMPARE(store.getText("Good", "key", ""), std::string("1"));
    // Names of letters, digits, "_", "-" and "." are fine.
    QCOMPARE(store.setText("My_Section-2", "key.name_3", "x"), 0);
}

void tst_IniStore::largeAndSpecialFiles()
{
    // One value of 6 MB reads in one go, not block by block over again.
    const QString token = path("token.ini");
    writeAll(token, "<INI><S a=\"" + QByteArray(6 * 1024 * 1024, 'x') + "\" b=\"2\"/></INI>");
    QElapsedTimer clock;
    clock.start();
    {
        tcIniStore store(token, tcIniStore::XmlMode);
        QCOMPARE(store.getInt("S", "b", 0), 2);
    }
    // The 3-second bound catches reading that rescans the 6 MB value block after block.
    QVERIFY2(clock.elapsed() < 3000, QByteArray::number(clock.elapsed()).constData());

    // A file above the limit is not read.
    const QString huge = path("huge.ini");
    // The padding alone is MaxFileSize bytes, so the file exceeds the limit and even the S section
    // at its start is not read.
    writeAll(huge, "<INI><S b=\"3\"/>" + QByteArray(int(tcIniStore::MaxFileSize), ' ') + "</INI>");
    tcIniStore big(huge, tcIniStore::XmlMode);
    QCOMPARE(big.getInt("S", "b", -1), -1);

    // A pipe in place of the file neither blocks nor is read.
    const QString pipe = path("pipe.cfg");
    // Opening a FIFO for reading normally blocks until a writer appears, so a store that opened it
    // plainly would hang here.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    tcIniStore special(pipe, tcIniStore::XmlMode);
    QCOMPARE(special.getInt("S", "b", -1), -1);
    QFile::remove(pipe);
    QFile::remove(huge);
    QFile::remove(token);
}

// Builds a main that runs the test object without creating a QApplication.
QTEST_APPLESS_MAIN(tst_IniStore)
#include "tst_iniStore.moc"
