#pragma once

#include <QString>

// Runs the skin packer program, which builds a pack from a skin folder. The program lives in
// the application folder (where the program's skins are, whatever the working directory); its
// standard output is kept in "skin_packer_results.txt" there.
class tcSkinPacker
{
public:
    static constexpr const char *ResultsFile = "skin_packer_results.txt";
    static constexpr int StartTimeoutMs = 10000;
    static constexpr int FinishTimeoutMs = 10000;

    // "SkinPackager_Q4_8_2.exe"; also logs the name.
    static QString packerProgramName();
    // True when the packer program is present in the application folder.
    static bool packerExists(const QString &applicationFolder);

    // Packs skinFolder (with the shared "skin_images" folder two levels above it, when that
    // exists) into packFile with the packer of the application folder: 0 when the program
    // finished in time with exit code 0, else -1.
    static int pack(const QString &applicationFolder, const QString &packFile,
                    const QString &skinFolder);
};
