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

// The same box for a preset file that could not be read or written: the lead (for example
// "Error taking preset:"), the file, and why. The reason in plain words (the system's text, such
// as "Permission denied") is shown when there is one; otherwise the code's text.
void pset_report_file_error(QWidget *parent, const QString &lead, const QString &path, int code,
                            const QString &reason = QString());
