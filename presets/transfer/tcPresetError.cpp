#include "tcPresetError.h"

#include <QMessageBox>

void pset_report_error(QWidget *parent, const char *format, int code)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"), pset_error_text(format, code),
                    QMessageBox::Ok, parent);
    box.exec();
}

void pset_report_error_after(QWidget *parent, const QString &lead, int code)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"),
                    lead + QLatin1String(pset_code_text(code)), QMessageBox::Ok, parent);
    box.exec();
}
