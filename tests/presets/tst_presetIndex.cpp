/*
 * Tests for the per-folder preset index (a text file named q9_pset_idx.txt holding one file name
 * per line) and for the installed package list kept in the ini store. Each test builds a temporary
 * folder, writes preset files or raw index bytes directly, calls the idx_*, folder_list_presets or
 * pkg_* functions, and compares the returned lists or the index file's exact bytes. Listing puts
 * indexed files first in index order, then appends unindexed ones and writes them into the index.
 * Edits that change nothing leave the file's bytes untouched. Package tests cover the
 * semicolon-separated "packages" text under PRESETS and how paths below a favorites folder map to
 * a top name and a package flag.
 */
#include "tcIniStore.h"
#include "tcPackage.h"
#include "tcPackageList.h"
#include "tcFileName.h"
#include "tcPresetFile.h"
#include "tcPresetIndex.h"
#include "tcTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Writes a minimal one-line preset header. A failing QVERIFY here returns only from this helper,
// so the calling test records the failure and goes on.
void touch(const QString &path)
{
    QVERIFY(writeAll(path, "BRANTHOLME Q9 PRESET:x: \n"));
}

// Tests read this file's raw bytes before and after a call, to prove whether that call rewrote the
// index.
QString indexOf(const QString &folder)
{
    return QDir(folder).filePath("q9_pset_idx.txt");
}

} // namespace

class tst_PresetIndex : public QObject
{
    Q_OBJECT

private slots:
    void listingFollowsTheIndex();
    void missingFilesStayIndexed();
    void indexLineEndsAndDuplicates();
    void namesNeverLeaveTheFolder();
    void aFileNameWithALineBreakStaysOutOfTheIndex();
    void pipesAndDevicesNeverBlock();
    void indexEdits_data();
    void indexEdits();
    void noOpEditsLeaveTheFileAlone();
    void indexWriteFailure();
    void longLinesAreSkippedAndTheRestKept();
    void aLargeIndexIsNeverCut();
    void anIndexTooLargeToRewriteIsLeftAlone();
    void linksAreNeitherListedNorIndexed();
    void manyNamesInOnePass();
    void packageList();
    void packageNamesAreChecked();
    void topNameAndInPackage_data();
    void topNameAndInPackage();
    void packageRoot();
    void treeWithPackageFlags();
};

void tst_PresetIndex::listingFollowsTheIndex()
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    for (const char *name : {"a.q9", "b.q9", "c.q9"}) {
        touch(QDir(folder).filePath(name));
    }
    // Neither a non-preset file nor a folder whose name ends in .q9 may show up in the listing
    // below.
    QVERIFY(writeAll(QDir(folder).filePath("readme.txt"), "not a preset"));
    QVERIFY(QDir(folder).mkdir("sub.q9")); // a folder, not a preset file
    QCOMPARE(idx_write(folder, {"b.q9", "a.q9"}), 0);
    // The listing takes b and a in index order, then appends c, which the index lacks; the index
    // then holds c as well.
    QCOMPARE(folder_list_presets(folder), (QStringList{"b.q9", "a.q9", "c.q9"}));
    QCOMPARE(idx_read(folder), (QStringList{"b.q9", "a.q9", "c.q9"}));
    // Listing again changes nothing.
    const QByteArray before = readAll(indexOf(folder));
    QCOMPARE(folder_list_presets(folder), (QStringList{"b.q9", "a.q9", "c.q9"}));
    QCOMPARE(readAll(indexOf(folder)), before);

    // Without an index every file is new and gets indexed.
    QTemporaryDir fresh;
    touch(QDir(fresh.path()).filePath("x.q9"));
    // A folder without an index file reads as an empty list, not an error.
    QVERIFY(idx_read(fresh.path()).isEmpty());
    QCOMPARE(folder_list_presets(fresh.path()), QStringList{"x.q9"});
    QCOMPARE(idx_read(fresh.path()), QStringList{"x.q9"});
}

void tst_PresetIndex::missingFilesStayIndexed()
{
    QTemporaryDir dir;
    touch(dir.filePath("a.q9"));
    QCOMPARE(idx_write(dir.path(), {"gone.q9", "a.q9"}), 0);
    // A name the index keeps but the disk lacks is not listed, yet listing does not drop it from
    // the index.
    QCOMPARE(folder_list_presets(dir.path()), QStringList{"a.q9"});
    QCOMPARE(idx_read(dir.path()), (QStringList{"gone.q9", "a.q9"}));
}

void tst_PresetIndex::indexLineEndsAndDuplicates()
{
    QTemporaryDir dir;
    touch(dir.filePath("a.q9"));
    touch(dir.filePath("b.q9"));
    // CR LF, a lone CR and a lone LF all end a line; the empty lines between them are dropped on
    // reading, while duplicate names are kept.
    QVERIFY(writeAll(indexOf(dir.path()), "b.q9\r\n\r\n\na.q9\r\nb.q9\r\na.q9"));
    QCOMPARE(idx_read(dir.path()), (QStringList{"b.q9", "a.q9", "b.q9", "a.q9"}));
    // Each file is listed once, and nothing is new, so the index is not rewritten.
    QCOMPARE(folder_list_presets(dir.path()), (QStringList{"b.q9", "a.q9"}));
    QCOMPARE(readAll(indexOf(dir.path())), QByteArray("b.q9\r\n\r\n\na.q9\r\nb.q9\r\na.q9"));
    // A removal takes every copy and writes the index anew.
    QCOMPARE(idx_remove(dir.path(), "b.q9"), 0);
    QCOMPARE(idx_read(dir.path()), (QStringList{"a.q9", "a.q9"}));
}

void tst_PresetIndex::namesNeverLeaveTheFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("fav");
    QVERIFY(QDir().mkpath(folder + "/sub"));
    touch(dir.filePath("outside.q9"));
    touch(folder + "/sub/inner.q9");
    touch(folder + "/own.q9");
    // The relative, backslash, dot, dot-dot and absolute entries are not plain names. Listing
    // passes over them, so only own.q9 is listed, even though sub/inner.q9 and the outside file
    // exist.
    const QStringList lines{
        "../outside.q9", "sub/inner.q9", "sub\\inner.q9", "..", ".", dir.filePath("outside.q9"),
        "own.q9"};
    QCOMPARE(idx_write(folder, lines), 0);
    QCOMPARE(folder_list_presets(folder), QStringList{"own.q9"});
    QCOMPARE(idx_read(folder), lines); // passed over, not dropped

    // Edits with a name that is not plain return -1, and the index stays exactly as written, as
    // the compare after them shows.
    QCOMPARE(idx_add(folder, "../evil.q9"), -1);
    QCOMPARE(idx_add(folder, "a/b.q9"), -1);
    QCOMPARE(idx_add(folder, "two\nlines.q9"), -1);
    QCOMPARE(idx_add(folder, ""), -1);
    QCOMPARE(idx_rename(folder, "own.q9", ".."), -1);
    QCOMPARE(idx_read(folder), lines);
    // An embedded NUL is refused, while a name that only begins with two dots is accepted; the
    // check refuses just a bare "..".
    QVERIFY(!tcIsPlainFileName(QString::fromLatin1("x\0y", 3)));
    QVERIFY(tcIsPlainFileName("Vocal 1.q9"));
    QVERIFY(tcIsPlainFileName("..q9"));
}

void tst_PresetIndex::aFileNameWithALineBreakStaysOutOfTheIndex()
{
    // A line-based index cannot hold such a name: written, it would turn into two lines that
    // name nothing, and every listing would append them again.
    QTemporaryDir dir;
    touch(dir.filePath("a.q9"));
    touch(dir.filePath("two\nlines.q9"));
    touch(dir.filePath("cr\rname.q9"));
    // Names holding LF or CR are listed, after the indexed a.q9, but never written to the index.
    const QStringList listed = folder_list_presets(dir.path());
    QCOMPARE(listed.size(), 3);
    QCOMPARE(listed.first(), QString("a.q9"));
    QVERIFY(listed.contains("two\nlines.q9"));
    QVERIFY(listed.contains("cr\rname.q9"));
    QCOMPARE(idx_read(dir.path()), QStringList{"a.q9"});
    const QByteArray before = readAll(indexOf(dir.path()));
    // A second listing returns the same list and leaves the index bytes alone, so those names are
    // not appended again each time.
    QCOMPARE(folder_list_presets(dir.path()), listed);
    QCOMPARE(readAll(indexOf(dir.path())), before);
}

// A pipe without a writer, or a device, under a preset's, an index's or a package's name (a link
// in the favorites can point anywhere): nothing lists it as a preset, and every reader refuses it
// at once instead of blocking the program for good.
void tst_PresetIndex::pipesAndDevicesNeverBlock()
{
    QTemporaryDir dir;
    touch(dir.filePath("a.q9"));
    const QString pipe = dir.filePath("pipe.q9");
    // A FIFO with no writer would block a plain open for reading. Every call below must return at
    // once for the test to finish.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY(QFile::link(pipe, dir.filePath("link.q9")));
    QVERIFY(QFile::link("/dev/zero", dir.filePath("zero.q9")));
    // The pipe, the link to it and the link to /dev/zero are neither listed nor indexed.
    QCOMPARE(folder_list_presets(dir.path()), QStringList{"a.q9"});
    QCOMPARE(idx_read(dir.path()), QStringList{"a.q9"});

    for (const char *name : {"pipe.q9", "link.q9", "zero.q9"}) {
        PSET_SUMMARY summary;
        SETTINGS settings;
        // Both the full reader and the summary reader must report failure on each of the three
        // names.
        QVERIFY2(pset_read(dir.filePath(name), summary, settings) != 0, name);
        QVERIFY2(pset_read_summary(dir.filePath(name), summary) != 0, name);
    }

    QTemporaryDir piped;
    // An index file that is itself a FIFO reads as an empty list instead of hanging.
    QCOMPARE(::mkfifo(QFile::encodeName(piped.filePath("q9_pset_idx.txt")).constData(), 0600), 0);
    QVERIFY(idx_read(piped.path()).isEmpty());

    const QString favorites = dir.filePath("favorites");
    QVERIFY(QDir().mkpath(favorites));
    tcIniStore store(dir.filePath("q9.ini"), tcIniStore::XmlMode);
    const QString package = dir.filePath("Live.pkg");
    // A package name that links to the pipe makes install fail with -1, and both package readers
    // refuse it.
    QVERIFY(QFile::link(pipe, package));
    QCOMPARE(pkg_install(store, favorites, package), -1);
    QVERIFY(fpp_list_slots(pipe).isEmpty());
    std::vector<tcFppEntry> entries;
    QCOMPARE(fpp_read(pipe, entries), tcFppReadResult::Unopenable);
}

void tst_PresetIndex::indexEdits_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("after");
    // b.q9 appears twice, so the rows can check which copy rename and move act on. For example,
    // "down first copy" moves the b at position 1 past c, giving a, c, b, b.
    const QStringList start{"a.q9", "b.q9", "c.q9", "b.q9"};
    QTest::newRow("add new") << "add"
                             << "d.q9" << QStringList{"a.q9", "b.q9", "c.q9", "b.q9", "d.q9"};
    QTest::newRow("add present") << "add"
                                 << "c.q9" << start;
    QTest::newRow("remove all copies") << "remove"
                                       << "b.q9" << QStringList{"a.q9", "c.q9"};
    QTest::newRow("remove absent") << "remove"
                                   << "x.q9" << start;
    QTest::newRow("rename first copy") << "rename"
                                       << "b.q9" << QStringList{"a.q9", "B.q9", "c.q9", "b.q9"};
    QTest::newRow("rename absent") << "rename"
                                   << "x.q9" << start;
    QTest::newRow("up") << "up"
                        << "c.q9" << QStringList{"a.q9", "c.q9", "b.q9", "b.q9"};
    QTest::newRow("up first") << "up"
                              << "a.q9" << start;
    QTest::newRow("up absent") << "up"
                               << "x.q9" << start;
    QTest::newRow("down") << "down"
                          << "a.q9" << QStringList{"b.q9", "a.q9", "c.q9", "b.q9"};
    QTest::newRow("down first copy") << "down"
                                     << "b.q9" << QStringList{"a.q9", "c.q9", "b.q9", "b.q9"};
    QTest::newRow("down absent") << "down"
                                 << "x.q9" << start;
    // Name matching is case sensitive: removing A.q9 leaves a.q9 in place.
    QTest::newRow("case matters") << "remove"
                                  << "A.q9" << start;
}

void tst_PresetIndex::indexEdits()
{
    QFETCH(QString, operation);
    QFETCH(QString, name);
    QFETCH(QStringList, after);
    QTemporaryDir dir;
    QCOMPARE(idx_write(dir.path(), {"a.q9", "b.q9", "c.q9", "b.q9"}), 0);
    // The result starts at -2, so an operation string that matches no branch fails the compare
    // below.
    int result = -2;
    if (operation == "add") {
        result = idx_add(dir.path(), name);
    } else if (operation == "remove") {
        result = idx_remove(dir.path(), name);
    } else if (operation == "rename") {
        result = idx_rename(dir.path(), name, "B.q9");
    } else if (operation == "up") {
        result = idx_move_up(dir.path(), name);
    } else if (operation == "down") {
        result = idx_move_down(dir.path(), name);
    }
    QCOMPARE(result, 0);
    QCOMPARE(idx_read(dir.path()), after);
}

void tst_PresetIndex::noOpEditsLeaveTheFileAlone()
{
    // CR LF line ends would be rewritten as plain line feeds here, so unchanged bytes prove that
    // nothing was written.
    QTemporaryDir dir;
    // The file ends in CR LF on purpose: any rewrite would change these bytes.
    const QByteArray original = "first.q9\r\nmiddle.q9\r\nlast.q9\r\n";
    QVERIFY(writeAll(indexOf(dir.path()), original));
    // Moving the first name up, moving the last down, renaming or removing an absent name, and
    // adding a present one all return 0 without writing.
    QCOMPARE(idx_move_up(dir.path(), "first.q9"), 0);
    QCOMPARE(idx_move_down(dir.path(), "last.q9"), 0);
    QCOMPARE(idx_rename(dir.path(), "absent.q9", "x.q9"), 0);
    QCOMPARE(idx_add(dir.path(), "middle.q9"), 0);
    QCOMPARE(idx_remove(dir.path(), "absent.q9"), 0);
    QCOMPARE(readAll(indexOf(dir.path())), original);
    // A real move does rewrite, as the new order read back shows.
    QCOMPARE(idx_move_up(dir.path(), "last.q9"), 0);
    QCOMPARE(idx_read(dir.path()), (QStringList{"first.q9", "last.q9", "middle.q9"}));
}

void tst_PresetIndex::indexWriteFailure()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("no/such/folder");
    // In a folder that does not exist, writes and adds fail with -1, while reads and listings just
    // return empty.
    QCOMPARE(idx_write(missing, {"a.q9"}), -1);
    QCOMPARE(idx_add(missing, "a.q9"), -1);
    QVERIFY(idx_read(missing).isEmpty());
    QVERIFY(folder_list_presets(missing).isEmpty());
}

void tst_PresetIndex::longLinesAreSkippedAndTheRestKept()
{
    QTemporaryDir dir;
    touch(dir.filePath("a.q9"));
    touch(dir.filePath("b.q9"));
    // A line one byte longer than PsetIndexLineLimit is skipped, and the names on both sides of it
    // are still read in order.
    const QByteArray noise(PsetIndexLineLimit + 1, 'x');
    QVERIFY(writeAll(indexOf(dir.path()), "b.q9\n" + noise + "\na.q9\n"));
    QCOMPARE(idx_read(dir.path()), (QStringList{"b.q9", "a.q9"}));
    QCOMPARE(folder_list_presets(dir.path()), (QStringList{"b.q9", "a.q9"}));
    // A line of exactly the limit is still a line.
    const QByteArray longest(PsetIndexLineLimit, 'y');
    // A line of exactly PsetIndexLineLimit bytes counts as a name.
    QVERIFY(writeAll(indexOf(dir.path()), longest + "\nb.q9"));
    QCOMPARE(idx_read(dir.path()), (QStringList{QString::fromLatin1(longest), "b.q9"}));
}

// An index of more than 4 MiB (a folder of a hundred thousand presets): every line counts, and
// a change writes every line back.
void tst_PresetIndex::aLargeIndexIsNeverCut()
{
    QTemporaryDir dir;
    QByteArray text;
    QStringList names;
    // Names are appended until the text passes 5 MiB, which is more than 4 MiB.
    for (int i = 0; text.size() < 5 * 1024 * 1024; ++i) {
        const QByteArray name = QByteArray("Preset number ") + QByteArray::number(i) + ".q9";
        names.append(QString::fromLatin1(name));
        text += name + '\n';
    }
    QVERIFY(writeAll(indexOf(dir.path()), text));
    QCOMPARE(idx_read(dir.path()).size(), names.size());
    QCOMPARE(idx_add(dir.path(), "new.q9"), 0);
    // The add appends "new.q9\n" after every original byte, so no line of the large file was cut.
    QCOMPARE(readAll(indexOf(dir.path())), text + "new.q9\n");
    QCOMPARE(idx_move_up(dir.path(), names.last()), 0);
    const QStringList read = idx_read(dir.path());
    QCOMPARE(read.size(), names.size() + 1);
    // After the move, the last original name sits at names.size() - 2, one place above where it
    // was, and new.q9 stays last.
    QCOMPARE(read.at(names.size() - 2), names.last());
}

void tst_PresetIndex::anIndexTooLargeToRewriteIsLeftAlone()
{
    QTemporaryDir dir;
    touch(dir.filePath("a.q9"));
    {
        QFile index(indexOf(dir.path()));
        QVERIFY(index.open(QIODevice::WriteOnly));
        QVERIFY(index.write("a.q9\n") == 5);
        // The resize takes the file PsetIndexSizeLimit + 100 bytes past its first line, so it is
        // over the limit.
        QVERIFY(index.resize(PsetIndexSizeLimit + 100)); // the rest reads as NUL bytes
    }
    QString reason;
    // The add refuses with -1, gives a reason naming 64 MiB, and the size check after it shows the
    // file was not touched.
    QCOMPARE(idx_add(dir.path(), "b.q9", &reason), -1);
    QVERIFY2(reason.contains("larger than 64 MiB"), qPrintable(reason));
    QCOMPARE(QFileInfo(indexOf(dir.path())).size(), PsetIndexSizeLimit + 100);
    touch(dir.filePath("b.q9"));
    // Listing still returns both files, b after a, but the unchanged size shows that b was not
    // written into the oversized index.
    QCOMPARE(folder_list_presets(dir.path()), (QStringList{"a.q9", "b.q9"}));
    QCOMPARE(QFileInfo(indexOf(dir.path())).size(), PsetIndexSizeLimit + 100);
}

// A link in a favorites folder can point at any readable file: it is no preset of the folder.
void tst_PresetIndex::linksAreNeitherListedNorIndexed()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("favorites");
    QVERIFY(QDir().mkpath(folder));
    touch(QDir(folder).filePath("plain.q9"));
    touch(dir.filePath("outside.q9"));
    QVERIFY(QFile::link(dir.filePath("outside.q9"), QDir(folder).filePath("link.q9")));
    QVERIFY(QFile::link(dir.filePath("outside.q9"), QDir(folder).filePath("indexed.q9")));
    QVERIFY(writeAll(indexOf(folder), "indexed.q9\n"));
    // Only the plain file is listed. The link named in the index stays in the index but is not
    // listed, and the other link is never added.
    QCOMPARE(folder_list_presets(folder), QStringList{"plain.q9"});
    QCOMPARE(idx_read(folder), (QStringList{"indexed.q9", "plain.q9"}));
    QVERIFY(!idx_read(folder).contains("link.q9"));
}

void tst_PresetIndex::manyNamesInOnePass()
{
    QTemporaryDir dir;
    QVERIFY(writeAll(indexOf(dir.path()), "a.q9\nb.q9\nc.q9\nd.q9\n"));
    // The batch add skips a.q9, which is present, and adds e.q9 once though it is given twice, in
    // one write.
    QCOMPARE(idx_add_all(dir.path(), {"e.q9", "a.q9", "f.q9", "e.q9"}), 0);
    QCOMPARE(idx_read(dir.path()), (QStringList{"a.q9", "b.q9", "c.q9", "d.q9", "e.q9", "f.q9"}));
    // As idx_move_up of c, then d, then a: c d a b... each from where it is then.
    QCOMPARE(idx_move_all(dir.path(), {"c.q9", "d.q9", "a.q9"}, true), 0);
    QCOMPARE(idx_read(dir.path()), (QStringList{"a.q9", "c.q9", "d.q9", "b.q9", "e.q9", "f.q9"}));
    // f is already last, so moving it down does nothing; e then moves past f.
    QCOMPARE(idx_move_all(dir.path(), {"f.q9", "e.q9"}, false), 0); // f is last: e moves
    QCOMPARE(idx_read(dir.path()), (QStringList{"a.q9", "c.q9", "d.q9", "b.q9", "f.q9", "e.q9"}));
    // zz.q9 is absent and is ignored, while a.q9 and f.q9 are removed.
    QCOMPARE(idx_remove_all(dir.path(), {"a.q9", "f.q9", "zz.q9"}), 0);
    QCOMPARE(idx_read(dir.path()), (QStringList{"c.q9", "d.q9", "b.q9", "e.q9"}));
    // The same moves one at a time give the same order.
    QTemporaryDir one;
    QVERIFY(writeAll(indexOf(one.path()), "a.q9\nb.q9\nc.q9\nd.q9\ne.q9\nf.q9\n"));
    for (const char *name : {"c.q9", "d.q9", "a.q9"}) {
        QCOMPARE(idx_move_up(one.path(), name), 0);
    }
    QCOMPARE(idx_read(one.path()), (QStringList{"a.q9", "c.q9", "d.q9", "b.q9", "e.q9", "f.q9"}));
}

void tst_PresetIndex::packageList()
{
    QTemporaryDir dir;
    tcIniStore store(dir.filePath("q9.ini"), tcIniStore::XmlMode);
    // An empty store yields no packages, and an empty name is never contained.
    QVERIFY(pkg_list(store).isEmpty());
    QVERIFY(!pkg_list_contains(store, "Studio"));
    QVERIFY(!pkg_list_contains(store, ""));

    // The stored text holds an empty entry between two names.
    store.setText("PRESETS", "packages", "Studio;;Live");
    QVERIFY(pkg_list_contains(store, "Studio"));
    QVERIFY(pkg_list_contains(store, "Live"));
    // Matching is by the whole entry and by case: neither "live" nor the prefix "Stud" counts.
    QVERIFY(!pkg_list_contains(store, "live"));
    QVERIFY(!pkg_list_contains(store, "Stud"));
    // Adding a name that is present leaves the text byte-identical, empty entry included.
    QCOMPARE(pkg_list_add(store, "Live"), 0);
    QCOMPARE(store.getText("PRESETS", "packages", ""), std::string("Studio;;Live"));
    // A removal writes the list anew, which drops the empty entry and leaves "Live".
    QCOMPARE(pkg_list_remove(store, "Studio"), 0);
    QCOMPARE(store.getText("PRESETS", "packages", ""), std::string("Live"));
    QCOMPARE(pkg_list_add(store, "Live (2)"), 0);
    QCOMPARE(store.getText("PRESETS", "packages", ""), std::string("Live;Live (2)"));
    QCOMPARE(pkg_list_remove(store, "Live"), 0);
    QCOMPARE(pkg_list_remove(store, "Live (2)"), 0);
    // Reading with a default of "?" still gives "", so the last removal stored an empty string.
    QCOMPARE(store.getText("PRESETS", "packages", "?"), std::string(""));
    QCOMPARE(pkg_list_add(store, "First"), 0);
    QCOMPARE(store.getText("PRESETS", "packages", ""), std::string("First"));
}

void tst_PresetIndex::packageNamesAreChecked()
{
    QTemporaryDir dir;
    tcIniStore store(dir.filePath("q9.ini"), tcIniStore::XmlMode);
    // Names with a semicolon, an empty name, dot-dot and names with either path separator are all
    // refused.
    for (const char *bad : {"a;b", "", "..", "a/b", "..\\x"}) {
        QCOMPARE(pkg_list_add(store, bad), -1);
    }
    QVERIFY(pkg_list(store).isEmpty());
    // No refused add marks the store dirty.
    QVERIFY(!store.isDirty());
}

void tst_PresetIndex::topNameAndInPackage_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("top");
    QTest::addColumn<bool>("inPackage");
    // Each row maps a path below favorites to its first component and to whether that component is
    // in the "Studio;Live" package list.
    QTest::newRow("favorites itself") << ""
                                      << "" << false;
    QTest::newRow("file in favorites") << "a.q9"
                                       << "a.q9" << false;
    QTest::newRow("package folder") << "Studio"
                                    << "Studio" << true;
    QTest::newRow("two deep") << "Studio/one/two/x.q9"
                              << "Studio" << true;
    QTest::newRow("ordinary folder") << "Mine/x.q9"
                                     << "Mine" << false;
    // The path is normalised before the top name is taken, so the route through Mine still counts
    // as Studio.
    QTest::newRow("through dot dot") << "Mine/../Studio/x.q9"
                                     << "Studio" << true;
    QTest::newRow("outside") << "../elsewhere/Studio/x.q9"
                             << "" << false;
    // favoritesX merely shares a prefix with favorites, so it is outside, and the top name is
    // empty.
    QTest::newRow("sibling prefix") << "../favoritesX/Studio"
                                    << "" << false;
}

void tst_PresetIndex::topNameAndInPackage()
{
    QFETCH(QString, relative);
    QFETCH(QString, top);
    QFETCH(bool, inPackage);
    QTemporaryDir dir;
    const QString favorites = dir.filePath("favorites");
    QVERIFY(QDir().mkpath(favorites));
    tcIniStore store(dir.filePath("q9.ini"), tcIniStore::XmlMode);
    store.setText("PRESETS", "packages", "Studio;Live");
    // An empty relative path stands for the favorites folder itself.
    const QString path = relative.isEmpty() ? favorites : favorites + "/" + relative;
    QCOMPARE(pkg_top_name(favorites, path), top);
    // A trailing slash on the favorites path must give the same top name.
    QCOMPARE(pkg_top_name(favorites + "/", path), top);
    QCOMPARE(in_package(store, favorites, path), inPackage);
}

void tst_PresetIndex::packageRoot()
{
    QTemporaryDir dir;
    const QString favorites = dir.filePath("favorites");
    QVERIFY(QDir().mkpath(favorites + "/Studio/inner"));
    QVERIFY(QDir().mkpath(favorites + "/Mine"));
    QVERIFY(QDir().mkpath(dir.filePath("outside")));
    tcIniStore store(dir.filePath("q9.ini"), tcIniStore::XmlMode);
    // Gone names no folder on disk, and neither ../outside nor Mine/.. names a folder directly
    // below favorites; the tests below show that none of these make a root.
    store.setText("PRESETS", "packages", "Studio;Gone;../outside;Mine/..");
    QVERIFY(is_package_root(store, favorites, favorites + "/Studio"));
    // Dot-dot steps and a trailing slash are normalised, so this path is Studio.
    QVERIFY(is_package_root(store, favorites, favorites + "/Mine/../Studio/"));
    // Only the listed folder itself is a root; a folder inside it is not.
    QVERIFY(!is_package_root(store, favorites, favorites + "/Studio/inner"));
    QVERIFY(!is_package_root(store, favorites, favorites + "/Mine"));
    QVERIFY(!is_package_root(store, favorites, favorites + "/Gone"));
    QVERIFY(!is_package_root(store, favorites, dir.filePath("outside")));
    QVERIFY(!is_package_root(store, favorites, favorites));
}

void tst_PresetIndex::treeWithPackageFlags()
{
    QTemporaryDir dir;
    const QString favorites = dir.filePath("favorites");
    QVERIFY(QDir().mkpath(favorites + "/Studio/Voices/Deep"));
    QVERIFY(QDir().mkpath(favorites + "/Mine"));
    touch(favorites + "/top.q9");
    touch(favorites + "/Studio/Voices/Deep/deep.q9");
    // The link inside Mine points at Studio, and the tree must not list it.
    QVERIFY(QFile::link(favorites + "/Studio", favorites + "/Mine/link"));
    tcIniStore store(dir.filePath("q9.ini"), tcIniStore::XmlMode);
    store.setText("PRESETS", "packages", "Studio");

    const tcPresetFolderNode root = folder_tree(favorites, favorites, store);
    QCOMPARE(root.name, QString("favorites"));
    QVERIFY(!root.inPackage);
    // Two children: Mine comes first and Studio second, as the index reads below rely on.
    QCOMPARE(root.children.size(), size_t(2));
    const tcPresetFolderNode &mine = root.children[0];
    const tcPresetFolderNode &studio = root.children[1];
    QCOMPARE(mine.name, QString("Mine"));
    QVERIFY(!mine.inPackage);
    QVERIFY(mine.children.empty()); // the symbolic link is not listed
    QCOMPARE(studio.name, QString("Studio"));
    QVERIFY(studio.inPackage);
    QCOMPARE(studio.children.size(), size_t(1));
    QCOMPARE(studio.children[0].children.size(), size_t(1));
    const tcPresetFolderNode &deep = studio.children[0].children[0];
    QCOMPARE(deep.name, QString("Deep"));
    // The package flag is carried down to folders two levels below Studio.
    QVERIFY(deep.inPackage);
    QCOMPARE(deep.path, QDir::cleanPath(favorites + "/Studio/Voices/Deep"));

    // File items carry the package flag of their folder; the top-level file is not in a package.
    const auto deepFiles = folder_list_preset_items(deep.path, favorites, store);
    QCOMPARE(deepFiles.size(), size_t(1));
    QCOMPARE(deepFiles[0].name, QString("deep.q9"));
    QVERIFY(deepFiles[0].inPackage);
    const auto topFiles = folder_list_preset_items(favorites, favorites, store);
    QCOMPARE(topFiles.size(), size_t(1));
    QVERIFY(!topFiles[0].inPackage);
    QCOMPARE(topFiles[0].path, QDir::cleanPath(favorites + "/top.q9"));
}

// The tests run without a GUI application.
QTEST_GUILESS_MAIN(tst_PresetIndex)
#include "tst_presetIndex.moc"
