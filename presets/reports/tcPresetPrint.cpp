/*
 * Sends a preset's report lines to a print job, or writes its CSV text to a file the user picks.
 * The file dialog goes through a replaceable hook, set by set_csv_file_hook and read on each
 * export.
 */
#include "tcPresetPrint.h"

#include "tcPresetReports.h"
#include "tcPrintJob.h"
#include "tcSafeFile.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace {
tcCsvFileHook g_csvFileHook = nullptr;
} // namespace

void set_csv_file_hook(tcCsvFileHook hook)
{
    g_csvFileHook = hook;
}

int preset_print(QWidget *parent, const tcSettings &settings, const tcGlobals *globals,
                 bool guru, const QString &subtitle)
{
    tcPrintJob job;
    // When the job does not begin, no line is sent and -1 is answered. Otherwise the result is
    // whatever end answers.
    if (job.begin(QStringLiteral("Brantholme Q9"), subtitle, parent) != 0) {
        return -1;
    }
    for (const QByteArray &line : preset_print_lines(settings, globals, guru)) {
        job.line(line);
    }
    return job.end();
}

int preset_csv_export(QWidget *parent, const tcSettings &settings, const tcGlobals *globals,
                      bool guru, const QString &baseName, const QString &defaultFolder)
{
    // With defaultFolder "data" and baseName "Clean" the suggestion is "data/Clean.csv". The base
    // name is also the dialog caption.
    const QString suggestion = QDir(defaultFolder).filePath(baseName + QStringLiteral(".csv"));
    const QString filter = QStringLiteral("csv file (*.csv)");
    const QString path = g_csvFileHook
                             ? g_csvFileHook(parent, baseName, suggestion, filter)
                             : QFileDialog::getSaveFileName(parent, baseName, suggestion, filter);
    // An empty path, from a cancelled dialog or from the hook, counts as no file chosen.
    if (path.isEmpty()) {
        return 1;
    }
    QString error;
    if (tcSafeFile::writeFile(path, preset_csv_bytes(settings, globals, guru),
                              tcSafeFile::DefaultPermissions, &error) != 0) {
        QMessageBox::warning(parent, QStringLiteral("Export"),
                             QStringLiteral("The file could not be written:\n%1\n%2")
                                 .arg(QDir::toNativeSeparators(path), error),
                             QMessageBox::Ok);
        return -1;
    }
    return 0;
}
