#include "skinTestSupport.h"

#include "tcGuiImage.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <ctime>
#include <memory>
#include <sys/stat.h>

// What a hostile or careless skin cannot do: exhaust memory through its pictures or through
// objects multiplied by entities, read files outside its folders, block on special files, or make
// loading slow through its tab lists.
class tst_SkinLimits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void picturesAreSharedByFile();
    void picturesHaveABudget();
    void longStripsLoad();
    void imagesStayInTheSkinFolders_data();
    void imagesStayInTheSkinFolders();
    void entityExpansionIsCapped_data();
    void entityExpansionIsCapped();
    void tabListsAreIndexed();

private:
    QString skinFolder() const { return m_dir->filePath(QStringLiteral("gp_skins/test")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

static tcGuiImage *imageOf(const tcBench &bench, const QByteArray &name)
{
    tcGuiObject *object = bench.findObject(tcString(name.constData()));
    return object && object->kind() == tcGuiKind::Image ? static_cast<tcGuiImage *>(object)
                                                        : nullptr;
}

void tst_SkinLimits::initTestCase()
{
    tcSetLogSink(&recordingSink);
}

void tst_SkinLimits::init()
{
    readerLog().clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    writeSkin(*m_dir, "");
}

void tst_SkinLimits::picturesAreSharedByFile()
{
    // One small file of 2000 x 2000 pixels named by a hundred images: decoded once.
    QImage picture(2000, 2000, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(skinFolder() + "/big.png"));
    QByteArray body;
    for (int i = 0; i < 100; ++i) {
        body += "<image id=\"I" + QByteArray::number(i) + "\" file=\"big.png\"/>\n";
    }
    body += "<image id=\"KEYED\" file=\"big.png\" trans=\"008080\"/>\n";
    RecordingBench bench(writeSkin(*m_dir, body));
    QCOMPARE(bench.load(), 0);
    const uchar *first = imageOf(bench, "I0")->picture().constBits();
    QVERIFY(first);
    for (int i = 1; i < 100; ++i) {
        QCOMPARE(imageOf(bench, "I" + QByteArray::number(i))->picture().constBits(), first);
    }
    // The transparent colour changes the pixels: a picture of its own.
    const tcGuiImage *keyed = imageOf(bench, "KEYED");
    QVERIFY(keyed->picture().constBits() != first);
    QCOMPARE(qAlpha(keyed->picture().pixel(5, 5)), 0);
    QCOMPARE(bench.pictures().pixelsUsed(), 2 * 2000LL * 2000LL);
}

void tst_SkinLimits::picturesHaveABudget()
{
    // Five different files of 500 x 500 pixels against a budget of a million pixels: four fill
    // it, the fifth fails the load.
    QImage picture(500, 500, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    QByteArray body;
    for (int i = 0; i < 5; ++i) {
        QVERIFY(picture.save(skinFolder() + QStringLiteral("/p%1.png").arg(i)));
        body += "<image id=\"P" + QByteArray::number(i) + "\" file=\"p" + QByteArray::number(i) +
                ".png\"/>\n";
    }
    RecordingBench bench(writeSkin(*m_dir, body));
    QCOMPARE(bench.pictures().budget(), tcPictureStore::DefaultBudget);
    bench.pictures().setBudget(1000000);
    QCOMPARE(bench.load(), -1);
    QVERIFY(bench.said("ERROR: The skin's images need more than 1000000 pixels"));
    QVERIFY(bench.said("is beyond the skin's budget of "));
    QCOMPARE(bench.pictures().pixelsUsed(), 1000000LL);

    // Within the budget the same pictures load.
    RecordingBench fewer(writeSkin(*m_dir, body.left(body.indexOf("<image id=\"P4\""))));
    fewer.pictures().setBudget(1000000);
    QCOMPARE(fewer.load(), 0);
    QCOMPARE(imageOf(fewer, "P3")->width(), 500);
}

void tst_SkinLimits::longStripsLoad()
{
    // 400 frames of 100 x 100 stacked: 40000 pixels tall, four million pixels in all.
    QImage strip(100, 40000, QImage::Format_RGB32);
    for (int frame = 0; frame < 400; ++frame) {
        QPainter(&strip).fillRect(0, frame * 100, 100, 100,
                                  QColor::fromRgb(frame % 256, frame / 2 % 256, 200));
    }
    QVERIFY(strip.save(skinFolder() + "/strip.png"));
    RecordingBench bench(writeSkin(
        *m_dir, "<image id=\"STRIP\" file=\"strip.png\" sections=\"400\" direction=\"vert\"/>"));
    QCOMPARE(bench.load(), 0);
    tcGuiImage *image = imageOf(bench, "STRIP");
    QVERIFY(!image->isNull());
    QCOMPARE(image->frameHeight(), 100);
    QImage canvas(100, 100, QImage::Format_RGB32);
    {
        QPainter painter(&canvas);
        image->drawFrame(painter, 399, 0, 0);
    }
    QCOMPARE(canvas.pixel(50, 50), QColor::fromRgb(399 % 256, 399 / 2 % 256, 200).rgb());

    // What counts is the number of pixels: a square just above it is refused.
    QImage square(4097, 4097, QImage::Format_RGB32);
    square.fill(Qt::gray);
    QVERIFY(square.save(skinFolder() + "/square.png"));
    RecordingBench large(writeSkin(*m_dir, "<image id=\"SQUARE\" file=\"square.png\"/>"));
    QCOMPARE(large.load(), 0);
    QVERIFY(imageOf(large, "SQUARE")->isNull());
    QVERIFY(large.said("is too large (4097 x 4097)"));
}

void tst_SkinLimits::imagesStayInTheSkinFolders_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("skin folder") << QByteArray("red.png") << true;
    QTest::newRow("sub-folder") << QByteArray("pics/red.png") << true;
    QTest::newRow("shared skin_images") << QByteArray("shared.png") << true;
    QTest::newRow("parent folder") << QByteArray("../outside.png") << false;
    QTest::newRow("absolute path") << QByteArray("@outside") << false;
    QTest::newRow("link leading out") << QByteArray("link.png") << false;
    QTest::newRow("device") << QByteArray("/dev/zero") << false;
    QTest::newRow("pipe in the skin folder") << QByteArray("pipe.png") << false;
}

void tst_SkinLimits::imagesStayInTheSkinFolders()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, loaded);
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QDir().mkpath(skinFolder() + "/pics");
    QDir().mkpath(m_dir->filePath("skin_images"));
    QVERIFY(picture.save(skinFolder() + "/red.png"));
    QVERIFY(picture.save(skinFolder() + "/pics/red.png"));
    QVERIFY(picture.save(m_dir->filePath("skin_images/shared.png")));
    const QString outside = m_dir->filePath("gp_skins/outside.png");
    QVERIFY(picture.save(outside));
    QVERIFY(QFile::link(outside, skinFolder() + "/link.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(skinFolder() + "/pipe.png").constData(), 0600), 0);
    if (file == "@outside") {
        file = QFile::encodeName(outside);
    }
    RecordingBench bench(writeSkin(*m_dir, "<image id=\"PIC\" file=\"" + file + "\"/>"));
    QCOMPARE(bench.load(), 0);
    const tcGuiImage *image = imageOf(bench, "PIC");
    QCOMPARE(!image->isNull(), loaded);
    QCOMPARE(image->width(), loaded ? 6 : tcGuiImage::MissingSize);
}

void tst_SkinLimits::entityExpansionIsCapped_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QByteArray>("message");
    // Seven levels of ten-fold entities: ten million elements from a few hundred bytes.
    QTest::newRow("objects") << QByteArray("<knob/>") << QByteArray("objects in the skin file");
    QTest::newRow("containers") << QByteArray("<container/>")
                                << QByteArray("records in the skin file");
    QTest::newRow("tab list entries")
        << ("<tablist id=\"T\">" + QByteArray("<object ref=\"x\"/>").repeated(8) + "</tablist>")
                                      << QByteArray("records in the skin file");
}

void tst_SkinLimits::entityExpansionIsCapped()
{
    QFETCH(QByteArray, element);
    QFETCH(QByteArray, message);
    QByteArray doctype = "<!DOCTYPE skin [\n<!ENTITY a0 \"" + element.replace('"', "&#34;") +
                         "\">\n";
    for (int level = 1; level <= 7; ++level) {
        QByteArray previous = "&a" + QByteArray::number(level - 1) + ";";
        doctype += "<!ENTITY a" + QByteArray::number(level) + " \"" + previous.repeated(10) +
                   "\">\n";
    }
    doctype += "]>\n";
    RecordingBench bench(writeSkin(*m_dir, "&a7;", doctype));
    QCOMPARE(bench.load(), -1);
    QVERIFY(bench.said("ERROR: More than "));
    QVERIFY(bench.said(message.toStdString()));
    QVERIFY(bench.objects().size() <= size_t(tcBenchMaster::MaxObjects));
    QVERIFY(bench.containers().size() <= size_t(tcBenchMaster::MaxRecords));
    if (const tcSkinTabList *list = bench.findTabList(tcString("T"))) {
        QVERIFY(list->objects.size() <= size_t(tcBenchMaster::MaxRecords));
    }
}

void tst_SkinLimits::tabListsAreIndexed()
{
    // Loading eight times as many tab lists takes about eight times as long (up to fifteen times
    // when the larger load misses the caches); a search through a list would take fifty times as
    // long or more.
    const auto loadTime = [this](int count) {
        QByteArray body;
        body.reserve(count * 40);
        for (int i = 0; i < count; ++i) {
            body += "<tablist id=\"T" + QByteArray::number(i) + "\"><object ref=\"X\"/></tablist>";
        }
        const QString folder = writeSkin(*m_dir, body);
        // The thread's own processor time, best of five: other work on a busy machine does not
        // count against the load.
        const auto threadNs = [] {
            timespec now{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
            return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
        };
        qint64 best = std::numeric_limits<qint64>::max();
        for (int run = 0; run < 5; ++run) {
            RecordingBench bench(folder);
            const qint64 start = threadNs();
            if (bench.load() != 0 || !bench.findTabList(tcString("T0")) ||
                int(bench.tabLists().size()) != count) {
                return std::numeric_limits<qint64>::max();
            }
            best = std::min(best, threadNs() - start);
        }
        return best;
    };
    const qint64 small = loadTime(10000);
    const qint64 large = loadTime(80000);
    QVERIFY(large != std::numeric_limits<qint64>::max());
    QVERIFY2(large < 32 * small, qPrintable(QStringLiteral("%1 ns against %2 ns").arg(large).arg(small)));
}

QTEST_MAIN(tst_SkinLimits)
#include "tst_skinLimits.moc"
