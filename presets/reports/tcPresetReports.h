#pragma once

#include "tcPsetSummary.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class tcGlobals;
class tcSettings;

// The contents of the preset reports as plain data: the rows of the settings view and of the
// difference window, the lines of the printouts and the bytes of the CSV export. The windows,
// the print job and the file writer only show or write what these give.
//
// The global "RemotePw" is the processor's login password number, which is all a client needs
// to log in: every report shows its value as "hidden".

inline constexpr const char *ReportHiddenText = "hidden";

struct tcViewTable
{
    QStringList headers;
    QList<QStringList> rows; // each as wide as headers
};

// The settings view: "Setting" and "Value" (twelve columns in guru mode), the three summary
// rows when a summary is given, one row per settings parameter (secret ones only in guru
// mode), and in guru mode one row per global; in guru mode ordered by "Ord".
tcViewTable preset_view_rows(const tcSettings &settings, const PSET_SUMMARY *summary,
                             const tcGlobals *globals, bool guru);

struct tcDiffRow
{
    QString label;
    QString a;
    QString b;
    bool different = false;
};

// One side of a difference: settings, summary and the column title.
struct tcDiffSide
{
    const tcSettings *settings = nullptr;
    PSET_SUMMARY summary;
    QString title;
};

// "Name", "Num Parameters", "CRC", then one row per settings parameter (secret ones only in
// guru mode); a parameter differs when its value differs.
QList<tcDiffRow> preset_diff_rows(const tcDiffSide &a, const tcDiffSide &b, bool guru);

// The difference printout's line for a row, before tab expansion.
QByteArray diff_print_line(const tcDiffRow &row);

// The preset printout's lines: in guru mode the globals first ("G: ..."), then the settings.
QList<QByteArray> preset_print_lines(const tcSettings &settings, const tcGlobals *globals,
                                     bool guru);

// The CSV export's bytes; every line ends in a single line feed.
QByteArray preset_csv_bytes(const tcSettings &settings, const tcGlobals *globals, bool guru);

// Expands tabs: the n-th tab moves to column stops[n] (n * 8 beyond the given stops) by adding
// blanks, and adds nothing when the column is already there or beyond.
QByteArray expand_tabs(const QByteArray &text, const QList<int> &stops);
