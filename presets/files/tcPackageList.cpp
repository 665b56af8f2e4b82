/*
 * Keeps the installed package list as one ';'-joined text value in a tcIniStore and works out
 * which paths belong to a listed package. Every query parses the stored text afresh through
 * pkg_list, so no copy of the list has to be kept in step. in_package and is_package_root combine
 * the list with the favorites folder, comparing paths with the platform's letter-case rule.
 */
#include "tcPackageList.h"

#include "tcFileName.h"
#include "tcIniStore.h"
#include "tcPresetIndex.h"

#include <QDir>
#include <QFileInfo>

namespace {

#ifdef Q_OS_WIN
// Windows file systems ignore letter case, so path comparisons ignore it there too.
constexpr Qt::CaseSensitivity PathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity PathCase = Qt::CaseSensitive;
#endif

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void writeList(tcIniStore &store, const QStringList &names)
{
    store.setText(PkgListSection, PkgListKey, names.join(QLatin1Char(';')).toUtf8().constData());
}

QString listText(const tcIniStore &store)
{
    return QString::fromStdString(store.getText(PkgListSection, PkgListKey, ""));
}

} // namespace

QStringList pkg_list(const tcIniStore &store)
{
    // A stored text of "a;;b;" yields the two names a and b.
    return listText(store).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

bool pkg_list_contains(const tcIniStore &store, const QString &name)
{
    return !name.isEmpty() && pkg_list(store).contains(name, Qt::CaseSensitive);
}

int pkg_list_add(tcIniStore &store, const QString &name)
{
    if (!tcIsPlainFileName(name) || name.contains(QLatin1Char(';'))) {
        return -1;
    }
    // A name that is already listed counts as success, so adding it twice writes nothing.
    if (pkg_list_contains(store, name)) {
        return 0;
    }
    QString text = listText(store);
    if (!text.isEmpty()) {
        text += QLatin1Char(';');
    }
    text += name;
    store.setText(PkgListSection, PkgListKey, text.toUtf8().constData());
    return 0;
}

int pkg_list_remove(tcIniStore &store, const QString &name)
{
    QStringList names = pkg_list(store);
    names.removeAll(name);
    writeList(store, names);
    return 0;
}

QString pkg_top_name(const QString &favorites, const QString &path)
{
    const QString root = cleanAbsolute(favorites);
    const QString target = cleanAbsolute(path);
    if (target.compare(root, PathCase) == 0) {
        return {};
    }
    // With favorites "/p/fav" the prefix is "/p/fav/", so "/p/fav/Pack/sub/x.q9" gives "Pack"
    // while "/p/fav2/x.q9" does not match. A root that already ends in '/', such as the file
    // system root, does not get a second slash.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (!target.startsWith(prefix, PathCase)) {
        return {};
    }
    return target.mid(prefix.size()).section(QLatin1Char('/'), 0, 0);
}

bool in_package(const tcIniStore &store, const QString &favorites, const QString &path)
{
    const QString top = pkg_top_name(favorites, path);
    return !top.isEmpty() && pkg_list_contains(store, top);
}

bool is_package_root(const tcIniStore &store, const QString &favorites, const QString &folder)
{
    const QString target = cleanAbsolute(folder);
    const QDir root(favorites);
    for (const QString &name : pkg_list(store)) {
        if (!tcIsPlainFileName(name)) {
            continue;
        }
        // A listed name counts only when it names an existing folder; a file of that name is not a
        // package root.
        const QFileInfo info(root.filePath(name));
        if (info.isDir() && cleanAbsolute(info.absoluteFilePath()).compare(target, PathCase) == 0) {
            return true;
        }
    }
    return false;
}
