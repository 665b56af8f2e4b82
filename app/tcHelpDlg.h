#pragma once

#include <QDialog>

class QTextBrowser;

// "Q9 Help": the keys of the front panel, the shortcuts, and how the panel works with a screen
// reader and the mouse. Opened with F1.
class tcHelpDlg : public QDialog
{
    Q_OBJECT

public:
    explicit tcHelpDlg(QWidget *parent = nullptr);

    QTextBrowser *text() const { return m_text; }

private:
    QTextBrowser *m_text;
};
