#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;
class tcGrabPushProgress;
class tcIniStore;
class tcPresetTable;
class tcPresetTransfer;

// The library's package actions: choosing the file, the questions, the progress window and the
// error boxes around the package readers and writers of tcPackage and the processor work of
// tcPresetTransfer. Every box has the given pane or dialog as parent.

// What a file chooser is asked for.
struct tcPackageFileRequest
{
    QWidget *parent = nullptr;
    QString title;
    QString defaultName; // a save's proposed file name; empty for an open
    QString filter;
    bool save = false;
};

// Chooses the package file: the file dialogs of the platform unless a test installed its own
// chooser. An empty result means the user chose nothing.
using tcPackageFileChooser = std::function<QString(const tcPackageFileRequest &request)>;
// Replaces the file dialogs (an empty chooser brings them back); returns the one it replaced.
tcPackageFileChooser set_package_file_chooser(tcPackageFileChooser chooser);

// ---- factory preset packages (processor pane) --------------------------------------------------

// The question asked before a factory package is installed: the slots of the package that now
// hold presets other than factory presets, as "a non-factory preset in slot 5" or
// "non-factory presets in slots 1-3,5,7,8", or the plain question when there are none.
QString fpp_install_question(const QList<int> &packageSlots, const tcPresetTable &table);

// Install Factory Preset Package: the file-open dialog (parent: the pane), the question above,
// then with the progress window (parent: the pane's parent widget) fpp_install, and
// "Unable to install factory preset package" when it fails. The main window's offer runs it
// with itself as the pane.
void fpp_install_flow(QWidget *pane, tcPresetTransfer &transfer);

// Reads the whole package, then stores each preset into its slot and factory-locks it, one at a
// time, each waiting for the processor's answer. Off line, with an unreadable package or with a
// corrupt entry nothing is sent (the reason is shown). A used locked slot is unlocked first, so
// that the new preset replaces it; a store the processor does not answer or does not take ends
// the install (the presets not installed are shown). The progress window may be none. True when
// every preset was installed.
bool fpp_install(QWidget *pane, tcPresetTransfer &transfer, const QString &file,
                 tcGrabPushProgress *progress);

// Create Factory Preset Package (guru mode): the file-save dialog titled "Build Factory Preset
// Package" (parent: the pane), then fpp_create of the slots in the given order with the
// progress window, and "Unable to create factory preset package" when it fails.
void fpp_create_flow(QWidget *pane, tcPresetTransfer &transfer, const QList<int> &slotList);

// Writes a factory package of the slots in the given order: each used slot fetched from the
// processor under its name, each empty one as "Factory Reserved NNN" with default settings. The
// file is written only when every preset arrived (otherwise the reason is shown and no file is
// left). 0, or -1.
int fpp_create(QWidget *pane, tcPresetTransfer &transfer, const QString &file,
               const QList<int> &slotList, tcGrabPushProgress *progress);

// ---- preset packages (folder pane) -------------------------------------------------------------

// Install Preset Package...: the file-open dialog (parent: the library dialog), then pkg_install
// into the favorites folder with the installed package list of the main store, and
// "Unable to install preset package" when it fails. True when a file was chosen: the caller then
// refills its folder pane, selects and expands the root and emits sig_ptree_change().
bool pkg_install_flow(QWidget *dialog, tcIniStore &store, const QString &favorites);

// Build Preset Package...: the file-save dialog proposing the folder's name followed by ".pkg"
// (parent: the library dialog), then pkg_build of the folder, and "Unable to build preset
// package" when it fails. True when a package was written.
bool pkg_build_flow(QWidget *dialog, const QString &folder);
