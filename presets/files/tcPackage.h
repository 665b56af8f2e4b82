#pragma once

#include "tcPsetSummary.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class tcIniStore;
class tcSettings;

// Preset packages (".pkg": a favorites folder tree) and factory preset packages (".fpp": presets
// for given processor slotList). Both store every payload byte complemented. This file holds the
// file formats and their readers and writers; nothing here talks to the processor or shows a
// window, so the library, the start-up autoload and the tests share it.

namespace tcPackage {
inline constexpr uint32_t PkgMagic = 0xAAAABBBB;
inline constexpr uint16_t PkgEntryMagic = 0xABCD;
inline constexpr int PkgHeaderSize = 16;
inline constexpr int PkgEntryHeaderSize = 8;
inline constexpr int PathLimit = 1023; // bytes of one entry path

inline constexpr uint32_t FppMagic = 0xAABBCCDD;
inline constexpr uint16_t FppEntryMagic = 0xACEF;
inline constexpr int FppHeaderSize = 20;
inline constexpr int FppEntryHeaderSize = 12;
inline constexpr int SlotCount = 80;
inline constexpr int NameLimit = 1024;                  // bytes of a factory entry's name
inline constexpr qint64 ImageLimit = 16 * 1024 * 1024; // bytes of one preset image

// Results of pkg_install beyond 0 and -1, so that callers can say more than "failed".
enum class InstallError {
    None,
    NoFreeName,    // the base name and " (2)" to " (9)" are all taken
    CannotCreate,  // a folder or file could not be made
    Unreadable,    // the package file could not be opened or read
    NotAPackage,   // wrong magic: "This is not an Q9 preset package."
    Corrupt,       // a short or malformed entry
    UnsafePath,    // an entry path that would leave the new folder, or one too long
    CannotRecord,  // the installed package list could not be written
};
} // namespace tcPackage

// ---- preset packages ---------------------------------------------------------------------------

// Writes a package of the folder's tree: the folder's own "*.q9" and "q9_pset_idx.txt" files
// first, then each sub-folder the same way (symbolic links are not followed). The file is
// written atomically: 0, or -1 when it cannot be written (an old file of that name stays; the
// reason in plain words in *reason when given).
int pkg_build(const QString &packageFile, const QString &folder, QString *reason = nullptr);

// The folder name an install of this package would take: its base name, or the base name
// followed by " (2)" to " (9)" when that is a listed package or an existing folder. Empty when
// none is free.
QString pkg_install_name(const tcIniStore &store, const QString &favorites,
                         const QString &packageFile);

// Installs the package as a new folder directly under the favorites folder and records it in
// the installed package list. The files are extracted into a hidden temporary folder beside it
// that is renamed into place only when the whole package was read, so a failed install leaves
// nothing behind. Entry paths that are absolute, name a drive, hold a ".." or "." part, pass
// through a symbolic link or are longer than 1023 bytes fail the install. 0 or -1; the reason
// goes to *error when given, the new folder's name to *installedName, and the reason in plain
// words (the entry refused, the system's text for a file that could not be written) to *reason.
int pkg_install(tcIniStore &store, const QString &favorites, const QString &packageFile,
                tcPackage::InstallError *error = nullptr, QString *installedName = nullptr,
                QString *reason = nullptr);

// The box text for a failed install whose reason the user should know beyond the caller's
// "Unable to install preset package" (the wrong-magic text); empty for the others.
QString pkg_install_error_text(tcPackage::InstallError error);

// ---- factory preset packages -------------------------------------------------------------------

// One entry of a factory package as the install keeps it: the name, a summary (blocks and
// reserved words zero, checksums of the settings), the settings and the slot.
struct tcFppEntry
{
    QByteArray name;
    PSET_SUMMARY summary;
    std::unique_ptr<tcSettings> settings;
    int slot = 0;

    tcFppEntry();
    ~tcFppEntry();
    tcFppEntry(tcFppEntry &&) noexcept;
    tcFppEntry &operator=(tcFppEntry &&) noexcept;
};

// The result of reading a factory package.
enum class tcFppReadResult {
    Ok,
    Unopenable,    // "Unable to open the specified package file"
    TooShort,      // "File is too short to be a factory preset package file."
    BadSignature,  // "This is not an Q9 factory preset package. (bad signature)"
    BadEntryMagic, // "This is not an Q9 factory preset." then the corrupt text
    Corrupt,       // "The specified factory preset package file appears to be corrupt."
};

// The slotList of all entries in file order; empty when the file is not a well-formed factory
// package.
QList<int> fpp_list_slots(const QString &packageFile);

// Reads every entry of a factory package. Nothing is kept unless all entries read: on any
// failure the list is empty. *count receives the header's entry count. Entries for slot 80 or
// more, with a preset image that is not a preset file, or cut short, make the package corrupt.
tcFppReadResult fpp_read(const QString &packageFile, std::vector<tcFppEntry> &entries,
                         int *count = nullptr);

// The message of a read result ("Install Factory Preset" box texts), empty for Ok.
QStringList fpp_read_messages(tcFppReadResult result);

// What a factory package holds for one slot while it is being created.
struct tcFppSource
{
    QByteArray name;  // at most 1024 bytes
    QByteArray image; // a complete preset file
};

// The name a factory entry gets for a slot that holds no preset: "Factory Reserved 003" for
// slot 2.
QByteArray fpp_reserved_name(int slot);

// A preset file image of default settings named for an unused slot.
QByteArray fpp_reserved_image(int slot);

// Writes a factory package of the slotList in the given order. source(index, slot) gives each
// entry (the caller fetches used slotList from the processor and returns false to give up, for
// example when the fetch failed or was cancelled). Written atomically: 0, or -1 when the file
// cannot be written or the source gave up (no file is left then; why the file could not be
// written goes to *reason when given).
int fpp_write(const QString &packageFile, const QList<int> &slotList,
              const std::function<bool(int index, int slot, tcFppSource &entry)> &source,
              QString *reason = nullptr);

// ---- slot ranges -------------------------------------------------------------------------------

// The 1-based slot numbers as ranges: slotList 0, 1, 2, 4, 6, 7 give "1-3,5,7,8" with plural set;
// slot 4 alone gives "5" with plural clear.
QString slot_ranges_text(const QList<int> &slotList, bool *plural = nullptr);

// ---- start-up autoload -------------------------------------------------------------------------

// What became of one package file of the autoload folder.
struct tcAutoloadResult
{
    QString package;                 // the file name in the autoload folder
    int rc = 0;                      // pkg_install's result
    tcPackage::InstallError error{}; // its reason when it failed
    QString reason;                  // the reason in plain words when it failed
    bool skipped = false;            // not a package file (a link, a pipe, a folder): left alone
    QString keptAs;                  // a failed package's new path ("autoload/failed/..."), or
                                     // empty when it could not be moved and stayed where it was
};

// Installs every "*.pkg" file of the autoload folder (name order). An installed package file
// is deleted; one whose install failed is moved into the "failed" folder beside it (renamed
// " (2)" and on when the name is taken there) so the user's file is never lost. Entries named
// "*.pkg" that are not plain files (links, pipes, folders) are left where they are and given
// as skipped.
QList<tcAutoloadResult> pkg_autoload(tcIniStore &store, const QString &autoloadFolder,
                                     const QString &favorites);
