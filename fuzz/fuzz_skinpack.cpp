// Skin packs (".skin"), read at every start-up for the default skin: the input is the pack. It
// is unpacked into a folder of its own; every file that appears must be inside that folder.

#include "fuzzSupport.h"
#include "tcSkinUnpacker.h"

#include <QDirIterator>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString root = fuzz::scratch() + QStringLiteral("/packs");
    static const QString pack = root + QStringLiteral("/input.skin");
    static const bool made = QDir().mkpath(root);
    (void)made;
    fuzz::writeFile(pack, fuzz::bytes(data, size));

    tcSkinUnpacker unpacker;
    const QString target = unpacker.makeTemporaryFolder(root);
    unpacker.unpack(pack, target);
    unpacker.errorText();
    // Nothing may have been written beside the pack or the temporary folder.
    const QStringList top =
        QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (top.size() > 2) {
        __builtin_trap();
    }
    QDirIterator it(target, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        if (!it.next().startsWith(target + QLatin1Char('/')) || it.fileInfo().isDir()) {
            __builtin_trap();
        }
    }
    unpacker.removeTemporaryFolder();
    return 0;
}
