// The installed package list: the "packages" text of the main settings, names joined with ';'.
// The text comes from the settings file, so anything can stand in it; the package tests on
// paths and the list's edits must cope and never name a folder outside the favorites folder.

#include "fuzzSupport.h"
#include "tcIniStore.h"
#include "tcPackageList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString favorites = [] {
        const QString folder = fuzz::scratch() + QStringLiteral("/favorites");
        for (const char *name : {"pkg", "pkg/inner", "other", "a;b"}) {
            QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(name));
        }
        return folder;
    }();
    const QByteArray input = fuzz::bytes(data, size);
    // An empty path: nothing is read and nothing written, the list lives in memory only.
    tcIniStore store(QString(), tcIniStore::XmlMode);
    store.setText(PkgListSection, PkgListKey, input.constData());

    const QStringList names = pkg_list(store);
    for (const QString &name : names) {
        pkg_list_contains(store, name);
        const QString path = favorites + QLatin1Char('/') + name;
        pkg_top_name(favorites, path);
        in_package(store, favorites, path + QStringLiteral("/x.q9"));
    }
    for (const char *folder : {"pkg", "pkg/inner", "other", "a;b", "../favorites/pkg"}) {
        is_package_root(store, favorites, favorites + QLatin1Char('/') + QLatin1String(folder));
    }
    // Whatever the list says, nothing outside the favorites folder belongs to a package.
    if (is_package_root(store, favorites, favorites + QStringLiteral("/..")) ||
        in_package(store, favorites, favorites + QStringLiteral("/../outside.q9")) ||
        in_package(store, favorites, favorites)) {
        __builtin_trap();
    }
    const QString piece = QString::fromUtf8(input.left(int(input.size() % 17)));
    if (pkg_list_add(store, piece) == 0 && !pkg_list_contains(store, piece)) {
        __builtin_trap();
    }
    pkg_list_remove(store, piece);
    if (!piece.isEmpty() && pkg_list_contains(store, piece)) {
        __builtin_trap();
    }
    return 0;
}
