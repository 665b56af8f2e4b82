#pragma once

#include <QString>

class QWidget;

// Text of a preset reader's result code: "Success", "Invalid File Type" or "Unknown Error".
const char *pset_code_text(int code);

// The caller's format with its single "%s" replaced by the code's text ("%%" gives "%"). The
// format is never handed to printf, so a stray conversion in it cannot read a missing argument.
QString pset_error_text(const char *format, int code);

// A warning box titled "Error" with an OK button, showing pset_error_text.
void pset_report_error(QWidget *parent, const char *format, int code);

// The same box with the lead text followed by the code's text. The lead is shown as it is, so
// a path in it may hold any character, "%" included.
void pset_report_error_after(QWidget *parent, const QString &lead, int code);
