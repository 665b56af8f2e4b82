/*
 * Tests the table-driven reader of tcXmlData through Recorder, whose state table maps elements and
 * attributes to static callbacks that append strings to events. Log output goes through
 * tcSetLogSink to captureSink and is collected in g_log, which init clears, so each test can look
 * for the messages the reader emitted. The cases cover the order of setters, skipping unknown
 * elements, the nesting limit, external entities used as includes and the folders they may come
 * from, and malformed, missing, oversized and special files. Read time for one very large
 * attribute is checked too.
 */
#include "tcLogMessage.h"
#include "tcXmlData.h"

#include <QElapsedTimer>
#include <QtTest>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// A global because the sink is a plain function with no context argument.
std::vector<std::string> g_log;

void captureSink(int, int, const char *format, va_list args)
{
    // The first two arguments are ignored, so only the formatted text of each line is kept.
    g_log.push_back(tcFormatLogLine(format, args));
}

bool logged(const char *prefix)
{
    for (const std::string &line : g_log) {
        // rfind with start 0 matches only at the start of the line, so this is a prefix test.
        if (line.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

// A tiny vocabulary: <doc> holds <item> elements (any depth through <group>); each item records
// its attributes in the order the setters run; <skip> is unknown and ignored with its contents.
class Recorder : public tcXmlData
{
public:
    using tcXmlData::tcXmlData;
    std::vector<std::string> events;
    int clears = 0;
    int loads = 0;

    const StateEntry *stateTable() const override
    {
        // Both attributes share one setter and pass 1 or 2 as selector. The order of this array
        // decides the order of the setter calls, and a null entry ends it.
        static const AttributeEntry itemAttributes[] = {
            {"a", 1, &Recorder::setAttribute},
            {"b", 2, &Recorder::setAttribute},
            {nullptr, 0, nullptr},
        };
        static const ElementEntry rootElements[] = {{"doc", nullptr, &Recorder::startDoc},
                                                    {nullptr, nullptr, nullptr}};
        static const ElementEntry docElements[] = {
            {"item", itemAttributes, &Recorder::startItem},
            {"group", nullptr, &Recorder::startDoc},
            {"rejected", itemAttributes, &tcXmlData::reject},
            {nullptr, nullptr, nullptr}};
        // State 0 accepts only doc. Doc and group switch to 10, whose elements are item, group and
        // rejected. Item switches to 11, whose end callback records "end". -1 ends the table.
        static const StateEntry table[] = {{0, rootElements, nullptr},
                                           {10, docElements, nullptr},
                                           {11, nullptr, &Recorder::endItem},
                                           {-1, nullptr, nullptr}};
        return table;
    }
    // Counted so tests can require clear twice on a failed read and loaded once on a successful
    // one.
    void clear() override { ++clears; }
    void loaded() override { ++loads; }

private:
    // Only Recorder's own table reaches these callbacks, so the reader is always a Recorder.
    static Recorder *self(tcXmlData *reader) { return static_cast<Recorder *>(reader); }
    static void startDoc(tcXmlData *reader, const char *, const char **)
    {
        // Setting the state of the current level makes that element's children look up
        // docElements. Group reuses this, so groups nest to any depth.
        reader->level().state = 10;
    }
    static void startItem(tcXmlData *reader, const char *, const char **attributes)
    {
        reader->level().state = 11;
        // Records depth and the first raw attribute name. For <doc><item b=… a=…> this gives
        // "item@2 first=b", since doc is depth 1 and item depth 2.
        self(reader)->events.push_back(std::string("item@") + std::to_string(reader->depth()) +
                                       (attributes[0] ? std::string(" first=") + attributes[0] : ""));
    }
    static void setAttribute(tcXmlData *reader, const char *value, int selector)
    {
        self(reader)->events.push_back(std::to_string(selector) + "=" + value);
    }
    static void endItem(tcXmlData *reader) { self(reader)->events.push_back("end"); }
};

} // namespace

class tst_XmlData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { tcSetLogSink(&captureSink); }
    void init()
    {
        g_log.clear();
        QVERIFY(m_dir.isValid());
    }

    void settersRunInTableOrder();
    void unknownElementsAreIgnoredWithTheirContents();
    void deeperThanNineLevels();
    void includedFilesContinueTheDocument();
    void selfIncludeEnds();
    void malformedFileFails();
    void missingAndEmptyPaths();
    void nestingRuleHoldsInLargeFiles_data();
    void nestingRuleHoldsInLargeFiles();
    void largeTokensReadInLinearTime();
    void sizeLimits();
    void includesStayInTheDocumentFolder_data();
    void includesStayInTheDocumentFolder();
    void specialFilesAreNotOpened();

private:
    QString write(const char *name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }
    QTemporaryDir m_dir;
};

void tst_XmlData::settersRunInTableOrder()
{
    // The file gives b before a, but the expected events run the setters in table order, a then b.
    // "first=b" shows the raw order reached startItem unchanged.
    Recorder r(write("order.xml", "<doc><item b=\"2nd\" a=\"1st\"/></doc>"));
    QCOMPARE(r.read(), 0);
    const std::vector<std::string> expected{"item@2 first=b", "1=1st", "2=2nd", "end"};
    QCOMPARE(r.events, expected);
    QCOMPARE(r.loads, 1);
    QVERIFY(logged("Leaving file: "));
    // The final log line of a successful read carries SUCCESS.
    QVERIFY(g_log.back().find("SUCCESS") != std::string::npos);
}

void tst_XmlData::unknownElementsAreIgnoredWithTheirContents()
{
    // The item inside unknown <skip> and the element mapped to tcXmlData::reject both leave no
    // events, while the later item is still read.
    Recorder r(write("skip.xml", "<doc><skip><item a=\"hidden\"/></skip><rejected a=\"no\"/>"
                                 "<item a=\"seen\"/></doc>"));
    QCOMPARE(r.read(), 0);
    const std::vector<std::string> expected{"item@2 first=a", "1=seen", "end"};
    QCOMPARE(r.events, expected);
}

void tst_XmlData::deeperThanNineLevels()
{
    // Eight groups put the item at depth 10: ignored. A closed document still reads.
    QByteArray deep = "<doc>";
    for (int i = 0; i < 8; ++i) {
        deep += "<group>";
    }
    deep += "<item a=\"too deep\"/>";
    for (int i = 0; i < 8; ++i) {
        deep += "</group>";
    }
    deep += "<item a=\"shallow\"/></doc>";
    Recorder r(write("deep.xml", deep));
    QCOMPARE(r.read(), 0);
    const std::vector<std::string> expected{"item@2 first=a", "1=shallow", "end"};
    QCOMPARE(r.events, expected);

    // Still open deeper than nine at the end of a block: the read fails with the nesting message.
    QByteArray open = "<doc>";
    for (int i = 0; i < 20; ++i) {
        open += "<group>";
    }
    // Twenty groups stay open past the 2000 spaces and the document never closes, so the nesting
    // check fails the read.
    open += QByteArray(2000, ' ') + "</group>";
    Recorder r2(write("open.xml", open));
    QCOMPARE(r2.read(), -1);
    QVERIFY(logged("XML nesting exceeded max depth at line 1 of the xml file: "));
    // Two clear calls are expected on this failed read.
    QCOMPARE(r2.clears, 2);
}

void tst_XmlData::includedFilesContinueTheDocument()
{
    write("part.xml", "<item a=\"included\"/>");
    Recorder r(write("main.xml", "<?xml version=\"1.0\"?>\n"
                                 "<!DOCTYPE doc [ <!ENTITY part SYSTEM \"part.xml\"> ]>\n"
                                 "<doc><item a=\"before\"/>&part;<item a=\"after\"/></doc>"));
    QCOMPARE(r.read(), 0);
    // Items from the included file appear in document order at depth 2, as if written inline.
    const std::vector<std::string> expected{"item@2 first=a", "1=before", "end",
                                            "item@2 first=a", "1=included", "end",
                                            "item@2 first=a", "1=after", "end"};
    QCOMPARE(r.events, expected);

    // A missing included file is logged; the including document still reads.
    Recorder missing(write("missing.xml", "<!DOCTYPE doc [ <!ENTITY p SYSTEM \"nope.xml\"> ]>"
                                          "<doc>&p;<item a=\"x\"/></doc>"));
    QCOMPARE(missing.read(), 0);
    QVERIFY(logged("Failed to open file: "));
}

void tst_XmlData::selfIncludeEnds()
{
    // loop.xml refers to its own entity. The test only requires the read to end, with fewer than
    // 40 events.
    write("loop.xml", "<item a=\"again\"/>&loop;");
    Recorder r(write("selfmain.xml", "<!DOCTYPE doc [ <!ENTITY loop SYSTEM \"loop.xml\"> ]>"
                                     "<doc>&loop;</doc>"));
    r.read(); // whatever the result, it must end
    QVERIFY(r.events.size() < 40);
}

void tst_XmlData::malformedFileFails()
{
    Recorder r(write("bad.xml", "<doc><item a=\"x\"></doc>"));
    QCOMPARE(r.read(), -1);
    QVERIFY(logged("Parse error at line 1:mismatched tag of the xml file: "));
    // The failed read calls clear twice and never calls loaded.
    QCOMPARE(r.clears, 2);
    QCOMPARE(r.loads, 0);

    // Four raw bytes including a NUL and 0xff, which are not well-formed XML.
    Recorder binary(write("binary.xml", QByteArray("\x00\x01\x02\xff", 4)));
    QCOMPARE(binary.read(), -1);
}

void tst_XmlData::missingAndEmptyPaths()
{
    // Braces avoid the parenthesised form, which would declare a function rather than a Recorder.
    Recorder none{QString()};
    QCOMPARE(none.read(), -1);
    Recorder missing(m_dir.filePath("absent.xml"));
    QCOMPARE(missing.read(), -1);
    QVERIFY(logged("Failed to open file: "));
    QVERIFY(logged("Error ") ); // the open error through the second entry point
}

void tst_XmlData::nestingRuleHoldsInLargeFiles_data()
{
    QTest::addColumn<int>("deepAt");
    QTest::addColumn<int>("result");
    // Twelve levels open and closed again within one 1000-byte step are ignored; open across the
    // end of a step they fail the read, however large the blocks the file is read in.
    QTest::newRow("within a step") << 100010 << 0;
    QTest::newRow("across a step") << 100900 << -1;
    QTest::newRow("across the first step") << 900 << -1;
}

void tst_XmlData::nestingRuleHoldsInLargeFiles()
{
    QFETCH(int, deepAt);
    QFETCH(int, result);
    QByteArray xml = "<doc>";
    // Pads with spaces so the first <group> starts exactly at byte deepAt.
    xml += QByteArray(deepAt - xml.size(), ' ');
    for (int i = 0; i < 12; ++i) {
        xml += "<group>";
    }
    xml += "<item a=\"too deep\"/>";
    for (int i = 0; i < 12; ++i) {
        xml += "</group>";
    }
    // 200000 spaces put the last item far behind the deep part, so it is seen only when the read
    // goes on after it.
    xml += QByteArray(200000, ' ') + "<item a=\"last\"/></doc>";
    Recorder r(write("steps.xml", xml));
    QCOMPARE(r.read(), result);
    QCOMPARE(logged("XML nesting exceeded max depth at line 1 of the xml file: "), result == -1);
    const bool lastSeen = std::find(r.events.begin(), r.events.end(), "1=last") != r.events.end();
    QCOMPARE(lastSeen, result == 0);
}

void tst_XmlData::largeTokensReadInLinearTime()
{
    // One attribute of 12 MB: fed in small blocks, the parser would scan the unfinished value
    // again for every block.
    const int size = 12 * 1024 * 1024;
    QByteArray xml = "<doc><item a=\"" + QByteArray(size, 'v') + "\"/></doc>";
    const QString path = write("token.xml", xml);
    xml.clear();
    Recorder r(path);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(r.read(), 0);
    QVERIFY2(clock.elapsed() < 6000, QByteArray::number(clock.elapsed()).constData());
    QCOMPARE(r.events.size(), size_t(3));
    // The setter event is "1=" plus the value, hence size + 2. The three events are the item, its
    // attribute and "end".
    QCOMPARE(r.events[1].size(), size_t(size) + 2);
}

void tst_XmlData::sizeLimits()
{
    // A file above the limit is not read at all.
    QByteArray huge = "<doc>" + QByteArray(int(tcXmlData::MaxFileSize), ' ') + "</doc>";
    Recorder big(write("huge.xml", huge));
    huge.clear();
    QCOMPARE(big.read(), -1);
    QVERIFY(logged("Error larger than "));
    QVERIFY(logged("Failed to open file: "));

    // Included files count towards the document: three times 30 MB end the read.
    g_log.clear();
    // Each expansion of p adds over 30 MB, so the third one pushes the total past the document
    // limit. The read must fail before the item "after".
    QByteArray part = "<item a=\"" + QByteArray(30 * 1024 * 1024, 'p') + "\"/>";
    write("bulky.xml", part);
    part.clear();
    // (The main file is large enough for the parser's own guard against entity amplification.)
    Recorder many(write("many.xml", "<!DOCTYPE doc [ <!ENTITY p SYSTEM \"bulky.xml\"> ]><doc>" +
                                        QByteArray(1024 * 1024, ' ') +
                                        "&p;&p;&p;<item a=\"after\"/></doc>"));
    QCOMPARE(many.read(), -1);
    QVERIFY(logged("XML file too large (more than "));
    QVERIFY(std::find(many.events.begin(), many.events.end(), "1=after") == many.events.end());
    QFile::remove(m_dir.filePath("huge.xml"));
    QFile::remove(m_dir.filePath("bulky.xml"));
}

void tst_XmlData::includesStayInTheDocumentFolder_data()
{
    QTest::addColumn<QByteArray>("systemId");
    QTest::addColumn<bool>("read");
    // An absolute path into a sibling folder of the document's folder, for the "absolute path"
    // row.
    const QByteArray outside = QFile::encodeName(m_dir.filePath("outside/secret.xml"));
    QTest::newRow("same folder") << QByteArray("part.xml") << true;
    QTest::newRow("sub-folder") << QByteArray("sub/part.xml") << true;
    QTest::newRow("link inside the folder") << QByteArray("alias.xml") << true;
    QTest::newRow("parent folder") << QByteArray("../outside/secret.xml") << false;
    QTest::newRow("absolute path") << outside << false;
    QTest::newRow("link leading out") << QByteArray("link.xml") << false;
    // Leaving the folder and coming back in by name is accepted, since the resolved file lies
    // inside it.
    QTest::newRow("out and back in") << QByteArray("../doc/part.xml") << true;
}

void tst_XmlData::includesStayInTheDocumentFolder()
{
    QFETCH(QByteArray, systemId);
    QFETCH(bool, read);
    QDir root(m_dir.path());
    // doc holds main.xml, part.xml, sub/part.xml and the links alias.xml (inside) and link.xml (to
    // outside/secret.xml).
    root.mkpath("doc/sub");
    root.mkpath("outside");
    write("outside/secret.xml", "<item a=\"included\"/>");
    write("doc/part.xml", "<item a=\"included\"/>");
    write("doc/sub/part.xml", "<item a=\"included\"/>");
    QFile::link(m_dir.filePath("outside/secret.xml"), m_dir.filePath("doc/link.xml"));
    QFile::link(m_dir.filePath("doc/part.xml"), m_dir.filePath("doc/alias.xml"));
    Recorder r(write("doc/main.xml", "<!DOCTYPE doc [ <!ENTITY p SYSTEM \"" + systemId +
                                         "\"> ]><doc>&p;<item a=\"after\"/></doc>"));
    // A refused include is only logged. The read still succeeds and goes on to the item "after".
    QCOMPARE(r.read(), 0);
    const bool included =
        std::find(r.events.begin(), r.events.end(), "1=included") != r.events.end();
    QCOMPARE(included, read);
    QCOMPARE(logged("XML include outside the document's folder: "), !read);
    QVERIFY(std::find(r.events.begin(), r.events.end(), "1=after") != r.events.end());
}

void tst_XmlData::specialFilesAreNotOpened()
{
    // A pipe without a writer would block the read for ever.
    const QString pipe = m_dir.filePath("pipe.xml");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    Recorder document(pipe);
    // As the document itself the fifo fails the read. As an include below it is skipped and the
    // document still reads.
    QCOMPARE(document.read(), -1);
    QVERIFY(logged("Error not a regular file reading: "));

    Recorder included(write("withpipe.xml", "<!DOCTYPE doc [ <!ENTITY p SYSTEM \"pipe.xml\"> ]>"
                                            "<doc>&p;<item a=\"after\"/></doc>"));
    QCOMPARE(included.read(), 0);
    QVERIFY(std::find(included.events.begin(), included.events.end(), "1=after") !=
            included.events.end());

    // Devices are outside the folder as well as special.
    Recorder device(write("withdevice.xml", "<!DOCTYPE doc [ <!ENTITY p SYSTEM \"/dev/zero\"> ]>"
                                            "<doc>&p;<item a=\"after\"/></doc>"));
    // The device include leaves the read succeeding.
    QCOMPARE(device.read(), 0);
    QFile::remove(pipe);
}

QTEST_APPLESS_MAIN(tst_XmlData)
#include "tst_xmlData.moc"
