/*
 * Loads every TrueType and OpenType file from three font folders around the executable, then sets
 * fallback families for the display font's name.
 */
#include "tcFontSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>

void tcFontSetup::registerBundledFonts()
{
    const QString base = QCoreApplication::applicationDirPath();
    const QStringList folders = {QDir(base).filePath(QStringLiteral("fonts")),
                                 QDir(base).filePath(QStringLiteral("../share/q9/fonts")),
                                 QDir(base).filePath(QStringLiteral("../lib/q9/fonts"))};
    // A folder that does not exist lists no files, so each layout (beside the program, installed
    // share or lib) simply adds what it has.
    for (const QString &folder : folders) {
        const QDir dir(folder);
        for (const QString &file :
             dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files)) {
            QFontDatabase::addApplicationFont(dir.filePath(file));
        }
    }
    // Skins and dialogs ask for "SourceCodePro"; the family registers as "Source Code Pro".
    QFont::insertSubstitutions(QStringLiteral("SourceCodePro"),
                               {QStringLiteral("Source Code Pro"), QStringLiteral("DejaVu Sans Mono"),
                                QStringLiteral("Liberation Mono"), QStringLiteral("Monospace")});
}
