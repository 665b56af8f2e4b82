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
    QString folder; // where the dialog opens; empty: where the platform chooses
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

// Install Factory Preset Package: the file-open dialog (parent: the pane); then the file is
// read and checked (off line, or for a file that is no good factory package, one box names the
// file and says why, and nothing is asked); then the question above, and with the progress
// window (parent: the pane's parent widget) the install. The main window's offer runs it with
// itself as the pane.
void fpp_install_flow(QWidget *pane, tcPresetTransfer &transfer);

// Reads the whole package, then stores each preset into its slot and factory-locks it, one at a
// time, each waiting for the processor's answer. Off line, with an unreadable package or with a
// corrupt entry nothing is sent (one box names the file and says why). A used locked slot is
// unlocked first, so that the new preset replaces it; a store the processor does not answer or
// does not take ends the install (the presets not installed are shown, the one on its way as one
// that may not have been stored). The progress window may be none. True when every preset was
// installed.
bool fpp_install(QWidget *pane, tcPresetTransfer &transfer, const QString &file,
                 tcGrabPushProgress *progress);

// Create Factory Preset Package (guru mode): the file-save dialog titled "Build Factory Preset
// Package" (parent: the pane), then fpp_create of the slots in the given order with the
// progress window, and "Unable to create factory preset package" with the file and the reason
// when the file cannot be written.
void fpp_create_flow(QWidget *pane, tcPresetTransfer &transfer, const QList<int> &slotList);

// Writes a factory package of the slots in the given order: each used slot fetched from the
// processor under its name, each empty one as "Factory Reserved NNN" with default settings. The
// file is written only when every preset arrived (otherwise the reason is shown and no file is
// left). 0, or -1; a preset that did not arrive is told here, why the file could not be
// written goes to *reason.
int fpp_create(QWidget *pane, tcPresetTransfer &transfer, const QString &file,
               const QList<int> &slotList, tcGrabPushProgress *progress, QString *reason = nullptr);

// ---- preset packages (folder pane) -------------------------------------------------------------

// Install Preset Package...: the file-open dialog (parent: the library dialog) in the folder of
// the last package built or installed (the data folder the first time), then pkg_install into
// the favorites folder with the installed package list of the main store, and one box naming
// the file and the reason, headed "Unable to install preset package", when it fails. True when
// a file was chosen: the caller then refills its folder pane, selects and expands the root and
// emits sig_ptree_change().
bool pkg_install_flow(QWidget *dialog, tcIniStore &store, const QString &favorites,
                      const QString &dataFolder = QString());

// Build Preset Package...: the file-save dialog proposing the folder's name followed by ".pkg"
// (parent: the library dialog) in the same folder as the install, then pkg_build of the folder,
// and "Unable to build preset package" with the file and the reason when it fails. The folder
// chosen is remembered in the store. True when a package was written.
bool pkg_build_flow(QWidget *dialog, const QString &folder, tcIniStore *store = nullptr,
                    const QString &dataFolder = QString());

// The start-up autoload: pkg_autoload of the autoload folder, the installed package list saved,
// and one box for everything that could not be installed (each entry with its reason and what
// became of its file), however many there were.
void pkg_autoload_flow(QWidget *parent, tcIniStore &store, const QString &autoloadFolder,
                       const QString &favorites);
