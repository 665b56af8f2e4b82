#include "tcPresetError.h"

#include <QMessageBox>

void pset_report_error(QWidget *parent, const char *format, int code)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"), pset_error_text(format, code),
                    QMessageBox::Ok, parent);
    box.exec();
}
