/*
 * Tests whole-file replacement by tcSafeFile, and by the tcIniStore and tcXmlData writers that go
 * through it. Each test gets a fresh temporary folder from init and may first place an old file
 * there. It then writes inside a tcFileSizeLimit scope that leaves only a given room, so the write
 * comes up short. checkOld then requires the old file to be byte for byte unchanged, with nothing
 * else left in the folder, and a second write after the scope ends must succeed. Further cases
 * check the mode of the written file, refusal of links, folders and fifos, and how tcReadAtMost
 * caps a read of a file that grows.
 */
#include "tcFileSizeLimit.h"
#include "tcIniStore.h"
#include "tcRegularFile.h"
#include "tcSafeFile.h"
#include "tcXmlData.h"

#include <QtTest>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// A data file whose body is a given text, as the skin files of the program are written.
class TextData : public tcXmlData
{
public:
    // The body is kept so writeBody can emit exactly these bytes. stateTable returns nullptr
    // because these tests only ever write this data, never read it back through a table.
    TextData(const QString &path, const QByteArray &body) : tcXmlData(path), m_body(body) {}
    int writeBody(QTextStream &out) override
    {
        out << m_body;
        return 0;
    }
    const StateEntry *stateTable() const override { return nullptr; }

private:
    QByteArray m_body;
};

// Lists hidden and system entries too, sorted by name and without . and .., so any leftover
// temporary file beside the target, even a dot file, makes a comparison fail.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Cycles through 'a'..'z', e.g. size 28 gives "abc…zab". Neighbouring bytes always differ, so a
// shifted or cut copy does not match the expected prefix.
QByteArray pattern(int size)
{
    QByteArray data;
    data.reserve(size);
    for (int i = 0; i < size; ++i) {
        data += char('a' + i % 26);
    }
    return data;
}

// Old file, new content and room left, shared by every writer below. An empty old file name
// means there is no old file.
void addShortWriteRows()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<bool>("oldExists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("room");
    // small is a well-formed XML ini text, so the old file is a real store. large is 20000 bytes,
    // above the room of every row, so each row's write must come up short.
    const QByteArray small = "<INI>\n<A\n    k=\"v\"\n/>\n</INI>\n";
    const QByteArray large = pattern(20000);
    // Rooms of 0, 1, 4096 and 19999 bytes range from nothing written to all but the last byte of
    // large.
    QTest::newRow("no room, old file kept") << small << true << large << qint64(0);
    QTest::newRow("one byte of room") << small << true << large << qint64(1);
    QTest::newRow("one page of room") << small << true << large << qint64(4096);
    QTest::newRow("all but the last byte") << small << true << large << qint64(large.size() - 1);
    // The old file alone exceeds the room, and the new content is one byte longer still.
    QTest::newRow("old file larger than room") << large << true << large + "x" << qint64(8192);
    // An empty old file must remain empty, while a missing one must stay missing and no file may
    // be created.
    QTest::newRow("empty old file") << QByteArray() << true << large << qint64(100);
    QTest::newRow("no old file") << QByteArray() << false << large << qint64(4096);
}

} // namespace

class tst_SafeFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void writesWithTheAskedPermissions_data();
    void writesWithTheAskedPermissions();
    void shortWriteKeepsTheOldFile_data();
    void shortWriteKeepsTheOldFile();
    void failedStreamIsNeverCommitted();
    void refusesLinksAndOtherFiles_data();
    void refusesLinksAndOtherFiles();
    void missingFolderFails();
    void readAtMostStopsOneBytePastTheLimit_data();
    void readAtMostStopsOneBytePastTheLimit();

    void iniStoreXmlKeepsFileAndRetries_data();
    void iniStoreXmlKeepsFileAndRetries();
    void iniStoreProfileKeepsFileAndRetries_data();
    void iniStoreProfileKeepsFileAndRetries();
    void xmlDataKeepsFileAndRetries_data();
    void xmlDataKeepsFileAndRetries();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    void prepareOld(const QString &file, const QByteArray &old, bool exists);
    void checkOld(const QString &file, const QByteArray &old, bool exists);
    // Replaced in every init, so each test starts with an empty folder and the previous one is
    // deleted.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_SafeFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_SafeFile::prepareOld(const QString &file, const QByteArray &old, bool exists)
{
    if (exists) {
        // QVERIFY returns from this helper only, so the calling test checks nothing itself here
        // and goes on even if the old file could not be written.
        QVERIFY(tcWriteWholeFile(file, old));
    }
}

void tst_SafeFile::checkOld(const QString &file, const QByteArray &old, bool exists)
{
    if (exists) {
        QCOMPARE(tcReadWholeFile(file), old);
    } else {
        QVERIFY(!QFileInfo::exists(file));
    }
    // Nothing half-written is left beside it either.
    const QStringList expected = exists ? QStringList{QFileInfo(file).fileName()} : QStringList{};
    // Lists the target's own folder, so a renamed, deleted or half-written file shows up as a
    // difference in names.
    QCOMPARE(entries(QFileInfo(file).absolutePath()), expected);
}

void tst_SafeFile::writesWithTheAskedPermissions_data()
{
    QTest::addColumn<int>("permissions");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("oldExists");
    // Rows give the expected octal mode for each permission set: owner read and write plus read
    // for everybody else, or owner read and write only.
    QTest::newRow("default, new") << int(tcSafeFile::DefaultPermissions) << 0644 << false;
    QTest::newRow("private, new") << int(tcSafeFile::PrivatePermissions) << 0600 << false;
    // An old file readable by everybody does not make a file of secrets readable.
    QTest::newRow("private over public") << int(tcSafeFile::PrivatePermissions) << 0600 << true;
}

void tst_SafeFile::writesWithTheAskedPermissions()
{
    QFETCH(int, permissions);
    QFETCH(int, mode);
    QFETCH(bool, oldExists);
    const QString file = path("Studio.cfg");
    if (oldExists) {
        QVERIFY(tcWriteWholeFile(file, "old"));
        // The old file gets mode 0666, so the "private over public" row shows the new file does
        // not inherit the old mode.
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0666) == 0);
    }
    // A zero umask makes the mode on disk the mode asked for, not one reduced by the process mask.
    // The mask is restored right after the call so later tests see the usual one.
    const mode_t savedMask = ::umask(0);
    const int result =
        tcSafeFile::writeFile(file, "new content", QFileDevice::Permissions(permissions));
    ::umask(savedMask);
    QCOMPARE(result, 0);
    QCOMPARE(tcReadWholeFile(file), QByteArray("new content"));
    struct stat info
    {
    };
    QVERIFY(::lstat(QFile::encodeName(file).constData(), &info) == 0);
    // Masking with 07777 keeps the permission and setuid, setgid and sticky bits and drops the
    // file-type bits from st_mode.
    QCOMPARE(int(info.st_mode & 07777), mode);
    // Only the target may remain, so any temporary used during the write must be gone.
    QCOMPARE(entries(m_dir->path()), QStringList{"Studio.cfg"});
}

void tst_SafeFile::shortWriteKeepsTheOldFile_data()
{
    addShortWriteRows();
}

void tst_SafeFile::shortWriteKeepsTheOldFile()
{
    QFETCH(QByteArray, old);
    QFETCH(bool, oldExists);
    QFETCH(QByteArray, content);
    QFETCH(qint64, room);
    const QString file = path("q9.ini");
    prepareOld(file, old, oldExists);
    QString error;
    int result;
    {
        // The limit lasts only for this block, so the retry after it runs without a limit.
        tcFileSizeLimit limit(room);
        QVERIFY(limit.isActive());
        result = tcSafeFile::writeFile(file, content, tcSafeFile::DefaultPermissions, &error);
    }
    // A short write must report -1 and fill error, not just return silently.
    QCOMPARE(result, -1);
    QVERIFY(!error.isEmpty());
    checkOld(file, old, oldExists);
    // Once there is room the same call writes everything.
    QCOMPARE(tcSafeFile::writeFile(file, content), 0);
    QCOMPARE(tcReadWholeFile(file), content);
}

void tst_SafeFile::failedStreamIsNeverCommitted()
{
    const QString file = path("skin.xml");
    QVERIFY(tcWriteWholeFile(file, "old"));
    tcSafeFile out(file);
    QVERIFY(out.open());
    {
        tcFileSizeLimit limit(10);
        // Exactly ten bytes fit the room of ten, so the first write succeeds and the next one
        // crosses the limit.
        QVERIFY(out.write("0123456789"));
        QVERIFY(!out.write("more"));
    }
    // Later writes that would fit cannot make up for the lost bytes.
    QVERIFY(!out.write("x"));
    // commit refuses a stream that lost bytes, and the old text and the folder listing stay as
    // they were.
    QVERIFY(!out.commit());
    QCOMPARE(tcReadWholeFile(file), QByteArray("old"));
    QCOMPARE(entries(m_dir->path()), QStringList{"skin.xml"});
}

void tst_SafeFile::refusesLinksAndOtherFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to a file") << "link";
    QTest::newRow("dangling link") << "dangling";
    QTest::newRow("link to a folder") << "folderlink";
    QTest::newRow("folder") << "folder";
    QTest::newRow("fifo") << "fifo";
}

void tst_SafeFile::refusesLinksAndOtherFiles()
{
    QFETCH(QString, kind);
    const QString target = path("target");
    const QString file = path("q9.ini");
    if (kind == "link") {
        QVERIFY(tcWriteWholeFile(target, "secret"));
        QVERIFY(QFile::link(target, file));
    } else if (kind == "dangling") {
        QVERIFY(QFile::link(target, file));
    } else if (kind == "folderlink") {
        QVERIFY(QDir().mkdir(target));
        QVERIFY(QFile::link(target, file));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkdir(file));
    } else {
        QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
    }
    // Taken after the link, folder or fifo is made, so the check below proves the refused write
    // neither replaced nor added any entry.
    const QStringList before = entries(m_dir->path());
    QString error;
    QCOMPARE(tcSafeFile::writeFile(file, "new", tcSafeFile::DefaultPermissions, &error), -1);
    QVERIFY(!error.isEmpty());
    QCOMPARE(entries(m_dir->path()), before);
    if (kind == "link") {
        QCOMPARE(tcReadWholeFile(target), QByteArray("secret"));
    }
    if (kind != "folder" && kind != "fifo") {
        // For the three link kinds the name must still be a link to target, i.e. it was not
        // replaced by a regular file.
        QCOMPARE(QFileInfo(file).symLinkTarget(), QFileInfo(target).absoluteFilePath());
    }
}

void tst_SafeFile::missingFolderFails()
{
    // A path through missing folders and an empty path both fail without creating anything in the
    // test folder.
    QCOMPARE(tcSafeFile::writeFile(path("no/such/folder/q9.ini"), "x"), -1);
    QCOMPARE(tcSafeFile::writeFile(QString(), "x"), -1);
    QVERIFY(entries(m_dir->path()).isEmpty());
}

void tst_SafeFile::iniStoreXmlKeepsFileAndRetries_data()
{
    addShortWriteRows();
}

void tst_SafeFile::iniStoreXmlKeepsFileAndRetries()
{
    QFETCH(QByteArray, old);
    QFETCH(bool, oldExists);
    QFETCH(QByteArray, content);
    QFETCH(qint64, room);
    const QString file = path("q9.ini");
    prepareOld(file, old, oldExists);
    tcIniStore store(file, tcIniStore::XmlMode);
    // The whole large content goes into one key, so the XML flush must write well over the room.
    store.setText("PRESETS", "packages", content.constData());
    {
        tcFileSizeLimit limit(room);
        QVERIFY(limit.isActive());
        QCOMPARE(store.flush(), -1);
    }
    // The store must still count as changed after the failed flush, so the later flush writes it
    // again.
    QVERIFY(store.isDirty());
    checkOld(file, old, oldExists);
    QCOMPARE(store.flush(), 0);
    QVERIFY(!store.isDirty());
    // A second store reads the file from disk, so the comparison checks the file itself, not
    // values the first store holds in memory.
    const tcIniStore reread(file, tcIniStore::XmlMode);
    QCOMPARE(reread.getText("PRESETS", "packages", ""), content.toStdString());
}

void tst_SafeFile::iniStoreProfileKeepsFileAndRetries_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<qint64>("room");
    // scale is 20 bytes. The new text adds X=3.25 and a second section, so even room 20 cannot
    // hold it.
    const QByteArray scale = "[scale]\nX=1.5\nY=2.0\n";
    QTest::newRow("no room") << scale << qint64(0);
    QTest::newRow("a few bytes") << scale << qint64(8);
    QTest::newRow("one byte short of the first value") << scale << qint64(20);
    QTest::newRow("no old file") << QByteArray() << qint64(0);
}

void tst_SafeFile::iniStoreProfileKeepsFileAndRetries()
{
    QFETCH(QByteArray, old);
    QFETCH(qint64, room);
    const QString file = path("ap_scale.ini");
    // An empty old means no file at all, so these rows cannot express an existing empty file.
    const bool oldExists = !old.isEmpty();
    prepareOld(file, old, oldExists);
    tcIniStore store(file, tcIniStore::ProfileMode);
    {
        tcFileSizeLimit limit(room);
        QVERIFY(limit.isActive());
        // The values are set while the limit is already active, and only the flush is expected to
        // fail.
        store.setText("scale", "X", "3.25");
        store.setText("other", "key", "value");
        QCOMPARE(store.flush(), -1);
    }
    checkOld(file, old, oldExists);
    // The values set are still the store's values, and the next flush writes them.
    QCOMPARE(store.getText("scale", "X", "1.0"), std::string("3.25"));
    QCOMPARE(store.flush(), 0);
    // A flush right after a successful one also returns 0.
    QCOMPARE(store.flush(), 0);
    const tcIniStore reread(file, tcIniStore::ProfileMode);
    QCOMPARE(reread.getText("scale", "X", "1.0"), std::string("3.25"));
    QCOMPARE(reread.getText("other", "key", ""), std::string("value"));
    if (oldExists) {
        // Y was set only in the old file, so the profile flush must carry over keys it was not
        // given.
        QCOMPARE(reread.getText("scale", "Y", "1.0"), std::string("2.0"));
    }
}

void tst_SafeFile::xmlDataKeepsFileAndRetries_data()
{
    addShortWriteRows();
}

void tst_SafeFile::xmlDataKeepsFileAndRetries()
{
    QFETCH(QByteArray, old);
    QFETCH(bool, oldExists);
    QFETCH(QByteArray, content);
    QFETCH(qint64, room);
    const QString file = path("skin.xml");
    prepareOld(file, old, oldExists);
    TextData data(file, content);
    // The data is marked as changed so the flush under the limit has something to write. It must
    // still count as changed afterwards so the next flush retries.
    data.setDirty();
    {
        tcFileSizeLimit limit(room);
        QVERIFY(limit.isActive());
        QCOMPARE(data.flush(), -1);
    }
    QVERIFY(data.isDirty());
    checkOld(file, old, oldExists);
    QCOMPARE(data.flush(), 0);
    QCOMPARE(tcReadWholeFile(file), content);
}

void tst_SafeFile::readAtMostStopsOneBytePastTheLimit_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("grows"); // bytes appended after the file is opened
    QTest::addColumn<int>("expected");
    // expected is the smaller of size + grows and limit + 1. For example, "far over" has 100000
    // bytes and limit 100, so it reads 101. "no limit left" reads 1 byte, and "grows while read"
    // reads all 10 + 50000 = 50010 bytes.
    QTest::newRow("empty") << 0 << 100 << 0 << 0;
    QTest::newRow("small") << 10 << 100 << 0 << 10;
    QTest::newRow("exactly the limit") << 100 << 100 << 0 << 100;
    QTest::newRow("one byte over") << 101 << 100 << 0 << 101;
    QTest::newRow("far over") << 100000 << 100 << 0 << 101;
    QTest::newRow("grows while read, within the limit") << 10 << 100000 << 50000 << 50010;
    QTest::newRow("grows past the limit") << 10 << 1000 << 50000 << 1001;
    QTest::newRow("no limit left") << 10 << 0 << 0 << 1;
}

void tst_SafeFile::readAtMostStopsOneBytePastTheLimit()
{
    QFETCH(int, size);
    QFETCH(int, limit);
    QFETCH(int, grows);
    QFETCH(int, expected);
    const QString file = path(QStringLiteral("read.txt"));
    const QByteArray content = pattern(size + grows);
    QVERIFY(tcWriteWholeFile(file, content.left(size)));
    QString error;
    // The file is opened before it grows, so the bytes appended below must still be read through
    // this already open handle.
    const std::unique_ptr<QFile> in = tcOpenRegularFile(file, -1, &error);
    QVERIFY2(in, qPrintable(error));
    if (grows > 0) {
        // A second handle appends the rest of the same pattern, so the expected text is always a
        // prefix of content.
        QFile out(file);
        QVERIFY(out.open(QIODevice::Append));
        QCOMPARE(out.write(content.mid(size)), qint64(grows));
    }
    QCOMPARE(tcReadAtMost(*in, limit), content.left(expected));
}

QTEST_MAIN(tst_SafeFile)
#include "tst_safeFile.moc"
