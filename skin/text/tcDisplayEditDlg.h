#pragma once

#include "tcEditOptions.h"
#include "tcGuiObject.h"
#include "tcTypedNumber.h"

#include <QColor>
#include <QDialog>
#include <QFont>

class QLabel;
class QLineEdit;
class QPushButton;

// How the typing box looks: the edited object's font, colours and place, at the skin's scale, so
// that the box reads as part of the panel. The defaults give a plain box.
struct tcEditLook
{
    QFont font; // the value's font, already at the skin's scale
    QColor text{0xE3, 0xE9, 0xEE};
    QColor background{0x08, 0x0A, 0x0D};
    QColor frame{0x2A, 0x32, 0x3B};
    QColor error{0xE5, 0x48, 0x4D};
    QRect over;         // the edited object in host coordinates; empty: none
    double scale = 1.0; // the skin's scale
    QString shown;      // the text the object shows now, offered for editing

    // The look of a display or combo: its font, its colours and its place on the host.
    static tcEditLook of(const tcGuiObject &object);
};

// The small frameless box in which a value is typed for a display or a combo, laid over the
// object it edits. Its field keeps every character as typed; a text that is not a value in the
// box's unit is marked in the box with the reason and is never accepted. The box's unit is the
// unit the object shows: a display that reads "2.80 kHz" takes numbers in kHz.
class tcDisplayEditDlg : public QDialog
{
    Q_OBJECT

public:
    tcDisplayEditDlg(QWidget *parent, const tcEditOptions &options,
                     const tcEditLook &look = tcEditLook());

    QLineEdit *field() const { return m_field; }
    QLabel *unitLabel() const { return m_unit; }
    QLabel *messageLabel() const { return m_message; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QString typedText() const;
    // The unit in which a bare number is read.
    QString boxUnit() const { return m_boxUnit; }
    // What the owner receives on acceptance: the number with the box's unit ("6 kHz"), or, for
    // a skin that gives its own pattern, the text as typed.
    QString acceptedText() const;
    // Whether the typed text is marked as refused.
    bool isRefused() const { return m_refused; }

    // Refuses to close while the text is not a value, and says why.
    void accept() override;
    // Starts the field with the characters a key has already typed, the cursor after them,
    // instead of the value shown.
    void startWith(const QString &typed);

    // Opens the box at position (host coordinates), with the field holding initial, and runs
    // it; true with the accepted text. name is what the field is for, as a screen reader reads
    // it.
    static bool ask(QWidget *host, QPoint position, const tcEditOptions &options, tcString &typed,
                    const QString &initial = QString(), const QString &name = QString());
    // Opens the box over the object the look describes and runs it.
    static bool ask(QWidget *host, const tcEditOptions &options, const tcEditLook &look,
                    tcString &typed, const QString &initial = QString(),
                    const QString &name = QString());
    // A double click on a text control that may be edited or double-clicked (by its options
    // and which notifications it has): asks for a value over the object and hands it to
    // edited, then tells doubleClicked. The caller has checked that input is not blocked.
    static void doubleClick(const tcGuiObject &object, const tcEditOptions &options,
                            tcTextFn edited, tcClickedFn doubleClicked);
    // The keyboard's way in: asks over the object with the characters typed so far already in
    // the field, and hands an accepted value to edited.
    static void edit(const tcGuiObject &object, const tcEditOptions &options, tcTextFn edited,
                     const QString &typed);

    static constexpr const char *RefusedProperty = "refused";

private:
    void check(bool insist);
    void setRefused(bool refused, const QString &message);
    void applyLook(const tcEditLook &look);
    bool usesOwnPattern() const;

    tcEditOptions m_options;
    QString m_boxUnit;
    QLineEdit *m_field;
    QLabel *m_unit;
    QLabel *m_message;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    bool m_refused = false;
    tcTypedNumber m_read;
};
