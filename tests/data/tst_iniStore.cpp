#include "tcIniStore.h"

#include <QtTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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

private:
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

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
    QTest::newRow("entity text") << QByteArray("&lt;") << QByteArray("&amp;lt;");
}

void tst_IniStore::escapingRoundTrip()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, written);
    const QString file = path("esc.ini");
    {
        tcIniStore store(file, tcIniStore::XmlMode);
        store.setText("S", "k", value.constData());
    }
    QVERIFY(readAll(file).contains("    k=\"" + written + "\"\n"));
    tcIniStore store(file, tcIniStore::XmlMode);
    QCOMPARE(QByteArray::fromStdString(store.getText("S", "k", "")), value);
}

void tst_IniStore::sameSectionTwiceMerges()
{
    const QString file = path("twice.ini");
    writeAll(file, "<?xml version=\"1.0\"?>\n<INI>\n<S a=\"1\" b=\"2\"/>\n<S b=\"3\" c=\"4\"/>\n</INI>\n");
    tcIniStore store(file, tcIniStore::XmlMode);
    QCOMPARE(store.getInt("S", "a", 0), 1);
    QCOMPARE(store.getInt("S", "b", 0), 3);
    QCOMPARE(store.getInt("S", "c", 0), 4);
}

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

void tst_IniStore::getBoolDefaults()
{
    tcIniStore store(path("bool.ini"), tcIniStore::XmlMode);
    QCOMPARE(store.getBool("OPTIONS", "dialog_hide_pswd", true), true);
    store.setText("OPTIONS", "dialog_hide_pswd", "0");
    QCOMPARE(store.getBool("OPTIONS", "dialog_hide_pswd", true), false);
}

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

void tst_IniStore::flushWithoutChangesWritesNothing()
{
    const QString file = path("ro.ini");
    tcIniStore store(file, tcIniStore::XmlMode);
    store.getText("A", "b", "c");
    QVERIFY(!store.isDirty());
    QCOMPARE(store.flush(), 0);
    QVERIFY(!QFile::exists(file));
}

void tst_IniStore::badFilesKeepWhatWasRead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("expectedA");
    const QByteArray good = "<?xml version=\"1.0\"?>\n<INI>\n<S a=\"5\"/>\n";
    QTest::newRow("truncated") << good + "<T b=\"" << 5;
    QTest::newRow("garbage after") << good + "<<<>>>\x01\x02" << 5;
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe\x01garbage", 11) << -1;
    QTest::newRow("empty") << QByteArray() << -1;
    QTest::newRow("not closed") << good << 5;
    QByteArray deep = "<INI>";
    for (int i = 0; i < 50; ++i) {
        deep += "<L" + QByteArray::number(i) + " a=\"" + QByteArray::number(i) + "\">";
    }
    QTest::newRow("deep nesting") << deep << -1;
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
    QVERIFY(!store.isDirty());
}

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
    QTemporaryDir own;
    const QString file = own.filePath("Studio.cfg");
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
    tcIniStore again(file, tcIniStore::ProfileMode);
    QCOMPARE(again.getText("scale", "X", ""), std::string("1.25"));
    QCOMPARE(again.getText("scale", "Y", ""), std::string("2.0"));
    QCOMPARE(again.getInt("new", "n", 0), 3);
    QCOMPARE(again.getInt("Other", "X", 0), 9);

    writeAll(file, QByteArray(5 * 1024 * 1024, '\xfe'));
    tcIniStore binary(file, tcIniStore::ProfileMode);
    QCOMPARE(binary.getText("scale", "X", "1.0"), std::string("1.0"));
}

void tst_IniStore::profileOverlongLineHoldsNoKey()
{
    // A "Y=" far inside a long value is part of that value, for the reader as for the writer.
    const QString file = path("ap_scale.ini");
    const QByteArray note = "NOTE=" + QByteArray(4090, 'n'); // "Y=" starts at byte 4095
    writeAll(file, "[scale]\n" + note + "Y=7\nX=2\n");
    tcIniStore store(file, tcIniStore::ProfileMode);
    QCOMPARE(store.getText("scale", "Y", "1.0"), std::string("1.0"));
    QCOMPARE(store.getText("scale", "X", "1.0"), std::string("2"));
    store.setText("scale", "Y", "3.5");
    QCOMPARE(store.getText("scale", "Y", "1.0"), std::string("3.5"));
    QVERIFY(readAll(file).contains(note + "Y=7\n"));
}

void tst_IniStore::keysWithColonsSurviveAFlush()
{
    // Attribute and element names may hold colons, even start with one; each key that can be
    // written must come back as it was read, and the sections after them must not be lost.
    const QString file = path("q9.ini");
    writeAll(file, "<INI><:TABS chA=\"x\"/><A b:c=\"1\" b:d=\"2\"/><x:y k=\"3\"/>"
                   "<OPTIONS ONLINE=\"0\"/></INI>");
    {
        tcIniStore store(file, tcIniStore::XmlMode);
        store.setInt("OPTIONS", "ONLINE", 1);
        store.setText("", "nameless", "x");
        store.setText("B", "", "x");
        QCOMPARE(store.flush(), 0);
    }
    const tcIniStore again(file, tcIniStore::XmlMode);
    QCOMPARE(again.getText("A", "b:c", ""), std::string("1"));
    QCOMPARE(again.getText("A", "b:d", ""), std::string("2"));
    QCOMPARE(again.getText("x", "y:k", ""), std::string("3"));
    QCOMPARE(again.getInt("OPTIONS", "ONLINE", 0), 1);
}

QTEST_APPLESS_MAIN(tst_IniStore)
#include "tst_iniStore.moc"
