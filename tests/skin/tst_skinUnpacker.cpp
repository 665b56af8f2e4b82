/*
 * Tests the skin unpacker against packs built in memory: a 16-byte header followed by entries,
 * each with an 8-byte prefix that gives the name length and the content length. Every test writes
 * its pack to one file in a fresh temporary folder, unpacks it into a folder there, and checks the
 * files, return values and error text. The tests cover plain unpacking, write failures under a
 * file size limit, malformed headers, entry names that would escape the target, symbolic links at
 * the target, temporary folder and cache folder paths, and the cache's reuse, eviction and
 * cleanup.
 */
#include "tcSkinUnpacker.h"

#include "tcFileSizeLimit.h"

#include <QtTest>

#include <cerrno>
#include <cstring>

namespace {

// A pack entry as the packer writes it.
QByteArray entry(const QByteArray &name, const QByteArray &content, int declaredLength = -1)
{
    // Prefix layout: bytes 0–1 stay zero, bytes 2–3 hold the name field size as 16-bit
    // little-endian, and bytes 4–7 hold the content length as 32-bit little-endian. For example,
    // "a.png" gives a field of 6 bytes (the name plus a NUL), so byte 2 is 6 and byte 3 is 0.
    QByteArray out(8, '\0');
    const QByteArray field = name + '\0';
    // A non-negative declaredLength replaces the real size, so a test can declare more bytes than
    // follow. entry("short.png", "abc", 100) writes 100 into the length but only three bytes of
    // content.
    const quint32 length = declaredLength < 0 ? quint32(content.size()) : quint32(declaredLength);
    out[2] = char(field.size() & 0xFF);
    out[3] = char((field.size() >> 8) & 0xFF);
    for (int i = 0; i < 4; ++i) {
        out[4 + i] = char((length >> (8 * i)) & 0xFF);
    }
    return out + field + content;
}

// Four magic bytes plus twelve filler bytes make the 16-byte header. The ten-byte pack in badPacks
// is shorter than this, and the "wrong magic" pack has the right length but other leading bytes.
QByteArray header()
{
    return QByteArray("SKIN") + QByteArray(12, '\x07');
}

} // namespace

class tst_SkinUnpacker : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function, so each test gets an empty folder; replacing the pointer
    // deletes the previous test's folder.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void unpacksEveryEntry();
    void aFullDiskFailsTheUnpackAndSaysWhy();
    void badPacks_data();
    void badPacks();
    void namesNeverLeaveTheTarget_data();
    void namesNeverLeaveTheTarget();
    void temporaryFolderComesAndGoes();
    void linksAreReplacedNotWrittenThrough_data();
    void linksAreReplacedNotWrittenThrough();
    void linkedTargetFoldersAreRefused();
    void temporaryFolderIsNeverALink();
    void linksInTheTemporaryFolderGoWithIt();
    void anUnchangedPackIsUnpackedOnce();
    void onlyTheRecentUnpackedPacksStay();
    void aCachedUnpackThatFailsLeavesNothing();
    void theCacheFolderIsNeverALink();

private:
    // Every pack lands at the same path, so a second call overwrites the first. The error texts in
    // badPacks expect the name "test.skin".
    QString writePack(const QByteArray &bytes)
    {
        const QString path = m_dir->filePath("test.skin");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
    // Creates the folder on first use; later calls return the same path and leave its contents
    // alone.
    QString target()
    {
        const QString path = m_dir->filePath("target");
        QDir().mkpath(path);
        return path;
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_SkinUnpacker::unpacksEveryEntry()
{
    const QString pack = writePack(header() + entry("skin.xml", "<SKIN/>") +
                                   entry("knob.png", "PNG") + entry("short.png", "abc", 100));
    tcSkinUnpacker unpacker;
    // Zero means success. The error text must stay empty after it.
    QCOMPARE(unpacker.unpack(pack, target()), 0);
    QVERIFY(unpacker.errorText().isEmpty());
    QDir dir(target());
    // QDir::Name sorts the list, so the comparison does not depend on the order the entries appear
    // in the pack.
    QCOMPARE(dir.entryList(QDir::Files, QDir::Name),
             (QStringList{"knob.png", "short.png", "skin.xml"}));
    QFile xml(dir.filePath("skin.xml"));
    QVERIFY(xml.open(QIODevice::ReadOnly));
    QCOMPARE(xml.readAll(), QByteArray("<SKIN/>"));
    // The last entry declares more than remains: what is there is written.
    QCOMPARE(QFileInfo(dir.filePath("short.png")).size(), 3);
}

// A file that cannot be written in full (a full disk) is no skin to load: the unpack fails and
// says which file and why, in the system's words.
void tst_SkinUnpacker::aFullDiskFailsTheUnpackAndSaysWhy()
{
    const QString pack = writePack(header() + entry("skin.xml", "<SKIN/>") +
                                   entry("big.png", QByteArray(4096, 'p')));
    tcSkinUnpacker unpacker;
    {
        // The limit is held only inside this block. The expected error is the system's text for
        // EFBIG. The 7-byte skin.xml fits under 1000 bytes, but the 4096-byte big.png does not.
        tcFileSizeLimit full(1000);
        QVERIFY(full.isActive());
        QCOMPARE(unpacker.unpack(pack, target()), -1);
    }
    QCOMPARE(unpacker.errorText(),
             QStringLiteral("The file \"big.png\" of the skin could not be unpacked: ") +
                 QString::fromLocal8Bit(std::strerror(EFBIG)));
    // A partly written file must not be left behind under the entry's name.
    QVERIFY(!QFileInfo::exists(QDir(target()).filePath("big.png")));
}

void tst_SkinUnpacker::badPacks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    // Ten bytes are fewer than the 16-byte header, so reading fails before any parsing.
    QTest::newRow("ten bytes") << QByteArray("SKIN123456")
                               << "Failed attempting to read header of skin \"test.skin\"";
    QTest::newRow("wrong magic") << QByteArray("NIKS") + QByteArray(12, '\0') + entry("a.png", "x")
                                 << "Failed attempting to parse header of skin \"test.skin\"";
}

void tst_SkinUnpacker::badPacks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    tcSkinUnpacker unpacker;
    QCOMPARE(unpacker.unpack(writePack(bytes), target()), -1);
    QCOMPARE(unpacker.errorText(), error);
    QCOMPARE(QDir(target()).entryList(QDir::Files), QStringList());

    // The same unpacker is reused. Each failing call must replace the previous error text, not
    // keep it.
    QCOMPARE(unpacker.unpack(m_dir->filePath("missing.skin"), target()), -1);
    QVERIFY(unpacker.errorText().startsWith("Failed attempting to open skin \""));
    // The target folder is never created here. A missing target is reported as a failure to create
    // the temporary skin directory, not as an open error.
    QCOMPARE(unpacker.unpack(writePack(header()), m_dir->filePath("no-such-folder")), -1);
    QCOMPARE(unpacker.errorText(),
             QStringLiteral("Failed attempting to create temporary skin directory"));
}

void tst_SkinUnpacker::namesNeverLeaveTheTarget_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("parent") << QByteArray("../escape.png");
    QTest::newRow("dot dot") << QByteArray("..");
    QTest::newRow("absolute") << QByteArray("/tmp/escape.png");
    QTest::newRow("folder part") << QByteArray("sub/escape.png");
    QTest::newRow("backslash") << QByteArray("..\\escape.png");
    // An empty name still yields a one-byte field, since entry() always appends the NUL.
    QTest::newRow("empty") << QByteArray();
}

void tst_SkinUnpacker::namesNeverLeaveTheTarget()
{
    QFETCH(QByteArray, name);
    const QString pack = writePack(header() + entry("first.png", "1") + entry(name, "evil") +
                                   entry("after.png", "2"));
    tcSkinUnpacker unpacker;
    // A bad name does not make the call fail. It only stops unpacking, so after.png, which follows
    // the bad entry, must be missing too.
    QCOMPARE(unpacker.unpack(pack, target()), 0);
    // Unpacking ends at the bad entry; nothing lands outside the target.
    QCOMPARE(QDir(target()).entryList(QDir::Files), QStringList{"first.png"});
    QVERIFY(!QFile::exists(m_dir->filePath("escape.png")));
    // The target is a folder, so QDir::Files leaves it out. Only the pack itself may sit beside
    // it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"test.skin"});
}

void tst_SkinUnpacker::temporaryFolderComesAndGoes()
{
    tcSkinUnpacker unpacker;
    // The folder is made as "SkinTemp" directly under the given parent, and the unpacker remembers
    // it until removeTemporaryFolder.
    const QString folder = unpacker.makeTemporaryFolder(m_dir->path());
    QCOMPARE(QFileInfo(folder).fileName(), QStringLiteral("SkinTemp"));
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(unpacker.unpack(writePack(header() + entry("skin.xml", "x")), folder), 0);
    QCOMPARE(unpacker.temporaryFolder(), folder);
    // Removal deletes the folder with its unpacked content and clears the remembered path.
    unpacker.removeTemporaryFolder();
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(unpacker.temporaryFolder().isEmpty());
}

void tst_SkinUnpacker::linksAreReplacedNotWrittenThrough_data()
{
    QTest::addColumn<bool>("dangling");
    QTest::newRow("link to a file") << false;
    // A dangling link checks that writing through the link would not create the file it points to.
    QTest::newRow("link to nothing yet") << true;
}

void tst_SkinUnpacker::linksAreReplacedNotWrittenThrough()
{
    QFETCH(bool, dangling);
    // A link left in the target folder under an entry's name points outside it.
    const QString victim = m_dir->filePath("victim.txt");
    if (!dangling) {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    const QString linked = target() + "/skin.xml";
    // The link sits where the first entry will be written, so unpacking meets it at once. The
    // check on b.png afterwards shows that unpacking goes on past the replaced link.
    QVERIFY(QFile::link(victim, linked));
    QCOMPARE(
        tcSkinUnpacker().unpack(
            writePack(header() + entry("skin.xml", "<skin/>") + entry("b.png", "B")), target()),
        0);
    QFile outside(victim);
    if (dangling) {
        QVERIFY(!outside.exists());
    } else {
        QVERIFY(outside.open(QIODevice::ReadOnly));
        QCOMPARE(outside.readAll(), QByteArray("precious"));
    }
    const QFileInfo written(linked);
    // Checking isSymLink first matters: isFile alone follows links and would also pass for a link
    // to a file.
    QVERIFY(!written.isSymLink());
    QVERIFY(written.isFile());
    QFile xml(linked);
    QVERIFY(xml.open(QIODevice::ReadOnly));
    QCOMPARE(xml.readAll(), QByteArray("<skin/>"));
    QVERIFY(QFileInfo::exists(target() + "/b.png"));
}

void tst_SkinUnpacker::linkedTargetFoldersAreRefused()
{
    const QString elsewhere = m_dir->filePath("elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    const QString linked = m_dir->filePath("linked");
    // The target path itself is a link to a real folder. The call must fail without writing into
    // the folder the link points to.
    QVERIFY(QFile::link(elsewhere, linked));
    tcSkinUnpacker unpacker;
    QCOMPARE(unpacker.unpack(writePack(header() + entry("skin.xml", "x")), linked), -1);
    QCOMPARE(unpacker.errorText(),
             QStringLiteral("Failed attempting to create temporary skin directory"));
    QVERIFY(QDir(elsewhere).isEmpty());
}

void tst_SkinUnpacker::temporaryFolderIsNeverALink()
{
    const QString elsewhere = m_dir->filePath("elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    const QString data = m_dir->filePath("data");
    QVERIFY(QDir().mkpath(data));
    // A link already sits where the temporary folder would go. makeTemporaryFolder must put a real
    // folder in its place rather than reuse the link.
    QVERIFY(QFile::link(elsewhere, data + "/SkinTemp"));
    tcSkinUnpacker unpacker;
    const QString folder = unpacker.makeTemporaryFolder(data);
    QVERIFY(!QFileInfo(folder).isSymLink());
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(unpacker.unpack(writePack(header() + entry("skin.xml", "x")), folder), 0);
    QVERIFY(QDir(elsewhere).isEmpty());
    unpacker.removeTemporaryFolder();
    QVERIFY(!QFileInfo::exists(folder));
}

void tst_SkinUnpacker::linksInTheTemporaryFolderGoWithIt()
{
    const QString kept = m_dir->filePath("kept");
    QVERIFY(QDir().mkpath(kept));
    QFile keptFile(kept + "/file.txt");
    QVERIFY(keptFile.open(QIODevice::WriteOnly));
    keptFile.close();
    tcSkinUnpacker unpacker;
    const QString folder = unpacker.makeTemporaryFolder(m_dir->path());
    QCOMPARE(unpacker.unpack(writePack(header() + entry("skin.xml", "x")), folder), 0);
    // The links are made after unpacking, so removal meets one link to a folder holding a file and
    // one link to a path that does not exist.
    QVERIFY(QFile::link(kept, folder + "/to-folder"));
    QVERIFY(QFile::link(m_dir->filePath("nothing"), folder + "/dangling"));
    unpacker.removeTemporaryFolder();
    // exists() follows links, so the isSymLink check is needed to catch a leftover link at the
    // folder's own path.
    QVERIFY(!QFileInfo::exists(folder) && !QFileInfo(folder).isSymLink());
    // The links went, not what they point to.
    QVERIFY(QFileInfo::exists(kept + "/file.txt"));
}

// The cache: a pack unpacked once is reused as long as the file is the same, and unpacked afresh
// into a folder of its own when it changed; a damaged copy can be dropped.
void tst_SkinUnpacker::anUnchangedPackIsUnpackedOnce()
{
    const QString data = m_dir->filePath("data");
    QVERIFY(QDir().mkpath(data));
    const QString pack = writePack(header() + entry("skin.xml", "<SKIN/>") + entry("a.png", "A"));
    tcSkinUnpacker unpacker;
    // An empty result means failure. On success the path is a folder under data/SkinCache.
    const QString first = unpacker.unpackCached(pack, data);
    QVERIFY2(!first.isEmpty(), qPrintable(unpacker.errorText()));
    QVERIFY(first.startsWith(data + "/SkinCache/"));
    QCOMPARE(QDir(first).entryList(QDir::Files, QDir::Name), (QStringList{"a.png", "skin.xml"}));

    // Reused, not written again: a mark left in the copy stays.
    QFile mark(first + "/mark");
    QVERIFY(mark.open(QIODevice::WriteOnly));
    mark.close();
    QCOMPARE(unpacker.unpackCached(pack, data), first);
    QVERIFY(QFileInfo::exists(first + "/mark"));

    // The same name with other content (written in place) is another pack.
    {
        QFile file(pack);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The pack keeps its path but now holds other content. The next call must unpack it into a
        // new folder, not hand back the first one.
        file.write(header() + entry("skin.xml", "<SKIN></SKIN>"));
    }
    const QString second = unpacker.unpackCached(pack, data);
    QVERIFY(!second.isEmpty());
    QVERIFY(second != first);
    QFile xml(second + "/skin.xml");
    QVERIFY(xml.open(QIODevice::ReadOnly));
    QCOMPARE(xml.readAll(), QByteArray("<SKIN></SKIN>"));

    // A static call that works on the folder path alone, without an unpacker.
    tcSkinUnpacker::discardCached(second);
    QVERIFY(!QFileInfo::exists(second));
    const QString third = unpacker.unpackCached(pack, data);
    // Unpacking the same content after a discard gives the same path as before, so the folder name
    // follows from the pack, not from a counter.
    QCOMPARE(third, second);
    QVERIFY(QFileInfo::exists(third + "/skin.xml"));
}

void tst_SkinUnpacker::onlyTheRecentUnpackedPacksStay()
{
    const QString data = m_dir->filePath("data");
    QVERIFY(QDir().mkpath(data));
    tcSkinUnpacker unpacker;
    QStringList folders;
    // Three more distinct packs than the cache keeps, each with a different skin.xml, so each
    // unpack makes a new folder.
    for (int i = 0; i < tcSkinUnpacker::CachedPacks + 3; ++i) {
        const QString pack = m_dir->filePath(QStringLiteral("p%1.skin").arg(i));
        QFile file(pack);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(header() + entry("skin.xml", QByteArray::number(i)));
        file.close();
        folders << unpacker.unpackCached(pack, data);
        QVERIFY(QFileInfo::exists(folders.last() + "/skin.xml"));
    }
    const QStringList left =
        QDir(data + "/SkinCache").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QCOMPARE(left.size(), tcSkinUnpacker::CachedPacks);
    // The newest stays.
    QVERIFY(left.contains(QFileInfo(folders.last()).fileName()));
}

void tst_SkinUnpacker::aCachedUnpackThatFailsLeavesNothing()
{
    const QString data = m_dir->filePath("data");
    QVERIFY(QDir().mkpath(data));
    const QString pack = writePack(header() + entry("skin.xml", "<SKIN/>") +
                                   entry("big.png", QByteArray(4096, 'p')));
    tcSkinUnpacker unpacker;
    {
        tcFileSizeLimit full(1000);
        QVERIFY(full.isActive());
        // On failure the cached call returns an empty string and gives the same error text as
        // unpack().
        QCOMPARE(unpacker.unpackCached(pack, data), QString());
    }
    QCOMPARE(unpacker.errorText(),
             QStringLiteral("The file \"big.png\" of the skin could not be unpacked: ") +
                 QString::fromLocal8Bit(std::strerror(EFBIG)));
    // The failed attempt must leave nothing in the cache, hidden or not.
    QCOMPARE(
        QDir(data + "/SkinCache").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList());
    // With room again it unpacks.
    QVERIFY(!unpacker.unpackCached(pack, data).isEmpty());
    // A missing pack also gives an empty string, with the open error from unpack().
    QCOMPARE(unpacker.unpackCached(m_dir->filePath("missing.skin"), data), QString());
    QVERIFY(unpacker.errorText().startsWith("Failed attempting to open skin \""));
}

void tst_SkinUnpacker::theCacheFolderIsNeverALink()
{
    const QString elsewhere = m_dir->filePath("elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    const QString data = m_dir->filePath("data");
    QVERIFY(QDir().mkpath(data));
    // The cache folder path is a link to another folder. The cached unpack must replace it with a
    // real folder and leave the link's target empty.
    QVERIFY(QFile::link(elsewhere, data + "/SkinCache"));
    tcSkinUnpacker unpacker;
    const QString folder =
        unpacker.unpackCached(writePack(header() + entry("skin.xml", "x")), data);
    QVERIFY(!folder.isEmpty());
    QVERIFY(!QFileInfo(data + "/SkinCache").isSymLink());
    QVERIFY(QFileInfo(folder + "/skin.xml").isFile());
    QVERIFY(QDir(elsewhere).isEmpty());
}

// No application object is created, since these tests use only files and folders. The moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_APPLESS_MAIN(tst_SkinUnpacker)
#include "tst_skinUnpacker.moc"
