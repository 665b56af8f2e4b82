#include "tcPresetIndex.h"

#include "tcFileName.h"
#include "tcLogMessage.h"
#include "tcPackageList.h"
#include "tcRegularFile.h"
#include "tcSafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

constexpr qint64 IndexSizeLimit = 4 * 1024 * 1024;
constexpr int TreeDepthLimit = 64;

QString indexPath(const QString &folder)
{
    return QDir(folder).filePath(QString::fromLatin1(PsetIndexFileName));
}

} // namespace


QStringList idx_read(const QString &folder)
{
    QString error;
    const std::unique_ptr<QFile> file = tcOpenRegularFile(indexPath(folder), -1, &error);
    if (!file) {
        return {};
    }
    const QByteArray data = file->read(IndexSizeLimit);
    QStringList names;
    for (QByteArray line : data.split('\n')) {
        while (line.endsWith('\r')) {
            line.chop(1);
        }
        if (!line.isEmpty()) {
            names.append(QString::fromUtf8(line));
        }
    }
    return names;
}

int idx_write(const QString &folder, const QStringList &names)
{
    QByteArray text;
    for (const QString &name : names) {
        text += name.toUtf8();
        text += '\n';
    }
    QString error;
    if (tcSafeFile::writeFile(indexPath(folder), text, tcSafeFile::DefaultPermissions, &error) !=
        0) {
        tcLogMessage(0, LogError, "INDEX WRITE FAILED: %s (%s)\n", qPrintable(indexPath(folder)),
                     qPrintable(error));
        return -1;
    }
    return 0;
}

int idx_add(const QString &folder, const QString &name)
{
    if (!tcIsPlainFileName(name)) {
        return -1;
    }
    QStringList names = idx_read(folder);
    if (names.contains(name)) {
        return 0;
    }
    names.append(name);
    return idx_write(folder, names);
}

int idx_remove(const QString &folder, const QString &name)
{
    QStringList names = idx_read(folder);
    if (names.removeAll(name) == 0) {
        return 0;
    }
    return idx_write(folder, names);
}

int idx_rename(const QString &folder, const QString &oldName, const QString &newName)
{
    if (!tcIsPlainFileName(newName)) {
        return -1;
    }
    QStringList names = idx_read(folder);
    const qsizetype at = names.indexOf(oldName);
    if (at < 0) {
        return 0;
    }
    names[at] = newName;
    return idx_write(folder, names);
}

int idx_move_up(const QString &folder, const QString &name)
{
    QStringList names = idx_read(folder);
    const qsizetype at = names.indexOf(name);
    if (at <= 0) {
        return 0;
    }
    names.swapItemsAt(at, at - 1);
    return idx_write(folder, names);
}

int idx_move_down(const QString &folder, const QString &name)
{
    QStringList names = idx_read(folder);
    const qsizetype at = names.indexOf(name);
    if (at < 0 || at + 1 >= names.size()) {
        return 0;
    }
    names.swapItemsAt(at, at + 1);
    return idx_write(folder, names);
}

QStringList folder_list_presets(const QString &folder)
{
    const QDir dir(folder);
    const QStringList indexed = idx_read(folder);
    QStringList listed;
    QSet<QString> seen;
    for (const QString &name : indexed) {
        // Index lines are only ever names inside this folder; anything else is passed over
        // (and kept in the index) like a name whose file is gone.
        if (!tcIsPlainFileName(name) || seen.contains(name)) {
            continue;
        }
        if (QFileInfo(dir.filePath(name)).isFile()) {
            listed.append(name);
            seen.insert(name);
        }
    }
    const QSet<QString> inIndex(indexed.begin(), indexed.end());
    QStringList additions;
    const QStringList files = dir.entryList(QStringList{QStringLiteral("*.q9")}, QDir::Files,
                                            QDir::Name | QDir::IgnoreCase);
    for (const QString &name : files) {
        // Plain files only, as for the indexed names: a link to a device or a pipe is no preset.
        if (inIndex.contains(name) || !QFileInfo(dir.filePath(name)).isFile()) {
            continue;
        }
        listed.append(name);
        // A name with a line break cannot be one line of the index: it is shown, not indexed.
        if (tcIsPlainFileName(name)) {
            additions.append(name);
        }
    }
    if (!additions.isEmpty()) {
        idx_write(folder, indexed + additions);
    }
    return listed;
}

std::vector<tcPresetFileItem>
folder_list_preset_items(const QString &folder, const QString &favorites, const tcIniStore &store)
{
    const QDir dir(folder);
    std::vector<tcPresetFileItem> items;
    for (const QString &name : folder_list_presets(folder)) {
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
