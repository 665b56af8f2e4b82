#pragma once

#include <QString>
#include <QStringList>

class tcIniStore;

// The installed package list: names of package folders directly under the favorites folder,
// kept in the main store as "PRESETS"/"packages", joined with ";".

inline constexpr const char *PkgListSection = "PRESETS";
inline constexpr const char *PkgListKey = "packages";

// The listed names, empty pieces left out.
QStringList pkg_list(const tcIniStore &store);
bool pkg_list_contains(const tcIniStore &store, const QString &name);
// Appends the name unless it is listed. -1 (nothing written) for a name that is not a plain
// folder name or contains ';', which would split it.
int pkg_list_add(tcIniStore &store, const QString &name);
// Rebuilds the list without every piece equal to the name.
int pkg_list_remove(tcIniStore &store, const QString &name);

// First path component below the favorites folder; empty for the favorites folder itself and
// for paths outside it.
QString pkg_top_name(const QString &favorites, const QString &path);
bool in_package(const tcIniStore &store, const QString &favorites, const QString &path);
// True when the folder is one of the listed package folders.
bool is_package_root(const tcIniStore &store, const QString &favorites, const QString &folder);
