#include "ZR5Widget.h"
#include "tcIniStore.h"
#include "tcZR5Bench.h"

#include <QtTest>
#include <QtWidgets>

namespace {

const QString TestSkins = QStringLiteral(Q9_SOURCE_DIR "/tests/skin/data");

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo &info : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(info.fileName());
        if (info.isDir()) {
            copyTree(info.filePath(), target);
        } else {
            QFile::copy(info.filePath(), target);
        }
    }
}

// Writes a skin pack of every file of a folder, as the packer does.
void writePack(const QString &folder, const QString &packFile)
{
    QFile pack(packFile);
    QVERIFY(pack.open(QIODevice::WriteOnly));
    pack.write(QByteArray("SKIN") + QByteArray(12, '\0'));
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files)) {
        QFile file(info.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        const QByteArray name = info.fileName().toLatin1() + '\0';
        QByteArray head(8, '\0');
        head[2] = char(name.size());
        for (int i = 0; i < 4; ++i) {
            head[4 + i] = char((quint32(content.size()) >> (8 * i)) & 0xFF);
        }
        pack.write(head + name + content);
    }
}

} // namespace

class tst_SkinLoad : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadsASkinFolderWithScaleAndStyleSheet();
    void loadsASkinPackAndRemovesTheUnpackedFiles();
    void theDefaultPackIsFoundByItsStoredName();
    void aMissingSkinFallsBackToTheBuiltInOne();

private:
    std::unique_ptr<ZR5Widget> start();
    void store(const char *section, const char *key, const char *value);
    QString work() const { return m_dir->filePath("work"); }
    QString data() const { return m_dir->filePath("Documents/Brantholme/q9"); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_SkinLoad::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    copyTree(TestSkins, work());
    QDir().mkpath(data());
    qApp->setStyleSheet(QString());
}

void tst_SkinLoad::cleanup()
{
    qApp->setStyleSheet(QString());
    m_dir.reset();
}

std::unique_ptr<ZR5Widget> tst_SkinLoad::start()
{
    auto window = std::make_unique<ZR5Widget>();
    tcStartOptions options;
    options.arguments = {"q9"};
    options.workingDirectory = work();
    options.documentsFolder = m_dir->filePath("Documents");
    window->initialise(options);
    return window;
}

void tst_SkinLoad::store(const char *section, const char *key, const char *value)
{
    tcIniStore settings(data() + "/q9.ini", tcIniStore::XmlMode);
    settings.setText(section, key, value);
}

void tst_SkinLoad::loadsASkinFolderWithScaleAndStyleSheet()
{
    store("SKIN", "name", "testskin");
    store("SKIN", "file", "0");
    QFile sheet(work() + "/gp_skins/testskin/skin.qss");
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    sheet.write("QDialog { background: #202830; }");
    sheet.close();
    QFile scale(data() + "/ap_scale.ini");
    QVERIFY(scale.open(QIODevice::WriteOnly));
    scale.write("[scale]\nX=1.5\nY=1.25\n");
    scale.close();

    auto window = start();
    QVERIFY(!window->skinIsBuiltIn());
    QVERIFY(window->skinBench());
    QVERIFY(window->skinBench()->findObject(tcString("BKGRND")));
    QCOMPARE(window->skinBench()->scaleFactorX(), 1.5);
    QCOMPARE(window->skinBench()->scaleFactorY(), 1.25);
    QCOMPARE(window->size(), QSize(720, 375)); // the background, scaled
    QCOMPARE(qApp->styleSheet(),
             QStringLiteral("file:///") + QFileInfo(work() + "/gp_skins/testskin/skin.qss").absoluteFilePath());
}

void tst_SkinLoad::loadsASkinPackAndRemovesTheUnpackedFiles()
{
    writePack(work() + "/gp_skins/testskin", work() + "/gp_skins/packed.skin");
    store("SKIN", "name", "packed.skin");
    store("SKIN", "file", "1");
    auto window = start();
    QVERIFY(!window->skinIsBuiltIn());
    QVERIFY(window->skinBench()->findObject(tcString("BKGRND")));
    QCOMPARE(window->size(), QSize(480, 300));
    QVERIFY(!QFileInfo::exists(data() + "/SkinTemp"));
}

void tst_SkinLoad::theDefaultPackIsFoundByItsStoredName()
{
    // The stored defaults name the pack "default"; the pack file is "default.skin".
    writePack(work() + "/gp_skins/testskin", work() + "/gp_skins/default.skin");
    auto window = start();
    QVERIFY(!window->skinIsBuiltIn());
    QVERIFY(window->skinBench()->findObject(tcString("BKGRND")));
}

void tst_SkinLoad::aMissingSkinFallsBackToTheBuiltInOne()
{
    store("SKIN", "name", "nothing here");
    store("SKIN", "file", "0");
    auto window = start();
    QVERIFY(window->skinIsBuiltIn());
    QVERIFY(window->skinBench());
    QVERIFY(!window->skinBench()->findObject(tcString("BKGRND")));
    // The built-in skin shows the texts itself.
    const QImage face = window->grab().toImage();
    QVERIFY(face.pixelColor(5, 5) != QColor(Qt::black));
}

QTEST_MAIN(tst_SkinLoad)
#include "tst_skinLoad.moc"
