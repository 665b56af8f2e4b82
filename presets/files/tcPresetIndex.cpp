#include "tcPresetIndex.h"

#include "tcFileName.h"
#include "tcLogMessage.h"
#include "tcPackageList.h"
#include "tcRegularFile.h"
#include "tcSafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>

namespace {

constexpr int TreeDepthLimit = 64;

QString indexPath(const QString &folder)
{
    return QDir(folder).filePath(QString::fromLatin1(PsetIndexFileName));
}

// The index as read: its usable names, and whether it may be rewritten. An index larger than
// the limit was not read to its end, and writing back what was read would cut it.
struct IndexFile
{
    QStringList names;
    bool whole = true;
};

IndexFile readIndex(const QString &folder)
{
    IndexFile index;
    QString error;
    const std::unique_ptr<QFile> file = tcOpenRegularFile(indexPath(folder), -1, &error);
    if (!file) {
        return index;
    }
    const QByteArray data = tcReadAtMost(*file, PsetIndexSizeLimit);
    index.whole = data.size() <= PsetIndexSizeLimit;
    qsizetype start = 0;
    const qsizetype end = std::min<qsizetype>(data.size(), PsetIndexSizeLimit);
    while (start < end) {
        qsizetype stop = data.indexOf('\n', start);
        if (stop < 0 || stop > end) {
            stop = end;
        }
        qsizetype length = stop - start;
        while (length > 0 && data[start + length - 1] == '\r') {
            --length;
        }
        // No file name is that long: such a line is noise (or not an index at all) and is
        // passed over, the lines after it still count.
        if (length > 0 && length <= PsetIndexLineLimit) {
            index.names.append(QString::fromUtf8(data.constData() + start, length));
        }
        start = stop + 1;
    }
    return index;
}

QString tooLargeText()
{
    return QStringLiteral("The index file is larger than %1 MiB; it is left as it is.")
        .arg(PsetIndexSizeLimit / (1024 * 1024));
}

// Writes the changed index unless it could not be read whole.
int rewrite(const QString &folder, const IndexFile &index, QString *reason)
{
    if (!index.whole) {
        if (reason) {
            *reason = tooLargeText();
        }
        return -1;
    }
    return idx_write(folder, index.names, reason);
}

// A file of the folder itself: not a link (which may point anywhere), not a device or pipe.
bool isPlainFile(const QFileInfo &info)
{
    return !info.isSymLink() && info.isFile();
}

} // namespace

QStringList idx_read(const QString &folder)
{
    return readIndex(folder).names;
}

int idx_write(const QString &folder, const QStringList &names, QString *reason)
{
    QByteArray text;
    for (const QString &name : names) {
        text += name.toUtf8();
        text += '\n';
    }
    QString error;
    if (tcSafeFile::writeFile(indexPath(folder), text, tcSafeFile::DefaultPermissions, &error,
                              reason) != 0) {
        tcLogMessage(LogPresets, LogError, "INDEX WRITE FAILED: %s (%s)\n", qPrintable(indexPath(folder)),
                     qPrintable(error));
        return -1;
    }
    return 0;
}

int idx_add(const QString &folder, const QString &name, QString *reason)
{
    return idx_add_all(folder, {name}, reason);
}

int idx_add_all(const QString &folder, const QStringList &names, QString *reason)
{
    IndexFile index = readIndex(folder);
    QSet<QString> present(index.names.begin(), index.names.end());
    bool changed = false;
    int result = 0;
    for (const QString &name : names) {
        if (!tcIsPlainFileName(name)) {
            result = -1;
            continue;
        }
        if (!present.contains(name)) {
            present.insert(name);
            index.names.append(name);
            changed = true;
        }
    }
    if (changed && rewrite(folder, index, reason) != 0) {
        return -1;
    }
    return result;
}

int idx_remove(const QString &folder, const QString &name, QString *reason)
{
    return idx_remove_all(folder, {name}, reason);
}

int idx_remove_all(const QString &folder, const QStringList &names, QString *reason)
{
    IndexFile index = readIndex(folder);
    const QSet<QString> gone(names.begin(), names.end());
    const qsizetype before = index.names.size();
    index.names.removeIf([&gone](const QString &line) { return gone.contains(line); });
    if (index.names.size() == before) {
        return 0;
    }
    return rewrite(folder, index, reason);
}

int idx_rename(const QString &folder, const QString &oldName, const QString &newName,
               QString *reason)
{
    if (!tcIsPlainFileName(newName)) {
        return -1;
    }
    IndexFile index = readIndex(folder);
    const qsizetype at = index.names.indexOf(oldName);
    if (at < 0) {
        return 0;
    }
    index.names[at] = newName;
    return rewrite(folder, index, reason);
}

int idx_move_up(const QString &folder, const QString &name, QString *reason)
{
    return idx_move_all(folder, {name}, true, reason);
}

int idx_move_down(const QString &folder, const QString &name, QString *reason)
{
    return idx_move_all(folder, {name}, false, reason);
}

int idx_move_all(const QString &folder, const QStringList &names, bool up, QString *reason)
{
    IndexFile index = readIndex(folder);
    // Where each name's first line is, kept up to date through the swaps: a long selection
    // moves in one pass, not one search per name.
    QHash<QString, qsizetype> first;
    for (qsizetype i = 0; i < index.names.size(); ++i) {
        if (!first.contains(index.names[i])) {
            first.insert(index.names[i], i);
        }
    }
    bool changed = false;
    for (const QString &name : names) {
        const auto found = first.constFind(name);
        if (found == first.constEnd()) {
            continue;
        }
        const qsizetype i = found.value();
        const qsizetype j = up ? i - 1 : i + 1;
        if (j < 0 || j >= index.names.size()) {
            continue;
        }
        const QString other = index.names[j];
        if (other == name) {
            continue;
        }
        index.names.swapItemsAt(i, j);
        // Only lines i and j changed places; a first line among them moves with its name.
        first[name] = j;
        if (first.value(other) == j) {
            first[other] = i;
        }
        changed = true;
    }
    if (!changed) {
        return 0;
    }
    return rewrite(folder, index, reason);
}

QStringList folder_list_presets(const QString &folder, QString *indexFailure)
{
    const QDir dir(folder);
    IndexFile index = readIndex(folder);
    QStringList listed;
    QSet<QString> seen;
    for (const QString &name : std::as_const(index.names)) {
        // Index lines are only ever names inside this folder; anything else is passed over
        // (and kept in the index) like a name whose file is gone.
        if (!tcIsPlainFileName(name) || seen.contains(name)) {
            continue;
        }
        if (isPlainFile(QFileInfo(dir.filePath(name)))) {
            listed.append(name);
            seen.insert(name);
        }
    }
    const QSet<QString> inIndex(index.names.begin(), index.names.end());
    bool added = false;
    // Plain files only: a link (to a preset outside the favorites, a device or a pipe) is not
    // listed, read or indexed.
    const QStringList files =
        dir.entryList(QStringList{QStringLiteral("*.q9")}, QDir::Files | QDir::NoSymLinks,
                      QDir::Name | QDir::IgnoreCase);
    for (const QString &name : files) {
        if (inIndex.contains(name)) {
            continue;
        }
        listed.append(name);
        // A name with a line break cannot be one line of the index: it is shown, not indexed.
        if (tcIsPlainFileName(name)) {
            index.names.append(name);
            added = true;
        }
    }
    if (added) {
        QString reason;
        if (rewrite(folder, index, &reason) != 0 && indexFailure) {
            *indexFailure = reason;
        }
    }
    return listed;
}

std::vector<tcPresetFileItem> folder_list_preset_items(const QString &folder,
                                                       const QString &favorites,
                                                       const tcIniStore &store,
                                                       QString *indexFailure)
{
    const QDir dir(folder);
    std::vector<tcPresetFileItem> items;
    for (const QString &name : folder_list_presets(folder, indexFailure)) {
        tcPresetFileItem item;
        item.name = name;
        item.path = QDir::cleanPath(dir.absoluteFilePath(name));
        item.inPackage = in_package(store, favorites, item.path);
        items.push_back(std::move(item));
    }
    return items;
}

namespace {

void fillTree(tcPresetFolderNode &node, const QString &favorites, const tcIniStore &store,
              int depth)
{
    if (depth >= TreeDepthLimit) {
        return;
    }
    const QDir dir(node.path);
    const QFileInfoList folders = dir.entryInfoList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &info : folders) {
        tcPresetFolderNode child;
        child.name = info.fileName();
        child.path = QDir::cleanPath(info.absoluteFilePath());
        child.inPackage = in_package(store, favorites, child.path);
        fillTree(child, favorites, store, depth + 1);
        node.children.push_back(std::move(child));
    }
}

} // namespace

tcPresetFolderNode folder_tree(const QString &folder, const QString &favorites,
                               const tcIniStore &store)
{
    tcPresetFolderNode root;
    const QFileInfo info(folder);
    root.name = info.fileName();
    root.path = QDir::cleanPath(info.absoluteFilePath());
    root.inPackage = in_package(store, favorites, root.path);
    fillTree(root, favorites, store, 0);
    return root;
}
