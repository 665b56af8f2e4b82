#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// Builds skin packs (".skin") in the form tcSkinUnpacker reads. Besides what the reader needs,
// the writer fills the bytes the reader passes over:
//   header bytes 4-7    u32 pack format version (1)
//   header bytes 8-11   u32 number of entries
//   header bytes 12-15  u32 zero
//   entry bytes 0-1     u16 where the file came from: 0 the skin folder, 1 the shared
//                       "skin_images" folder
// All numbers are little-endian. A shared image whose name the skin folder also holds is left
// out, because the skin loader finds the skin's own file first.
class tcSkinPackWriter
{
public:
    static constexpr uint32_t FormatVersion = 1;
    static constexpr uint16_t FromSkinFolder = 0;
    static constexpr uint16_t FromSharedImages = 1;

    struct Entry
    {
        QString name; // plain file name inside the pack
        QString path; // file to read
        uint16_t origin = FromSkinFolder;
    };

    // The plain files of the skin folder, then those of the shared image folder (when given)
    // that the skin folder does not hold, each list sorted by name. Sub-folders are not packed.
    // -1 with error set when a folder cannot be read or a name does not fit the format.
    static int collect(const QString &skinFolder, const QString &sharedImagesFolder,
                       QList<Entry> &entries, QString &error);

    // Writes the pack file (replacing an old one only once the new one is complete):
    // 0, or -1 with error set and any old pack file unchanged.
    static int write(const QString &packFile, const QList<Entry> &entries, QString &error);
};
