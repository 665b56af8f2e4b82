#pragma once

#include <QDialog>

class tcSoftKeybdWidget;

// Modal on-screen keyboard dialog; on accept its text is what was typed.
class tcPasswordKeybdDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int MaximumLength = 40;

    tcPasswordKeybdDlg(QWidget *parent, const QString &title, int characterClass,
                       const QString &initialText);

    QString text() const;
    tcSoftKeybdWidget *keyboard() const { return m_keyboard; }
    // Shows bullets instead of the typed characters.
    void setHidden(bool hide);

private:
    tcSoftKeybdWidget *m_keyboard;
};

// Places a dialog over the centre of its parent window.
void tcCentreOverParent(QWidget *dialog, QWidget *parent);
