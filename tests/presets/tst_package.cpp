/*
 * Builds preset packages and factory preset packages byte by byte inside the tests, then checks
 * the library's build, install, read, write and listing calls against that layout. Little-endian
 * helpers lay out a preset package as a 16-byte header followed by entries of an 8-byte header, a
 * plain path and inverted data. A factory package is a 20-byte header followed by 12-byte entry
 * headers with an inverted name and image. Each test works in its own temporary folder and store,
 * and compares the resulting trees, listings, store records and error codes. The refusal cases
 * also check that a failed install leaves nothing behind. Slot range texts are checked from tables
 * of zero-based slots.
 */
#include "tcIniStore.h"
#include "tcPackage.h"
#include "tcPackageList.h"
#include "tcPresetFile.h"
#include "tcPresetIndex.h"
#include "tcTestFiles.h"
#include "tcSettings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Writes the low byte first, so le16(0x1234) gives the bytes 0x34, 0x12, the order every header
// field in these files uses.
QByteArray le16(uint16_t v)
{
    QByteArray bytes;
    bytes.append(char(v & 0xFF));
    bytes.append(char(v >> 8));
    return bytes;
}

// Lower half first, so le32(0xAABBCCDD) gives the bytes DD CC BB AA.
QByteArray le32(uint32_t v)
{
    return le16(uint16_t(v & 0xFFFF)) + le16(uint16_t(v >> 16));
}

// Flips every bit of every byte. Entry contents are stored this way in both package kinds, and
// applying it twice gives the data back.
QByteArray inverted(QByteArray data)
{
    for (char &c : data) {
        c = char(~uint8_t(c));
    }
    return data;
}

// Sixteen bytes: the four-byte signature and twelve zeros. packagePaths starts reading entries at
// offset 16 because of this.
QByteArray pkgHeader()
{
    return le32(0xAAAABBBB) + QByteArray(12, '\0');
}

// An 8-byte entry header (0xABCD, path length, data length), then the path as it is and the data
// inverted. A four-character path with 100 data bytes makes an entry of 8 + 4 + 100 = 112 bytes.
QByteArray pkgEntry(const QByteArray &path, const QByteArray &data)
{
    return le16(0xABCD) + le16(uint16_t(path.size())) + le32(uint32_t(data.size())) + path +
           inverted(data);
}

// A minimal encoded preset with the given name. With a nonzero id one position is set first, and
// the checksums are taken afterwards so they agree with the settings that get encoded.
QByteArray presetImage(const char *name, uint16_t id = 0, uint32_t pos = 0)
{
    PSET_SUMMARY summary;
    summary.set_name(name);
    SETTINGS settings;
    if (id != 0) {
        settings.set_pos(id, pos, 0);
    }
    summary.set_checksums(settings);
    return pset_encode(summary, settings, 1234);
}

// Twenty bytes: the signature, two zero words, the entry count in the fourth word, and a final
// zero word.
QByteArray fppHeader(uint32_t count)
{
    return le32(0xAABBCCDD) + le32(0) + le32(0) + le32(count) + le32(0);
}

// Twelve-byte entry header: magic, name length, image length, slot and a zero word. Unlike a
// preset package entry, the name is inverted as well as the image. Passing another magic builds a
// bad entry.
QByteArray fppEntry(int slot, const QByteArray &name, const QByteArray &image,
                    uint16_t magic = 0xACEF)
{
    return le16(magic) + le16(uint16_t(name.size())) + le32(uint32_t(image.size())) +
           le16(uint16_t(slot)) + le16(0) + inverted(name) + inverted(image);
}

// Every file below the folder as relative path -> bytes.
QMap<QString, QByteArray> tree(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Hidden files are included, so a stray dot file in an installed folder makes a comparison
    // fail. The iterator is not told to follow links, so a linked folder adds nothing to the map.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to the folder, so two trees in different places compare equal when
        // their contents match.
        files.insert(QDir(folder).relativeFilePath(path), readAll(path));
    }
    return files;
}

// Everything directly inside the folder, hidden entries too.
QStringList listing(const QString &folder)
{
    // System entries are listed too, so a dangling link left behind still shows up. Sorting by
    // name keeps the expected lists in a fixed order.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                      QDir::System,
                                  QDir::Name);
}

// The entry paths of a preset package, in file order.
QStringList packagePaths(const QByteArray &package)
{
    QStringList paths;
    // Skips the 16-byte header. The loop stops once fewer than eight bytes remain, and it does not
    // check the entry magic, so it only reads packages the library wrote.
    qsizetype at = 16;
    while (at + 8 <= package.size()) {
        const auto *p = reinterpret_cast<const uint8_t *>(package.constData() + at);
        // Bytes 2 and 3 of the entry header hold the path length, low byte first.
        const int pathLength = p[2] | (p[3] << 8);
        // Widened to 64 bits before shifting, so a length with its top bit set does not turn
        // negative.
        const qint64 dataLength = qint64(p[4]) | (qint64(p[5]) << 8) | (qint64(p[6]) << 16) |
                                  (qint64(p[7]) << 24);
        paths << QString::fromUtf8(package.mid(at + 8, pathLength));
        // Steps over the header, the path and the data. An entry at 16 with a 4-byte path and 100
        // data bytes puts the next one at 128.
        at += 8 + pathLength + dataLength;
    }
    return paths;
}

} // namespace

// Each private slot is one test case; a slot ending in _data supplies the rows for the slot of the
// same name.
class tst_Package : public QObject
{
    Q_OBJECT

private slots:
    void buildThenInstallGivesTheSameTree();
    void installNameClash();
    void refusedPackages_data();
    void refusedPackages();
    void buildFailures();
    void factoryRoundTrip();
    void factoryReservedSlot();
    void corruptFactoryPackages_data();
    void corruptFactoryPackages();
    void slotRanges_data();
    void slotRanges();
};

void tst_Package::buildThenInstallGivesTheSameTree()
{
    QTemporaryDir dir;
    const QString source = dir.filePath("Studio A");
    QVERIFY(QDir().mkpath(source + "/sub/deeper"));
    QVERIFY(writeAll(source + "/a.q9", presetImage("Announcer")));
    QVERIFY(writeAll(source + "/sub/b.q9", presetImage("Guest")));
    QVERIFY(writeAll(source + "/sub/deeper/c.q9", presetImage("Phone")));
    // Neither a preset nor an index. The expected tree below drops it, so the build must leave it
    // out.
    QVERIFY(writeAll(source + "/notes.txt", "not packaged"));
    // Index files are written in the top folder and in sub, not in sub/deeper, so the package
    // order below has index entries only where one exists.
    QCOMPARE(idx_write(source, {"a.q9"}), 0);
    QCOMPARE(idx_write(source + "/sub", {"b.q9"}), 0);
    // A link to a folder outside is not followed.
    QVERIFY(QDir().mkpath(dir.filePath("outside")));
    QVERIFY(writeAll(dir.filePath("outside/secret.q9"), presetImage("Secret")));
    // The link lies inside the source. If the build followed it, the installed tree would gain
    // link/secret.q9 and would no longer match the source tree.
    QVERIFY(QFile::link(dir.filePath("outside"), source + "/link"));

    const QString package = dir.filePath("Studio A.pkg");
    // Zero means success and -1 failure, as buildFailures also shows.
    QCOMPARE(pkg_build(package, source), 0);
    const QByteArray bytes = readAll(package);
    QCOMPARE(bytes.left(16), pkgHeader());
    // The folder's own files first, then each sub-folder.
    QCOMPARE(packagePaths(bytes), (QStringList{"a.q9", "q9_pset_idx.txt", "sub/b.q9",
                                               "sub/q9_pset_idx.txt", "sub/deeper/c.q9"}));

    const QString favorites = dir.filePath("favorites");
    tcIniStore store(dir.filePath("q9.ini"), tcIniStore::XmlMode);
    tcPackage::InstallError error{};
    QString name;
    // The folder name is the package file name without its extension: "Studio A.pkg" installs as
    // "Studio A".
    QCOMPARE(pkg_install(store, favorites, package, &error, &name), 0);
    QCOMPARE(name, QString("Studio A"));
    QVERIFY(pkg_list_contains(store, "Studio A"));
    // The source tree minus the unpackaged text file. The comparison also proves that both index
    // files come back byte for byte.
    QMap<QString, QByteArray> expected = tree(source);
    expected.remove("notes.txt");
    QCOMPARE(tree(favorites + "/Studio A"), expected);
    QCOMPARE(idx_read(favorites + "/Studio A"), QStringList{"a.q9"});
    // No work folder is left beside it.
    QCOMPARE(listing(favorites), QStringList{"Studio A"});
}

void tst_Package::installNameClash()
{
    QTemporaryDir dir;
    const QString favorites = dir.filePath("favorites");
    QVERIFY(QDir().mkpath(favorites));
    const QString package = dir.filePath("Live.pkg");
    QVERIFY(writeAll(package, pkgHeader() + pkgEntry("x.q9", presetImage("X"))));
    tcIniStore store(dir.filePath("q9.ini"), tcIniStore::XmlMode);
    // A name recorded in the store is taken even with no folder on disk, so the first install goes
    // to "Live (2)".
    QCOMPARE(pkg_list_add(store, "Live"), 0);

    QString name;
    QCOMPARE(pkg_install(store, favorites, package, nullptr, &name), 0);
    QCOMPARE(name, QString("Live (2)"));
    // An ordinary folder of the name is taken too.
    QVERIFY(QDir(favorites).mkdir("Live (3)"));
    // The search passes over (3) because a folder of that name exists, even though the store does
    // not know it.
    QCOMPARE(pkg_install(store, favorites, package, nullptr, &name), 0);
    QCOMPARE(name, QString("Live (4)"));
    // Numbers run up to 9 and no further.
    for (int n = 5; n <= 9; ++n) {
        QCOMPARE(pkg_install(store, favorites, package, nullptr, &name), 0);
        QCOMPARE(name, QString("Live (%1)").arg(n));
    }
    tcPackage::InstallError error{};
    // With (2) to (9) taken, the next install fails rather than using (10). The name pointer is
    // left out here and the error pointer was null before, so both are optional.
    QCOMPARE(pkg_install(store, favorites, package, &error), -1);
    QCOMPARE(error, tcPackage::InstallError::NoFreeName);
    // "Live (3)" is not counted, because it is a folder the install did not make.
    QCOMPARE(pkg_list(store).size(), 8); // Live, (2), (4) to (9)
}

void tst_Package::refusedPackages_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<int>("error");
    // A valid entry, put first in some rows so that a later bad entry must still undo the whole
    // install.
    const QByteArray good = pkgEntry("ok.q9", presetImage("OK"));
    using E = tcPackage::InstallError;
    // Only the signature differs, which gives NotAPackage rather than Corrupt.
    QTest::newRow("wrong magic") << QByteArray(le32(0x12345678) + QByteArray(12, '\0') + good)
                                 << int(E::NotAPackage);
    // These are the first three bytes of the signature as le32 writes them, so a file cut inside
    // its header counts as corrupt, not as a foreign file.
    QTest::newRow("short header") << QByteArray("\xBB\xBB\xAA", 3) << int(E::Corrupt);
    // The valid first file must not stay on disk when the second entry is refused.
    QTest::newRow("parent part") << QByteArray(pkgHeader() + good + pkgEntry("../evil.q9", "x"))
                                 << int(E::UnsafePath);
    // A ".." that climbs out after a folder part is refused, just like one at the start.
    QTest::newRow("parent inside") << QByteArray(pkgHeader() + pkgEntry("a/../../evil.q9", "x"))
                                   << int(E::UnsafePath);
    QTest::newRow("absolute") << QByteArray(pkgHeader() + pkgEntry("/tmp/evil.q9", "x"))
                              << int(E::UnsafePath);
    // A drive letter without a slash is refused, like an absolute path.
    QTest::newRow("drive") << QByteArray(pkgHeader() + pkgEntry("C:evil.q9", "x"))
                           << int(E::UnsafePath);
    // A backslash is treated as a separator, so "..\\" counts as a parent part.
    QTest::newRow("backslash") << QByteArray(pkgHeader() + pkgEntry("..\\evil.q9", "x"))
                               << int(E::UnsafePath);
    // An empty part between two slashes is refused.
    QTest::newRow("empty part") << QByteArray(pkgHeader() + pkgEntry("a//b.q9", "x"))
                                << int(E::UnsafePath);
    // A 1024-byte path is refused as too long.
    QTest::newRow("too long") << QByteArray(pkgHeader() + pkgEntry(QByteArray(1024, 'a'), "x"))
                              << int(E::UnsafePath);
    // "a" is written as a file, and then "a/b.q9" needs "a" to be a folder.
    QTest::newRow("file then folder of its name")
        << QByteArray(pkgHeader() + pkgEntry("a", "x") + pkgEntry("a/b.q9", "y"))
        << int(E::UnsafePath);
    // Eight header bytes with magic 0 and path length 5. The wrong magic is what makes the entry
    // corrupt.
    QTest::newRow("second entry magic")
        << QByteArray(pkgHeader() + good + QByteArray("\x00\x00\x05\x00\x00\x00\x00\x00", 8))
        << int(E::Corrupt);
    // Only two of the eight header bytes follow the first entry.
    QTest::newRow("cut entry header") << QByteArray(pkgHeader() + good + le16(0xABCD))
                                      << int(E::Corrupt);
    // The header gives a path length of 20, but only two bytes follow.
    QTest::newRow("cut path") << QByteArray(pkgHeader() + le16(0xABCD) + le16(20) + le32(0) + "ab")
                              << int(E::Corrupt);
}

void tst_Package::refusedPackages()
{
    QFETCH(QByteArray, package);
    QFETCH(int, error);
    QTemporaryDir dir;
    const QString favorites = dir.filePath("favorites");
    QVERIFY(QDir().mkpath(favorites));
    const QString file = dir.filePath("Bad.pkg");
    QVERIFY(writeAll(file, package));
    tcIniStore store(dir.filePath("q9.ini"), tcIniStore::XmlMode);

    tcPackage::InstallError reason{};
    QCOMPARE(pkg_install(store, favorites, file, &reason), -1);
    QCOMPARE(int(reason), error);
    // Nothing is left in the favorites folder, nothing is recorded, nothing written outside.
    QCOMPARE(listing(favorites), QStringList());
    QVERIFY(pkg_list(store).isEmpty());
    // Only the package and the favorites folder remain, so no work folder or file was put beside
    // favorites.
    QCOMPARE(listing(dir.path()), (QStringList{"Bad.pkg", "favorites"}));
    // Passes when the file is absent or the row is not an unsafe-path row.
    QVERIFY(!QFile::exists("/tmp/evil.q9") || error != int(tcPackage::InstallError::UnsafePath));
    if (reason == tcPackage::InstallError::NotAPackage) {
        // The text is checked only for this reason.
        QCOMPARE(pkg_install_error_text(reason), QString("This is not an Q9 preset package."));
    }
}

void tst_Package::buildFailures()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("src")));
    QVERIFY(writeAll(dir.filePath("src/a.q9"), presetImage("A")));
    // A missing folder, and a package file in a folder that does not exist.
    QCOMPARE(pkg_build(dir.filePath("x.pkg"), dir.filePath("missing")), -1);
    // The package's folder is not created on the way.
    QCOMPARE(pkg_build(dir.filePath("no/such/x.pkg"), dir.filePath("src")), -1);
    // A package path that is a link is never written through.
    QVERIFY(writeAll(dir.filePath("target"), "keep"));
    QVERIFY(QFile::link(dir.filePath("target"), dir.filePath("link.pkg")));
    // The build refuses a package path that is a link, and the target keeps its four bytes.
    QCOMPARE(pkg_build(dir.filePath("link.pkg"), dir.filePath("src")), -1);
    QCOMPARE(readAll(dir.filePath("target")), QByteArray("keep"));
}

void tst_Package::factoryRoundTrip()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("factory.fpp");
    // The slots are out of order on purpose. 79 is the highest slot accepted, because
    // corruptFactoryPackages refuses 80.
    const QList<int> slotList{4, 0, 79};
    QList<int> asked;
    // The source is called with the entry index and the slot, and fills in the name and the image.
    // Returning true lets the write go on.
    const int rc = fpp_write(file, slotList, [&](int index, int slot, tcFppSource &entry) {
        asked << index;
        entry.name = QByteArray("Preset ") + QByteArray::number(slot);
        entry.image = presetImage(entry.name.constData(), 0x0100, uint32_t(10 + slot));
        return true;
    });
    QCOMPARE(rc, 0);
    // One call per slot, in list order.
    QCOMPARE(asked, (QList<int>{0, 1, 2}));
    // The slots come back in the order given, not sorted.
    QCOMPARE(fpp_list_slots(file), slotList);

    std::vector<tcFppEntry> entries;
    int count = 0;
    // The entry count is also reported through the optional out pointer.
    QCOMPARE(fpp_read(file, entries, &count), tcFppReadResult::Ok);
    QCOMPARE(count, 3);
    QCOMPARE(int(entries.size()), 3);
    for (int i = 0; i < 3; ++i) {
        const tcFppEntry &entry = entries[size_t(i)];
        QCOMPARE(entry.slot, slotList[i]);
        QCOMPARE(entry.name, QByteArray("Preset ") + QByteArray::number(slotList[i]));
        QCOMPARE(QByteArray(entry.summary.name_text().c_str()), entry.name);
        // The position read back is 10 + slot: slot 79 gives 89.
        QCOMPARE(entry.settings->pos(0x0100), uint32_t(10 + slotList[i]));
        // The summary checksum agrees with the decoded settings, so the written summary was built
        // from the written image.
        QCOMPARE(entry.summary.crc_plain, entry.settings->crc_plain());
        QCOMPARE(entry.summary.reserved3, 0u);
        QCOMPARE(int(entry.summary.block_a[0]), 0);
    }

    // A source that gives up leaves no file.
    const QString gaveUp = dir.filePath("cancelled.fpp");
    QCOMPARE(fpp_write(gaveUp, {1, 2}, [](int index, int, tcFppSource &entry) {
                 entry.image = presetImage("x");
                 // The source returns false on the second call, so the write fails and the first
                 // entry's output is not left on disk.
                 return index == 0;
             }),
             -1);
    QVERIFY(!QFile::exists(gaveUp));
}

void tst_Package::factoryReservedSlot()
{
    // Names are one-based with three digits: slot 2 gives 003 and slot 79 gives 080.
    QCOMPARE(fpp_reserved_name(2), QByteArray("Factory Reserved 003"));
    QCOMPARE(fpp_reserved_name(79), QByteArray("Factory Reserved 080"));
    QTemporaryDir dir;
    const QString file = dir.filePath("reserved.fpp");
    QCOMPARE(fpp_write(file, {2},
                       [](int, int slot, tcFppSource &entry) {
                           entry.name = fpp_reserved_name(slot);
                           entry.image = fpp_reserved_image(slot);
                           return true;
                       }),
             0);
    std::vector<tcFppEntry> entries;
    QCOMPARE(fpp_read(file, entries), tcFppReadResult::Ok);
    QCOMPARE(int(entries.size()), 1);
    QCOMPARE(entries[0].slot, 2);
    QCOMPARE(entries[0].name, QByteArray("Factory Reserved 003"));
    // The reserved image decodes to settings whose checksums match a default-constructed SETTINGS.
    const SETTINGS defaults;
    QCOMPARE(entries[0].summary.crc_plain, defaults.crc_plain());
    QCOMPARE(entries[0].summary.crc_follow, defaults.crc_follow());
}

void tst_Package::corruptFactoryPackages_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<tcFppReadResult>("result");
    QTest::addColumn<QString>("firstMessage");
    // A valid first entry for slot 0, shared by the rows that break the second entry.
    const QByteArray one = fppEntry(0, "One", presetImage("One"));
    const QString corrupt = "The specified factory preset package file appears to be corrupt.";
    QTest::newRow("empty") << QByteArray() << tcFppReadResult::TooShort
                           << "File is too short to be a factory preset package file.";
    // A preset package signature in a factory package gives BadSignature.
    QTest::newRow("signature") << QByteArray(le32(0xAAAABBBB) + QByteArray(16, '\0') + one)
                               << tcFppReadResult::BadSignature
                               << "This is not an Q9 factory preset package. (bad signature)";
    // Magic 0x1234 on the second entry gives BadEntryMagic even though the first entry is fine.
    QTest::newRow("second entry magic")
        << QByteArray(fppHeader(2) + one + fppEntry(1, "Two", presetImage("Two"), 0x1234))
        << tcFppReadResult::BadEntryMagic << "This is not an Q9 factory preset.";
    // Only two bytes of the second entry header are present.
    QTest::newRow("cut entry header") << QByteArray(fppHeader(2) + one + le16(0xACEF))
                                      << tcFppReadResult::Corrupt << corrupt;
    // Slot 80 lies past the accepted range of 0 to 79.
    QTest::newRow("slot 80") << QByteArray(fppHeader(1) + fppEntry(80, "X", presetImage("X")))
                             << tcFppReadResult::Corrupt << corrupt;
    // The header is sound, but the image is not a preset encoding.
    QTest::newRow("not a preset image")
        << QByteArray(fppHeader(1) + fppEntry(3, "X", "SOMETHING ELSE:X: \nxx"))
        << tcFppReadResult::Corrupt << corrupt;
    // chopped(12) removes the last twelve bytes, which lie in the second image, so its stated
    // length runs past the end of the file.
    QTest::newRow("second image cut short")
        << QByteArray(fppHeader(2) + one + fppEntry(1, "Two", presetImage("Two", 0x0100, 7)))
               .chopped(12)
        << tcFppReadResult::Corrupt << corrupt;
    // The name length of 500 runs past the two bytes that follow.
    QTest::newRow("name longer than the rest")
        << QByteArray(fppHeader(1) + le16(0xACEF) + le16(500) + le32(0) + le16(1) + le16(0) + "ab")
        << tcFppReadResult::Corrupt << corrupt;
}

void tst_Package::corruptFactoryPackages()
{
    QFETCH(QByteArray, file);
    QFETCH(tcFppReadResult, result);
    QFETCH(QString, firstMessage);
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.fpp");
    QVERIFY(writeAll(path, file));
    std::vector<tcFppEntry> entries;
    QCOMPARE(fpp_read(path, entries), result);
    QVERIFY(entries.empty()); // nothing read is kept, so nothing would be sent
    // value(0) gives an empty string when the list is empty, so a missing message fails the
    // comparison instead of crashing.
    QCOMPARE(fpp_read_messages(result).value(0), firstMessage);
    // A bad entry magic adds the corrupt-file text as a second message.
    if (result == tcFppReadResult::BadEntryMagic) {
        QCOMPARE(fpp_read_messages(result).value(1),
                 QString("The specified factory preset package file appears to be corrupt."));
    }
    // Listing looks at the entry headers only, so it still lists an entry whose image is bad.
    const bool headersGood = QByteArray(QTest::currentDataTag()) == "not a preset image" ||
                             QByteArray(QTest::currentDataTag()) == "name longer than the rest" ||
                             QByteArray(QTest::currentDataTag()) == "second image cut short";
    // For the other rows the listing is empty, even when the first entry's header was sound; slot
    // 80 fails the listing too.
    QCOMPARE(fpp_list_slots(path).isEmpty(), !headersGood);
}

void tst_Package::slotRanges_data()
{
    QTest::addColumn<QList<int>>("slotList");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plural");
    // Zero-based slots are shown one-based. Three or more consecutive slots make a range, while
    // two stay separate: 0,1,2 gives 1-3 and 6,7 gives 7,8.
    QTest::newRow("mixed runs") << QList<int>{0, 1, 2, 4, 6, 7} << "1-3,5,7,8" << true;
    QTest::newRow("single") << QList<int>{4} << "5" << false;
    QTest::newRow("pair") << QList<int>{9, 10} << "10,11" << true;
    QTest::newRow("two apart") << QList<int>{0, 79} << "1,80" << true;
    // The slots are sorted and repeats dropped before grouping, so 5,6,7 gives 6-8. Three distinct
    // slots count as plural.
    QTest::newRow("unsorted with repeats") << QList<int>{7, 5, 6, 5, 7} << "6-8" << true;
    // An empty list gives empty text, and plural is false.
    QTest::newRow("none") << QList<int>{} << "" << false;
}

void tst_Package::slotRanges()
{
    QFETCH(QList<int>, slotList);
    QFETCH(QString, text);
    QFETCH(bool, plural);
    // Starts opposite to the expected value, so the test fails unless the call sets it.
    bool many = !plural;
    QCOMPARE(slot_ranges_text(slotList, &many), text);
    QCOMPARE(many, plural);
}

QTEST_GUILESS_MAIN(tst_Package)
#include "tst_package.moc"
