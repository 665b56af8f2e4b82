// The skin packer: builds a skin pack (".skin") from a skin folder.
//
//   SkinPackager_Q4_8_2.exe -p -d <skin folder> [-i <shared image folder>] -f <pack file>
//
// It reports what it packed on standard output. Exit codes: 0 packed, 1 wrong arguments,
// 2 a folder or file could not be read, 3 the pack file could not be written.

#include "tcSkinPackWriter.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

namespace {

int usage(QTextStream &out)
{
    out << "usage: SkinPackager_Q4_8_2.exe -p -d <skin folder> [-i <image folder>] -f <pack file>\n";
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    bool packMode = false;
    QString skinFolder;
    QString imagesFolder;
    QString packFile;
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("-p")) {
            packMode = true;
        } else if ((arg == QLatin1String("-d") || arg == QLatin1String("-i") ||
                    arg == QLatin1String("-f")) &&
                   i + 1 < args.size()) {
            QString &target = arg == QLatin1String("-d")   ? skinFolder
                              : arg == QLatin1String("-i") ? imagesFolder
                                                           : packFile;
            target = args[++i];
        } else {
            return usage(out);
        }
    }
    if (!packMode || skinFolder.isEmpty() || packFile.isEmpty()) {
        return usage(out);
    }

    QList<tcSkinPackWriter::Entry> entries;
    QString error;
    if (tcSkinPackWriter::collect(skinFolder, imagesFolder, entries, error) != 0) {
        out << "error: " << error << '\n';
        return 2;
    }
    if (tcSkinPackWriter::write(packFile, entries, error) != 0) {
        out << "error: " << error << '\n';
        return 3;
    }
    for (const tcSkinPackWriter::Entry &entry : entries) {
        out << (entry.origin == tcSkinPackWriter::FromSharedImages ? "image " : "skin  ")
            << entry.name << '\n';
    }
    out << "packed " << entries.size() << " files into " << packFile << '\n';
    return 0;
}
