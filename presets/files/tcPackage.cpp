/*
 * Reads and writes two package formats. A preset package flattens a folder tree of preset files
 * into one file, and a factory preset package holds one named preset image per processor slot.
 * Both formats use little-endian headers and store payload bytes complemented. Building walks the
 * folder with appendFolder and writes the result through tcSafeFile. Installing reads entry by
 * entry into a hidden temporary folder beside the favorites folder, checks every path, renames the
 * folder into place and records its name in the package list. pkg_autoload runs pkg_install on
 * each autoload file, then deletes the file or moves it to "failed".
 */
#include "tcPackage.h"

#include "tcFileName.h"
#include "tcIniStore.h"
#include "tcLogMessage.h"
#include "tcPackageList.h"
#include "tcPresetFile.h"
#include "tcRegularFile.h"
#include "tcSafeFile.h"
#include "tcSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

using namespace tcPackage;

namespace {

// Chunk size for copying an entry's data during install, so memory per read stays bounded however
// long the entry claims to be.
constexpr int BlockSize = 1024;
// Kept in packages beside the ".q9" files (see isPackagedFile).
constexpr const char *IndexFileName = "q9_pset_idx.txt";
constexpr const char *ProductName = "Q9";

// ---- little-endian fields ----------------------------------------------------------------------

void putU16(QByteArray &out, uint16_t value)
{
    // Low byte first: 0x1234 appends 0x34, then 0x12.
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void putU32(QByteArray &out, uint32_t value)
{
    // Shifts 0, 8, 16 and 24 emit the bytes low to high: 0x11223344 appends 44 33 22 11.
    for (int shift = 0; shift < 32; shift += 8) {
        out.append(char((value >> shift) & 0xFF));
    }
}

uint16_t getU16(const char *data)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(data);
    // Bytes are read as uint8_t so a byte of 0x80 or more is not sign-extended through char before
    // the shift.
    return uint16_t(bytes[0] | (bytes[1] << 8));
}

uint32_t getU32(const char *data)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(data);
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
           (uint32_t(bytes[3]) << 24);
}

// Bitwise NOT of every byte. Applying it twice restores the data, so the same step encodes on
// write and decodes on read: 0x41 becomes 0xBE and back.
void complement(QByteArray &data)
{
    for (char &byte : data) {
        byte = char(~uint8_t(byte));
    }
}

// Takes its argument by value, so the caller's array keeps its plain bytes.
QByteArray complemented(QByteArray data)
{
    complement(data);
    return data;
}

// Reads exactly size bytes; false when fewer are there.
bool readExactly(QFile &file, char *out, qint64 size)
{
    // A read may return fewer bytes than asked, so it loops. End of file or an error (0 or -1)
    // gives false, with out only partly filled.
    qint64 done = 0;
    while (done < size) {
        const qint64 got = file.read(out + done, size - done);
        if (got <= 0) {
            return false;
        }
        done += got;
    }
    return true;
}

// Reads up to size bytes, stopping early at the end of the file (as the package formats ask);
// never allocates more than the file still holds.
QByteArray readUpTo(QFile &file, qint64 size)
{
    // Clamping to what remains stops a huge declared length from allocating memory: a declared 16
    // MiB with 100 bytes left allocates 100.
    const qint64 left = std::max<qint64>(0, file.size() - file.pos());
    QByteArray data;
    data.resize(qsizetype(std::min(size, left)));
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 got = file.read(data.data() + done, data.size() - done);
        if (got <= 0) {
            break;
        }
        done += got;
    }
    // Shrinks to what was actually read, so callers see a cut-short entry as a smaller size.
    data.truncate(qsizetype(done));
    return data;
}

// Replaces the file with the bytes; the old file stays unless every byte reached the disk.
int writeWholeFile(const QString &path, const QByteArray &bytes, QString *reason = nullptr)
{
    QString error;
    // A nonzero result is failure. error goes to the log, and reason carries the user's text.
    if (tcSafeFile::writeFile(path, bytes, tcSafeFile::DefaultPermissions, &error, reason) != 0) {
        tcLogMessage(LogPresets, LogError, "PACKAGE WRITE FAILED: %s (%s)\n", qPrintable(path),
                     qPrintable(error));
        return -1;
    }
    return 0;
}

// ---- building ----------------------------------------------------------------------------------

bool isPackagedFile(const QString &name)
{
    // The suffix match ignores case; the index file must match exactly.
    return name.endsWith(QLatin1String(".q9"), Qt::CaseInsensitive) ||
           name == QLatin1String(IndexFileName);
}

// Appends the folder's entries to out; prefix is the folder's path inside the package ("" or
// ending in "/"). False when a file cannot be read or a path would be too long (why in *reason).
bool appendFolder(QByteArray &out, const QDir &folder, const QString &prefix, int depth,
                  QString *reason)
{
    // Caps the recursion. The root is depth 0, so folders down to depth 64 are still packed.
    if (depth > 64) {
        *reason = QStringLiteral("Its folders are nested more than 64 deep.");
        return false;
    }
    const QFileInfoList files =
        folder.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
    for (const QFileInfo &info : files) {
        if (!isPackagedFile(info.fileName())) {
            continue;
        }
        const QByteArray path = (prefix + info.fileName()).toUtf8();
        // The same limit safeParts enforces on install, so every built package passes that check.
        // It also fits the u16 length field.
        if (path.size() > PathLimit) {
            tcLogMessage(LogPresets, LogError, "PACKAGE PATH TOO LONG: %s\n", path.constData());
            *reason = QStringLiteral("The path of \"%1\" is longer than %2 bytes.")
                          .arg(prefix + info.fileName())
                          .arg(PathLimit);
            return false;
        }
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly)) {
            tcLogMessage(LogPresets, LogError, "PACKAGE READ FAILED: %s\n",
                         qPrintable(info.absoluteFilePath()));
            *reason = QStringLiteral("\"%1\" cannot be read: %2")
                          .arg(prefix + info.fileName(), file.errorString());
            return false;
        }
        const QByteArray data = file.readAll();
        // The data length is stored in a u32 field. Capping at int32 max also keeps it inside a
        // QByteArray size.
        if (file.error() != QFileDevice::NoError || data.size() > std::numeric_limits<int32_t>::max()) {
            *reason = QStringLiteral("\"%1\" cannot be read: %2")
                          .arg(prefix + info.fileName(), file.errorString());
            return false;
        }
        // Entry layout: u16 magic, u16 path length, u32 data length (PkgEntryHeaderSize, 8 bytes),
        // the UTF-8 path as is, then the data complemented.
        putU16(out, PkgEntryMagic);
        putU16(out, uint16_t(path.size()));
        putU32(out, uint32_t(data.size()));
        out.append(path);
        out.append(complemented(data));
    }
    const QFileInfoList folders =
        folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &info : folders) {
        if (!appendFolder(out, QDir(info.absoluteFilePath()), prefix + info.fileName() + '/',
                          depth + 1, reason)) {
            return false;
        }
    }
    return true;
}

// ---- installing --------------------------------------------------------------------------------

// The parts of an entry path, or an empty list when the path may not be used: absolute, a
// drive, a backslash, an empty, "." or ".." part, or too long.
QStringList safeParts(const QByteArray &path)
{
    // Refuses absolute paths, backslashes, colons (a drive such as "C:x") and NUL before
    // splitting.
    if (path.isEmpty() || path.size() > PathLimit || path.startsWith('/') ||
        path.contains('\\') || path.contains(':') || path.contains('\0')) {
        return {};
    }
    const QStringList parts = QString::fromUtf8(path).split(QLatin1Char('/'));
    for (const QString &part : parts) {
        // Splitting "a//b" yields an empty part, and "../x" or "a/./b" yield dot parts. Any of
        // these refuses the whole path.
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) {
            return {};
        }
    }
    return parts;
}

// Makes the folders of the parts (all but the last) below root, refusing anything on the way
// that is not a plain folder. The file's full path, or empty.
QString prepareEntryPath(const QString &root, const QStringList &parts)
{
    QString path = root;
    // Walks one folder level at a time, so every existing component is checked for a link before
    // anything is made inside it.
    for (int i = 0; i + 1 < parts.size(); ++i) {
        path += QLatin1Char('/') + parts[i];
        const QFileInfo info(path);
        if (info.isSymLink() || (info.exists() && !info.isDir())) {
            return {};
        }
        // mkdir, not mkpath, so only this one level is created after its parent was checked.
        if (!info.exists() && !QDir().mkdir(path)) {
            return {};
        }
    }
    path += QLatin1Char('/') + parts.last();
    const QFileInfo info(path);
    // The last part may already exist as a plain file when two entries share a path; it is then
    // written again. A link or folder there is refused.
    if (info.isSymLink() || (info.exists() && !info.isFile())) {
        return {};
    }
    return path;
}

bool nameIsFree(const tcIniStore &store, const QDir &favorites, const QString &name)
{
    // A name is free only if it is a plain file name without ';' or a leading '.', is not listed,
    // and nothing sits at that path. isSymLink also catches a dangling link, which exists() does
    // not see.
    return tcIsPlainFileName(name) && !name.contains(QLatin1Char(';')) &&
           !name.startsWith(QLatin1Char('.')) && !pkg_list_contains(store, name) &&
           !QFileInfo::exists(favorites.filePath(name)) &&
           !QFileInfo(favorites.filePath(name)).isSymLink();
}

// A failed install: the code for the caller and the reason in plain words for the user.
struct InstallFailure
{
    // Both targets are optional; null ones are skipped.
    InstallError *error;
    QString *why;

    // Returns -1 so callers can write "return failed(...)".
    int operator()(InstallError code, const QString &text) const
    {
        if (error) {
            *error = code;
        }
        if (why) {
            *why = text;
        }
        tcLogMessage(LogPresets, LogError, "PACKAGE NOT INSTALLED: %s\n", qPrintable(text));
        return -1;
    }
};

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Why no folder name is free for a package of this base name.
QString noFreeNameText(const QString &base)
{
    // Tests the base name in the same order as nameIsFree and reports the first rule it breaks. If
    // it breaks none, all nine candidate names were taken.
    if (base.isEmpty()) {
        return QStringLiteral("The package file has no name to give its folder.");
    }
    if (base.contains(QLatin1Char(';'))) {
        return QStringLiteral("Its name holds a \";\", which the list of installed packages "
                              "cannot keep.");
    }
    if (base.startsWith(QLatin1Char('.'))) {
        return QStringLiteral("Its name starts with \".\", which would hide its folder.");
    }
    if (!tcIsPlainFileName(base)) {
        return QStringLiteral("Its name cannot be a folder name.");
    }
    return QStringLiteral("The folders %1 and %2 to %3 are all taken.")
        .arg(quoted(base), quoted(base + QStringLiteral(" (2)")),
             quoted(base + QStringLiteral(" (9)")));
}

// Why an entry path is refused.
QString unsafePathText(const QByteArray &path)
{
    // A newline in the path is shown as a return arrow, so the message stays on one line.
    const QString shown = quoted(QString::fromUtf8(path).replace(QLatin1Char('\n'), QChar(0x21B5)));
    // Length is tested first. pkg_install passes a dummy path of the declared length, so only this
    // branch applies to it.
    if (path.size() > PathLimit) {
        return QStringLiteral("It holds a file whose path is longer than %1 bytes.").arg(PathLimit);
    }
    if (path.startsWith('/') || path.contains(':') || path.contains('\\')) {
        return QStringLiteral("It holds a file with an absolute path or a drive, which would be "
                              "written outside its folder: %1")
            .arg(shown);
    }
    // Splitting on '/' finds ".." as a whole part, not "..." or "a..b".
    if (path.split('/').contains("..")) {
        return QStringLiteral("It holds a file whose path leaves its folder: %1").arg(shown);
    }
    return QStringLiteral("It holds a file with a path that cannot be used: %1").arg(shown);
}

// ---- factory packages --------------------------------------------------------------------------

// The first line of a preset image must carry the preset tag.
bool hasPresetTag(const QByteArray &image)
{
    // Scans the first line, at most 1024 bytes, stopping at CR or LF.
    qsizetype end = 0;
    while (end < image.size() && end < 1024 && image[end] != '\n' && image[end] != '\r') {
        ++end;
    }
    const QByteArray first = image.left(end);
    const qsizetype colon = first.indexOf(':');
    // The text before the first colon must equal the tag exactly.
    return colon >= 0 && first.left(colon) == PsetHeaderTag;
}

} // namespace

// ---- preset packages ---------------------------------------------------------------------------

int pkg_build(const QString &packageFile, const QString &folder, QString *reason)
{
    QString why;
    // Copies the collected text into *reason, when given, and yields -1.
    const auto failed = [&why, reason] {
        if (reason) {
            *reason = why;
        }
        return -1;
    };
    const QDir dir(folder);
    if (!dir.exists()) {
        why = QStringLiteral("The folder \"%1\" is gone.").arg(QDir::toNativeSeparators(folder));
        return failed();
    }
    QByteArray out;
    // Header: the magic, then zeros up to PkgHeaderSize (16 bytes). The installer checks only the
    // magic.
    putU32(out, PkgMagic);
    out.append(PkgHeaderSize - 4, '\0');
    // The whole package is built in memory and written only once the tree read completely, so a
    // failure writes nothing.
    if (!appendFolder(out, dir, QString(), 0, &why) ||
        writeWholeFile(packageFile, out, &why) != 0) {
        return failed();
    }
    return 0;
}

QString pkg_install_name(const tcIniStore &store, const QString &favorites,
                         const QString &packageFile)
{
    const QDir dir(favorites);
    // baseName stops at the first dot: "My.Presets.pkg" gives "My".
    const QString base = QFileInfo(packageFile).baseName();
    if (base.isEmpty()) {
        return {};
    }
    if (nameIsFree(store, dir, base)) {
        return base;
    }
    // Tries "My (2)" up to "My (9)" in order and takes the first free one.
    for (int n = 2; n <= 9; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(base).arg(n);
        if (nameIsFree(store, dir, candidate)) {
            return candidate;
        }
    }
    return {};
}

int pkg_install(tcIniStore &store, const QString &favorites, const QString &packageFile,
                InstallError *error, QString *installedName, QString *reason)
{
    // Outputs are reset first, so a success leaves None and an empty reason.
    if (error) {
        *error = InstallError::None;
    }
    if (reason) {
        reason->clear();
    }
    const InstallFailure failed{error, reason};
    // The name is chosen before extraction and checked again before the rename, since the
    // favorites folder may change meanwhile.
    const QString name = pkg_install_name(store, favorites, packageFile);
    if (name.isEmpty()) {
        return failed(InstallError::NoFreeName, noFreeNameText(QFileInfo(packageFile).baseName()));
    }
    // mkpath also makes missing parents and succeeds when the folder already exists.
    if (!QDir().mkpath(favorites)) {
        return failed(
            InstallError::CannotCreate,
            QStringLiteral("The favorites folder %1 cannot be made.").arg(quoted(favorites)));
    }

    // A pipe or a device chosen as the package (or dropped into the autoload folder) must not
    // block the program.
    QString openError;
    const std::unique_ptr<QFile> opened = tcOpenRegularFile(packageFile, -1, &openError);
    if (!opened) {
        return failed(InstallError::Unreadable,
                      QStringLiteral("It cannot be read: %1").arg(openError));
    }
    QFile &package = *opened;
    char header[PkgHeaderSize];
    // The whole 16-byte header must be there, though only its first four bytes are checked.
    if (!readExactly(package, header, PkgHeaderSize)) {
        return failed(InstallError::Corrupt,
                      QStringLiteral("It is too short to be a preset package."));
    }
    if (getU32(header) != PkgMagic) {
        return failed(InstallError::NotAPackage, pkg_install_error_text(InstallError::NotAPackage));
    }

    // Extract beside the final folder, so the rename stays on one file system.
    QTemporaryDir work(QDir(favorites).filePath(QStringLiteral(".installing-XXXXXX")));
    if (!work.isValid()) {
        return failed(InstallError::CannotCreate, QStringLiteral("No folder can be made in %1: %2")
                                                      .arg(quoted(favorites), work.errorString()));
    }
    const QString root = work.path();
    const QString damaged = QStringLiteral("It is damaged: an entry is cut short or malformed.");
    // The files are made durable together once extracted, not one by one.
    const tcSafeFileBatch batch;

    // The loop ends only at a clean end of file; a partial entry header fails as damaged.
    while (!package.atEnd()) {
        char entry[PkgEntryHeaderSize];
        if (!readExactly(package, entry, PkgEntryHeaderSize) || getU16(entry) != PkgEntryMagic) {
            return failed(InstallError::Corrupt, damaged);
        }
        const int pathLength = getU16(entry + 2);
        const qint64 dataLength = getU32(entry + 4);
        // Refused before the path is read, so a declared length of up to 65535 is never allocated.
        if (pathLength > PathLimit) {
            return failed(InstallError::UnsafePath, unsafePathText(QByteArray(pathLength, 'x')));
        }
        QByteArray path(pathLength, '\0');
        if (!readExactly(package, path.data(), pathLength)) {
            return failed(InstallError::Corrupt, damaged);
        }
        // An empty list means the path broke a rule; unsafePathText says which one.
        const QStringList parts = safeParts(path);
        if (parts.isEmpty()) {
            return failed(InstallError::UnsafePath, unsafePathText(path));
        }
        // Fails when a component on the way is a link or a non-folder, or a folder cannot be made.
        const QString target = prepareEntryPath(root, parts);
        if (target.isEmpty()) {
            return failed(InstallError::UnsafePath, unsafePathText(path));
        }
        const QString shown = quoted(QString::fromUtf8(path));
        tcSafeFile out(target);
        if (!out.open()) {
            return failed(InstallError::CannotCreate,
                          QStringLiteral("%1 cannot be written: %2").arg(shown, out.reason()));
        }
        qint64 left = dataLength;
        // Copies and decodes in blocks of at most BlockSize: 2500 bytes are read as 1024, 1024 and
        // 452.
        while (left > 0 && !package.atEnd()) {
            QByteArray block = package.read(std::min<qint64>(left, BlockSize));
            if (block.isEmpty()) {
                break;
            }
            left -= block.size();
            complement(block);
            if (!out.write(block)) {
                break;
            }
        }
        if (!out.commit()) {
            return failed(InstallError::CannotCreate,
                          QStringLiteral("%1 cannot be written: %2").arg(shown, out.reason()));
        }
    }

    // The name from pkg_install_name, placed directly under favorites.
    const QString final = QDir(favorites).filePath(name);
    // Checks again in case the folder appeared during extraction; a dangling link also counts as
    // taken.
    if (QFileInfo::exists(final) || QFileInfo(final).isSymLink()) {
        return failed(InstallError::CannotCreate,
                      QStringLiteral("The folder %1 appeared meanwhile.").arg(quoted(name)));
    }
    // Both paths are in the favorites folder, so this is a rename on one file system, not a copy.
    if (!QDir().rename(root, final)) {
        // errno is saved at once, before building the message can change it.
        const int why = errno;
        return failed(InstallError::CannotCreate,
                      QStringLiteral("The folder %1 cannot be made: %2")
                          .arg(quoted(name), QString::fromLocal8Bit(std::strerror(why))));
    }
    // The tree now lives at final, so the temporary folder object must not delete anything when it
    // goes out of scope.
    work.setAutoRemove(false);
    // When the name cannot be recorded, the new folder is removed so the list and the folders stay
    // in step.
    if (pkg_list_add(store, name) != 0) {
        QDir(final).removeRecursively();
        return failed(InstallError::CannotRecord,
                      QStringLiteral("The list of installed packages cannot keep the name %1.")
                          .arg(quoted(name)));
    }
    if (installedName) {
        *installedName = name;
    }
    return 0;
}

QString pkg_install_error_text(InstallError error)
{
    // Only the wrong-magic case has its own text; callers show their general message for the rest.
    if (error == InstallError::NotAPackage) {
        return QStringLiteral("This is not an %1 preset package.").arg(QLatin1String(ProductName));
    }
    return {};
}

// ---- factory preset packages -------------------------------------------------------------------

tcFppEntry::tcFppEntry() : settings(std::make_unique<SETTINGS>()) {}
// Defaulted here, where the settings type is complete, since the header only declares tcSettings
// and unique_ptr needs the full type to delete it.
tcFppEntry::~tcFppEntry() = default;
tcFppEntry::tcFppEntry(tcFppEntry &&) noexcept = default;
tcFppEntry &tcFppEntry::operator=(tcFppEntry &&) noexcept = default;

QList<int> fpp_list_slots(const QString &packageFile)
{
    QString error;
    const std::unique_ptr<QFile> opened = tcOpenRegularFile(packageFile, -1, &error);
    if (!opened) {
        return {};
    }
    QFile &file = *opened;
    char header[FppHeaderSize];
    // Factory header is 20 bytes with the magic at offset 0; fpp_write puts the entry count at
    // offset 12.
    if (!readExactly(file, header, FppHeaderSize) || getU32(header) != FppMagic) {
        return {};
    }
    QList<int> slotList;
    while (!file.atEnd()) {
        char entry[FppEntryHeaderSize];
        // Entry header is 12 bytes: u16 magic, u16 name length, u32 image length, u16 slot, u16
        // zero.
        if (!readExactly(file, entry, FppEntryHeaderSize) || getU16(entry) != FppEntryMagic) {
            return {};
        }
        const int slot = getU16(entry + 8);
        // The slot is unsigned 16-bit, so only the upper bound needs checking.
        if (slot >= SlotCount) {
            return {};
        }
        slotList.append(slot);
        // Skips the name and image: at position 100 with a name of 10 and an image of 500, the
        // next entry starts at 622.
        const qint64 skip = qint64(getU16(entry + 2)) + qint64(getU32(entry + 4));
        // The seek is clamped to the file's end, so a cut-short last entry ends the loop instead
        // of failing.
        if (!file.seek(std::min(file.size(), file.pos() + skip))) {
            return {};
        }
    }
    return slotList;
}

tcFppReadResult fpp_read(const QString &packageFile, std::vector<tcFppEntry> &entries, int *count)
{
    entries.clear();
    if (count) {
        *count = 0;
    }
    QString error;
    const std::unique_ptr<QFile> opened = tcOpenRegularFile(packageFile, -1, &error);
    if (!opened) {
        return tcFppReadResult::Unopenable;
    }
    QFile &file = *opened;
    char header[FppHeaderSize];
    if (!readExactly(file, header, FppHeaderSize)) {
        return tcFppReadResult::TooShort;
    }
    if (getU32(header) != FppMagic) {
        return tcFppReadResult::BadSignature;
    }
    if (count) {
        *count = int(std::min<uint32_t>(getU32(header + 12), 0x7FFFFFFF));
    }

    // Clears entries on every failure, so the caller never gets a partial list.
    auto fail = [&entries](tcFppReadResult result) {
        entries.clear();
        return result;
    };
    while (!file.atEnd()) {
        char head[FppEntryHeaderSize];
        if (!readExactly(file, head, FppEntryHeaderSize)) {
            return fail(tcFppReadResult::Corrupt);
        }
        if (getU16(head) != FppEntryMagic) {
            return fail(tcFppReadResult::BadEntryMagic);
        }
        const int nameLength = getU16(head + 2);
        const qint64 imageLength = getU32(head + 4);
        const int slot = getU16(head + 8);
        // ImageLimit (16 MiB) bounds what readUpTo may allocate for one entry.
        if (slot >= SlotCount || imageLength > ImageLimit) {
            return fail(tcFppReadResult::Corrupt);
        }
        // Name and image are read and decoded together; at end of file readUpTo returns fewer
        // bytes.
        QByteArray payload = readUpTo(file, nameLength + imageLength);
        complement(payload);
        // A cut-short image would still decode, as a preset missing its last values.
        if (payload.size() < nameLength + imageLength) {
            return fail(tcFppReadResult::Corrupt);
        }
        tcFppEntry entry;
        entry.slot = slot;
        // The first nameLength bytes are the name; the rest is the preset image.
        entry.name = payload.left(nameLength);
        const QByteArray image = payload.mid(nameLength);
        if (!hasPresetTag(image)) {
            return fail(tcFppReadResult::Corrupt);
        }
        PSET_SUMMARY decoded;
        if (pset_decode(image, decoded, entry.settings.get()) != tcPsetCode::Ok) {
            return fail(tcFppReadResult::Corrupt);
        }
        // The kept summary is rebuilt from the entry's name and the decoded settings' checksums,
        // not taken from the image.
        entry.summary = PSET_SUMMARY();
        entry.summary.set_name(entry.name.constData(), size_t(entry.name.size()));
        entry.summary.set_checksums(*entry.settings);
        // Moved, since an entry owns its settings through unique_ptr.
        entries.push_back(std::move(entry));
    }
    return tcFppReadResult::Ok;
}

QStringList fpp_read_messages(tcFppReadResult result)
{
    const QLatin1String product(ProductName);
    switch (result) {
    case tcFppReadResult::Ok:
        return {};
    case tcFppReadResult::Unopenable:
        return {QStringLiteral("Unable to open the specified package file")};
    case tcFppReadResult::TooShort:
        return {QStringLiteral("File is too short to be a factory preset package file.")};
    case tcFppReadResult::BadSignature:
        return {QStringLiteral("This is not an %1 factory preset package. (bad signature)")
                    .arg(product)};
    case tcFppReadResult::BadEntryMagic:
        // Only this result gives two lines, which together form the box text.
        return {QStringLiteral("This is not an %1 factory preset.").arg(product),
                QStringLiteral("The specified factory preset package file appears to be corrupt.")};
    case tcFppReadResult::Corrupt:
        return {QStringLiteral("The specified factory preset package file appears to be corrupt.")};
    }
    // Reached only for a value outside the named results.
    return {};
}

QByteArray fpp_reserved_name(int slot)
{
    // slot + 1, zero-padded to three digits: slot 79 gives "Factory Reserved 080".
    return QStringLiteral("Factory Reserved %1").arg(slot + 1, 3, 10, QLatin1Char('0')).toLatin1();
}

QByteArray fpp_reserved_image(int slot)
{
    PSET_SUMMARY summary;
    const QByteArray name = fpp_reserved_name(slot);
    summary.set_name(name.constData(), size_t(name.size()));
    // Default-constructed settings, whose checksums go into the summary before encoding.
    SETTINGS settings;
    summary.set_checksums(settings);
    return pset_encode(summary, settings, 0);
}

int fpp_write(const QString &packageFile, const QList<int> &slotList,
              const std::function<bool(int index, int slot, tcFppSource &entry)> &source,
              QString *reason)
{
    QByteArray out;
    // Header: magic, two zero words, the entry count at offset 12 (which fpp_read reports), then
    // one zero word: 20 bytes in all.
    putU32(out, FppMagic);
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, uint32_t(slotList.size()));
    putU32(out, 0);
    for (int i = 0; i < slotList.size(); ++i) {
        const int slot = slotList[i];
        // The package is built in memory, so returning here writes no file.
        if (slot < 0 || slot >= SlotCount) {
            return -1;
        }
        tcFppSource entry;
        // NameLimit fits the u16 name field and ImageLimit the u32 image field.
        if (!source(i, slot, entry) || entry.name.size() > NameLimit ||
            entry.image.size() > ImageLimit) {
            return -1;
        }
        putU16(out, FppEntryMagic);
        putU16(out, uint16_t(entry.name.size()));
        putU32(out, uint32_t(entry.image.size()));
        // The slot sits at offset 8 of the entry header, followed by a zero pad word.
        putU16(out, uint16_t(slot));
        putU16(out, 0);
        out.append(complemented(entry.name));
        out.append(complemented(entry.image));
    }
    return writeWholeFile(packageFile, out, reason);
}

// ---- slot ranges -------------------------------------------------------------------------------

QString slot_ranges_text(const QList<int> &slotList, bool *plural)
{
    // Sorted and deduplicated so that {3, 1, 2, 2} becomes {1, 2, 3}.
    QList<int> sorted = slotList;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());

    QString text;
    bool many = false;
    // Appends one run as 1-based numbers, with a comma before every run after the first. Runs of
    // two are written "a,b", not "a-b". many is set as soon as more than one number is shown.
    auto flush = [&](int start, int end) {
        if (!text.isEmpty()) {
            text += QLatin1Char(',');
            many = true;
        }
        if (start == end) {
            text += QString::number(start + 1);
        } else if (end == start + 1) {
            text += QStringLiteral("%1,%2").arg(start + 1).arg(end + 1);
            many = true;
        } else {
            text += QStringLiteral("%1-%2").arg(start + 1).arg(end + 1);
            many = true;
        }
    };
    // Extends j over consecutive values: {3, 9, 10, 11} gives runs (3,3) and (9,11), so "4,10-12"
    // with plural set. An empty list gives "" with plural clear.
    for (int i = 0; i < sorted.size();) {
        int j = i;
        while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1) {
            ++j;
        }
        flush(sorted[i], sorted[j]);
        i = j + 1;
    }
    if (plural) {
        *plural = many;
    }
    return text;
}

// ---- start-up autoload -------------------------------------------------------------------------

namespace {

// Moves a package that could not be installed into autoload/failed; its new path, or empty.
QString keepFailedPackage(const QDir &autoload, const QString &fileName)
{
    const QString failedFolder = autoload.filePath(QStringLiteral("failed"));
    const QFileInfo folderInfo(failedFolder);
    // The failed folder must be a real folder, not a link or a file, before anything is moved into
    // it.
    if (folderInfo.isSymLink() || (folderInfo.exists() && !folderInfo.isDir()) ||
        !QDir().mkpath(failedFolder)) {
        return {};
    }
    const QFileInfo info(fileName);
    // Tries the plain name first, then " (2)" to " (99)" before the last suffix: "a.b.pkg" becomes
    // "a.b (3).pkg".
    for (int n = 1; n <= 99; ++n) {
        const QString name = n == 1 ? fileName
                                    : QStringLiteral("%1 (%2).%3")
                                          .arg(info.completeBaseName())
                                          .arg(n)
                                          .arg(info.suffix());
        const QString target = QDir(failedFolder).filePath(name);
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            continue;
        }
        // An empty result means the file could not be moved and stays in the autoload folder.
        return QFile::rename(autoload.filePath(fileName), target) ? target : QString();
    }
    return {};
}

} // namespace

QList<tcAutoloadResult> pkg_autoload(tcIniStore &store, const QString &autoloadFolder,
                                     const QString &favorites)
{
    QList<tcAutoloadResult> results;
    const QDir autoload(autoloadFolder);
    // Everything named like a package is looked at, so that what cannot be installed (a link,
    // a pipe, a folder) is told instead of passed over.
    const QFileInfoList entries = autoload.entryInfoList(
        {QStringLiteral("*.pkg")},
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : entries) {
        tcAutoloadResult result;
        result.package = info.fileName();
        // isSymLink is tested first because isFile follows a link to its target.
        if (info.isSymLink() || !info.isFile()) {
            result.rc = -1;
            result.skipped = true;
            result.reason = info.isSymLink() ? QStringLiteral("It is a symbolic link; only "
                                                              "package files are installed.")
                            : info.isDir()   ? QStringLiteral("It is a folder, not a package file.")
                                             : QStringLiteral("It is not a plain file.");
            tcLogMessage(LogPresets, LogError, "AUTOLOAD SKIPPED: %s\n", qPrintable(result.package));
            results.append(result);
            continue;
        }
        result.rc =
            pkg_install(store, favorites, info.filePath(), &result.error, nullptr, &result.reason);
        if (result.rc == 0) {
            // The package file is deleted only after a successful install.
            QFile::remove(info.filePath());
        } else {
            result.keptAs = keepFailedPackage(autoload, result.package);
            tcLogMessage(LogPresets, LogError, "AUTOLOAD FAILED: %s\n", qPrintable(result.package));
        }
        results.append(result);
    }
    return results;
}
