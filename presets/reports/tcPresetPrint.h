#pragma once

#include <QString>

class QWidget;
class tcGlobals;
class tcSettings;

// Prints one preset under the title "Brantholme Q9" and the given subtitle. 0, or -1 when the
// print dialog was cancelled, printing could not start, or the PDF file printed into could not
// be written (the user is told).
int preset_print(QWidget *parent, const tcSettings &settings, const tcGlobals *globals,
                 bool guru, const QString &subtitle);

// Asks for a file name (suggested: the default folder, the base name and ".csv") and writes
// the preset there as CSV, atomically. 0 written, 1 no file chosen, -1 the file could not be
// written (the user is told; an old file of that name stays as it was).
int preset_csv_export(QWidget *parent, const tcSettings &settings, const tcGlobals *globals,
                      bool guru, const QString &baseName, const QString &defaultFolder);

// The file dialog of preset_csv_export; replaced by tests. Answers the chosen path or empty.
using tcCsvFileHook = QString (*)(QWidget *parent, const QString &caption,
                                  const QString &suggestion, const QString &filter);
void set_csv_file_hook(tcCsvFileHook hook);
