// The preset index "q9_pset_idx.txt" of a favorites folder: the index is read, joined with the
// folder's preset files (and written back with the files it lacked), and edited by name. No
// index line may ever make the reader touch anything outside the folder.

#include "fuzzSupport.h"
#include "tcIniStore.h"
#include "tcPresetIndex.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString favorites = [] {
        const QString folder = fuzz::scratch() + QStringLiteral("/favorites");
        QDir().mkpath(folder + QStringLiteral("/folder"));
        fuzz::writeFile(fuzz::scratch() + QStringLiteral("/outside.q9"), "x");
        // The preset files stay for every run: the index edits below never touch them.
        for (const char *name : {"a.q9", "B.q9"}) {
            fuzz::writeFile(folder + QStringLiteral("/folder/") + QLatin1String(name), "x");
        }
        return folder;
    }();
    static const QString folder = favorites + QStringLiteral("/folder");
    fuzz::writeFile(folder + QLatin1Char('/') + QLatin1String(PsetIndexFileName),
                    fuzz::bytes(data, size));

    const QStringList names = idx_read(folder);
    const tcIniStore store(QString(), tcIniStore::XmlMode);
    for (const tcPresetFileItem &item : folder_list_preset_items(folder, favorites, store)) {
        if (!item.path.startsWith(folder + QLatin1Char('/'))) {
            __builtin_trap();
        }
    }
    if (!names.isEmpty()) {
        idx_move_down(folder, names.first());
        idx_move_up(folder, names.last());
        idx_rename(folder, names.first(), QStringLiteral("renamed.q9"));
        idx_remove(folder, names.last());
    }
    return 0;
}
