#pragma once

#include "tcEditOptions.h"
#include "tcGuiObject.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The small frameless dialog in which a value is typed for a display or a combo: a field that
// takes only text matching the pattern, "Ok", "Cancel" and the units beside the field.
class tcDisplayEditDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int DialogWidth = 95;
    static constexpr int DialogHeight = 32;

    tcDisplayEditDlg(QWidget *parent, const tcEditOptions &options);

    QLineEdit *field() const { return m_field; }
    QString typedText() const;

    // Opens the dialog at position (host coordinates), with the field holding initial, and runs
    // it; true with the typed text when it was accepted.
    // name is what the field is for, as a screen reader reads it.
    static bool ask(QWidget *host, QPoint position, const tcEditOptions &options, tcString &typed,
                    const QString &initial = QString(), const QString &name = QString());
    // A double click on a text control that may be edited or double-clicked (by its options
    // and which notifications it has): asks for a text below the object and hands it to
    // edited, then tells doubleClicked. The caller has checked that input is not blocked.
    static void doubleClick(const tcGuiObject &object, const tcEditOptions &options,
                            tcTextFn edited, tcClickedFn doubleClicked);
    // The keyboard's way in: asks below the object with the characters typed so far already in
    // the field, and hands an accepted text to edited.
    static void edit(const tcGuiObject &object, const tcEditOptions &options, tcTextFn edited,
                     const QString &typed);

private:
    QLineEdit *m_field;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QLabel *m_units;
};
