/*
 * Shows preset failures in the shared failure box, either as a code's text filled into the
 * caller's format or as a lead naming the file and a reason.
 */
#include "tcPresetError.h"

#include "tcFailureBox.h"

void pset_report_error(QWidget *parent, const char *format, int code)
{
    tcFailure failure;
    failure.what = pset_error_text(format, code);
    tcShowFailure(parent, failure);
}

void pset_report_file_error(QWidget *parent, const QString &lead, const QString &path, int code,
                            const QString &reason)
{
    tcFailure failure;
    failure.what = lead;
    failure.file = path;
    // An empty reason falls back to the code's text, so code 1 shows "Invalid File Type".
    failure.reason = reason.isEmpty() ? QString::fromLatin1(pset_code_text(code)) : reason;
    tcShowFailure(parent, failure);
}
