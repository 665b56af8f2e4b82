/*
 * Qt Test cases for the password and on-screen keyboard dialogs. They cover the number
 * tcPasswordNumber derives from a password, the login and change modes of tcPswdEntryDlg with
 * their error boxes, and the character classes of tcSoftKeybdWidget with their validators. They
 * also cover typing, shift latching and key sizes in tcPasswordKeybdDlg, and how the hide choice
 * is stored through tcIniStore. Modal windows opened by the code under test are answered through
 * onNextModal, whose handler is set up before the call that opens the window. Each case builds its
 * own widgets on the stack, so cases share no state.
 */
#include "tcIniStore.h"
#include "tcKeyboardLayouts.h"
#include "tcPasswordKeybdDlg.h"
#include "tcPasswordNumber.h"
#include "tcPswdEntryDlg.h"
#include "tcSoftKeybdBtn.h"
#include "tcSoftKeybdWidget.h"

#include "tcModalHelper.h"

#include <QtTest>
#include <QtWidgets>

#include <functional>

namespace {

// Searches every descendant button for an exact match of its visible text; returns null when none
// matches.
QPushButton *buttonText(QWidget *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        if (b->text() == text) {
            return b;
        }
    }
    return nullptr;
}

} // namespace

class tst_Access : public QObject
{
    Q_OBJECT

private slots:
    void passwordNumbers_data();
    void passwordNumbers();
    void loginMode();
    void changeMode_data();
    void changeMode();
    void fieldsRefuseCharactersOutsideTheClass();
    void layouts_data();
    void layouts();
    void keyboardTyping();
    void keysGrowWithTheDialog();
    void shiftKeysShowTheLatch();
    void keypadButtonFillsTheField();
    void hideChoiceIsStored();
};

// Fixed pairs of text and expected number; the empty text must give 0.
void tst_Access::passwordNumbers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<uint32_t>("number");
    QTest::newRow("empty") << QByteArray() << 0u;
    QTest::newRow("check value") << QByteArray("123456789") << 0xCBF43926u;
    QTest::newRow("one letter") << QByteArray("a") << 0xE8B7BE43u;
}

void tst_Access::passwordNumbers()
{
    QFETCH(QByteArray, text);
    QFETCH(uint32_t, number);
    QCOMPARE(tcPasswordNumber(text), number);
    // The same Latin-1 text through the QString overload must give the same number as the byte
    // overload.
    QCOMPARE(tcPasswordNumber(QString::fromLatin1(text)), number);
}

// Login mode shows only the password field; accepted empty it gives 0, as in the empty row above,
// and remember stays off until its box is checked.
void tst_Access::loginMode()
{
    tcPswdEntryDlg dialog(nullptr, tcPswdEntryDlg::Login);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Login Password"));
    dialog.show();
    QVERIFY(dialog.passwordEdit()->isVisible());
    QVERIFY(!dialog.newPasswordEdit()->isVisible());
    QVERIFY(!dialog.verifyEdit()->isVisible());
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.number(), 0u);
    QVERIFY(!dialog.remember());

    tcPswdEntryDlg again(nullptr, tcPswdEntryDlg::Login);
    again.show();
    QTest::keyClicks(again.passwordEdit(), "123456789");
    again.rememberCheckBox()->setChecked(true);
    again.accept();
    // Typing the "check value" text gives the same number as passwordNumbers, so the dialog
    // numbers exactly what was typed.
    QCOMPARE(again.number(), 0xCBF43926u);
    QVERIFY(again.remember());
}

// Each row fills the three fields against a stored number for "old". An empty new password is
// accepted; a refused row names the text the error box must show.
void tst_Access::changeMode_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("verify");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");
    QTest::newRow("good") << "old" << "123456789" << "123456789" << true << "";
    QTest::newRow("empty new") << "old" << "" << "" << true << "";
    QTest::newRow("wrong current") << "bad" << "x" << "x" << false << "Incorrect current password.\n";
    QTest::newRow("mismatch") << "old" << "abc" << "abd" << false
                              << "The new password did not match the verify password.\n"
                                 "Please re-enter the new password.\n";
}

void tst_Access::changeMode()
{
    QFETCH(QString, current);
    QFETCH(QString, newText);
    QFETCH(QString, verify);
    QFETCH(bool, accepted);
    QFETCH(QString, message);

    tcPswdEntryDlg dialog(nullptr, tcPswdEntryDlg::Change);
    dialog.setNumber(tcPasswordNumber(QByteArray("old")));
    dialog.show();
    dialog.passwordEdit()->setText(current);
    dialog.newPasswordEdit()->setText(newText);
    dialog.verifyEdit()->setText(verify);
    QString seen;
    // The handler is armed before accept(), which is expected to open the error box; it records
    // the box text and closes the box so the test can go on.
    if (!accepted) {
        onNextModal([&seen](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QStringLiteral("Incorrect Password"));
            seen = box->text();
            box->accept();
        });
    }
    dialog.accept();
    if (accepted) {
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.number(), tcPasswordNumber(newText));
        return;
    }
    // A refused change keeps the dialog open and the old number.
    QCOMPARE(seen, message);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.number(), tcPasswordNumber(QByteArray("old")));
    // A wrong current password clears only that field; a mismatch keeps it and clears both new
    // fields instead.
    if (current == "bad") {
        QVERIFY(dialog.passwordEdit()->text().isEmpty());
        QCOMPARE(dialog.newPasswordEdit()->text(), newText);
    } else {
        QCOMPARE(dialog.passwordEdit()->text(), current);
        QVERIFY(dialog.newPasswordEdit()->text().isEmpty());
        QVERIFY(dialog.verifyEdit()->text().isEmpty());
    }
}

void tst_Access::fieldsRefuseCharactersOutsideTheClass()
{
    tcPswdEntryDlg dialog(nullptr, tcPswdEntryDlg::Login);
    dialog.show();
    // The field drops "." and "/" as they are typed while letters, space and the other marks stay:
    // "a.b/c d!{" becomes "abc d!{".
    QTest::keyClicks(dialog.passwordEdit(), "a.b/c d!{");
    QCOMPARE(dialog.passwordEdit()->text(), QStringLiteral("abc d!{"));
}

// One row per character class: the key count, whether a space key exists, a string the field's
// validator must accept, and characters that make it invalid once appended. Class 42 must behave
// as class 0.
void tst_Access::layouts_data()
{
    QTest::addColumn<int>("characterClass");
    QTest::addColumn<int>("keys");
    QTest::addColumn<bool>("space");
    QTest::addColumn<QString>("accepted");
    QTest::addColumn<QString>("refused");
    QTest::newRow("0") << 0 << 47 << true << "a Z9-=[]#_!@$%^&~()+{},;" << ".";
    QTest::newRow("1") << 1 << 46 << false << "a9!" << " ";
    QTest::newRow("2") << 2 << 41 << true << "a Z9" << "!";
    QTest::newRow("3") << 3 << 40 << false << "aZ9" << " ";
    QTest::newRow("4") << 4 << 31 << true << "a Z" << "9";
    QTest::newRow("5") << 5 << 30 << false << "aZ" << " ";
    QTest::newRow("6") << 6 << 12 << false << "0123456789" << "a";
    QTest::newRow("7") << 7 << 18 << false << "09afAF" << "g";
    QTest::newRow("unknown is 0") << 42 << 47 << true << "a " << "/";
}

void tst_Access::layouts()
{
    QFETCH(int, characterClass);
    QFETCH(int, keys);
    QFETCH(bool, space);
    QFETCH(QString, accepted);
    QFETCH(QString, refused);
    tcSoftKeybdWidget keyboard(nullptr, characterClass, 0, 0, 100, 75, true, 40);
    QCOMPARE(keyboard.keys().size(), keys);
    bool hasSpace = false;
    for (tcSoftKeybdBtn *key : keyboard.keys()) {
        const QString styleClass = key->property("class").toString();
        // Keys whose shifted code is KeySpace or 0 to 2 carry control styles; every other key must
        // carry the plain style and type, shifted or not, a character its class pattern accepts.
        if (key->shiftedCode() == KeySpace) {
            hasSpace = true;
            QCOMPARE(styleClass, QStringLiteral("PsetSpaceKey PsetKey QPushButton"));
        } else if (key->shiftedCode() >= 0 && key->shiftedCode() <= 2) {
            QCOMPARE(styleClass, QStringLiteral("PsetCtlKey PsetSpaceKey PsetKey QPushButton"));
        } else {
            QCOMPARE(styleClass, QStringLiteral("PsetKey QPushButton"));
            // Every character key types a character its class accepts.
            const QRegularExpression rule(
                QStringLiteral("^%1$").arg(QString::fromLatin1(tcKeyboardLayouts::pattern(characterClass))));
            QVERIFY(rule.match(QString(QLatin1Char(key->plainCode()))).hasMatch());
            QVERIFY(rule.match(QString(QLatin1Char(key->shiftedCode()))).hasMatch());
        }
    }
    QCOMPARE(hasSpace, space);
    // The same start turns from Acceptable to Invalid once the refused characters follow it.
    int position = 0;
    QString text = accepted;
    QCOMPARE(keyboard.edit()->validator()->validate(text, position), QValidator::Acceptable);
    text = accepted + refused;
    QCOMPARE(keyboard.edit()->validator()->validate(text, position), QValidator::Invalid);
}

void tst_Access::keyboardTyping()
{
    tcSoftKeybdWidget keyboard(nullptr, 0, 0, 0, 100, 75, true, 40);
    QSignalSpy presses(&keyboard, &tcSoftKeybdWidget::sig_key_press);
    tcSoftKeybdBtn *shift = keyboard.keyByPlainText("shift");
    tcSoftKeybdBtn *one = keyboard.keyByPlainText("1");
    tcSoftKeybdBtn *hash = keyboard.keyByPlainText("#");
    QVERIFY(shift && one && hash);

    // With shift latched the "1" key shows and types "!" and the "#" key types ","; a second shift
    // press releases the latch and "#" types "#" again.
    shift->click();
    QVERIFY(keyboard.isShifted());
    QCOMPARE(one->text(), QStringLiteral("!"));
    one->click();
    hash->click();
    QCOMPARE(keyboard.text(), QStringLiteral("!,"));
    shift->click();
    QCOMPARE(one->text(), QStringLiteral("1"));
    hash->click();
    QCOMPARE(keyboard.text(), QStringLiteral("!,#"));
    QCOMPARE(presses.count(), 3); // shift is not reported as a key press

    // Clear empties the field, and backspace on an empty field leaves it empty.
    keyboard.keyByPlainText("clear")->click();
    QVERIFY(keyboard.text().isEmpty());
    keyboard.keyByPlainText("bksp")->click();
    QVERIFY(keyboard.text().isEmpty());
    // 41 clicks on q leave 40 characters, so the field stops growing at 40; one backspace then
    // gives 39.
    for (int i = 0; i < 41; ++i) {
        keyboard.keyByPlainText("q")->click();
    }
    QCOMPARE(keyboard.text().size(), 40);
    keyboard.keyByPlainText("bksp")->click();
    QCOMPARE(keyboard.text().size(), 39);
    // The space key is looked up by its spaced-out label.
    keyboard.keyByPlainText("s p a c e")->click();
    QVERIFY(keyboard.text().endsWith(QLatin1Char(' ')));
}

// The dialog opens at 500 x 220 and grows to a maximum of 600 x 400; at both sizes the lowest key
// must reach within 12 pixels of the bottom edge.
void tst_Access::keysGrowWithTheDialog()
{
    tcPasswordKeybdDlg dialog(nullptr, QStringLiteral("Keyboard"), 0, QString());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QList<tcSoftKeybdBtn *> keys = dialog.keyboard()->keys();
    // Each key's bottom edge is mapped into dialog coordinates so keys in nested layouts compare
    // alike.
    const auto lowestKeyBottom = [&] {
        int bottom = 0;
        for (tcSoftKeybdBtn *key : keys) {
            bottom = std::max(bottom, key->mapTo(&dialog, QPoint(0, key->height())).y());
        }
        return bottom;
    };
    // At its first size the keyboard fills the dialog down to the margin: no empty lower half.
    QCOMPARE(dialog.size(), QSize(500, 220));
    QVERIFY2(lowestKeyBottom() >= dialog.height() - 12, qPrintable(QString::number(lowestKeyBottom())));

    // Grown to its largest, every key is a touch target, and keys of one span share one size.
    dialog.resize(dialog.maximumSize());
    // QTRY_ retries until the resize and relayout have been processed.
    QTRY_COMPARE(dialog.size(), QSize(600, 400));
    QTRY_VERIFY(lowestKeyBottom() >= dialog.height() - 12);
    tcSoftKeybdBtn *q = dialog.keyboard()->keyByPlainText("q");
    QVERIFY(q);
    for (tcSoftKeybdBtn *key : keys) {
        const QString name = key->text();
        // Each key must be at least 36 wide and 60 high and within one pixel of q's height; only
        // single-character keys must also match q's width within one pixel.
        QVERIFY2(key->width() >= 36 && key->height() >= 60,
                 qPrintable(QStringLiteral("%1: %2 x %3").arg(name).arg(key->width()).arg(key->height())));
        QVERIFY2(std::abs(key->height() - q->height()) <= 1, qPrintable(name));
        if (name.size() == 1) {
            QVERIFY2(std::abs(key->width() - q->width()) <= 1, qPrintable(name));
        }
    }
}

// Exactly two shift keys must exist. Pressing either checks both and changes how the first is
// drawn; pressing the other unchecks both and restores the first grab pixel for pixel.
void tst_Access::shiftKeysShowTheLatch()
{
    tcPasswordKeybdDlg dialog(nullptr, QStringLiteral("Keyboard"), 0, QString());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QList<tcSoftKeybdBtn *> shifts;
    for (tcSoftKeybdBtn *key : dialog.keyboard()->keys()) {
        if (key->text() == QStringLiteral("shift")) {
            shifts << key;
        }
    }
    QCOMPARE(shifts.size(), 2);
    const QImage plain = shifts[0]->grab().toImage();
    // Either shift key latches both, drawn down until shift is pressed again.
    QTest::mouseClick(shifts[1], Qt::LeftButton);
    QVERIFY(dialog.keyboard()->isShifted());
    for (tcSoftKeybdBtn *shift : shifts) {
        QVERIFY(shift->isChecked());
    }
    QVERIFY(shifts[0]->grab().toImage() != plain);
    QTest::mouseClick(shifts[0], Qt::LeftButton);
    QVERIFY(!dialog.keyboard()->isShifted());
    for (tcSoftKeybdBtn *shift : shifts) {
        QVERIFY(!shift->isChecked());
    }
    QCOMPARE(shifts[0]->grab().toImage(), plain);
    // The latch only shows: a character key never stays down.
    tcSoftKeybdBtn *a = dialog.keyboard()->keyByPlainText("a");
    // A character key is not checkable, so it never stays down, and it still types its character.
    QTest::mouseClick(a, Qt::LeftButton);
    QVERIFY(!a->isCheckable());
    QCOMPARE(dialog.keyboard()->text(), QStringLiteral("a"));
}

// Keypad button 1 opens the keyboard dialog for the new password field in password echo; Ok copies
// the typed "x7" into the field, and a later Cancel leaves "x7" untouched.
void tst_Access::keypadButtonFillsTheField()
{
    tcPswdEntryDlg dialog(nullptr, tcPswdEntryDlg::Change);
    dialog.show();
    onNextModal([](QWidget *modal) {
        auto *keyboard = qobject_cast<tcPasswordKeybdDlg *>(modal);
        QVERIFY(keyboard);
        QCOMPARE(keyboard->windowTitle(), QStringLiteral("Login Password"));
        QCOMPARE(keyboard->keyboard()->edit()->echoMode(), QLineEdit::Password);
        keyboard->keyboard()->keyByPlainText("x")->click();
        keyboard->keyboard()->keyByPlainText("7")->click();
        buttonText(keyboard, "Ok")->click();
    });
    dialog.keypadButton(1)->click();
    QCOMPARE(dialog.newPasswordEdit()->text(), QStringLiteral("x7"));

    onNextModal([](QWidget *modal) {
        auto *keyboard = qobject_cast<tcPasswordKeybdDlg *>(modal);
        QVERIFY(keyboard);
        keyboard->keyboard()->keyByPlainText("y")->click();
        buttonText(keyboard, "Cancel")->click();
    });
    dialog.keypadButton(1)->click();
    QCOMPARE(dialog.newPasswordEdit()->text(), QStringLiteral("x7"));
}

// Unchecking the hide box turns all three fields from password echo to normal echo.
void tst_Access::hideChoiceIsStored()
{
    QTemporaryDir dir;
    tcIniStore store(dir.filePath("q9.ini"), tcIniStore::XmlMode);
    {
        tcPswdEntryDlg dialog(nullptr, tcPswdEntryDlg::Change, &store);
        QVERIFY(dialog.isHidden());
        QCOMPARE(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
        dialog.hideCheckBox()->setChecked(false);
        for (QLineEdit *edit : {dialog.passwordEdit(), dialog.newPasswordEdit(), dialog.verifyEdit()}) {
            QCOMPARE(edit->echoMode(), QLineEdit::Normal);
        }
    }
    // Read after the first dialog is gone, so the choice "0" must be in the store by then, under
    // OPTIONS and dialog_hide_pswd.
    QCOMPARE(store.getText("OPTIONS", "dialog_hide_pswd", ""), std::string("0"));
    // A second dialog on the same store takes up the stored choice, its hide box unchecked.
    tcPswdEntryDlg next(nullptr, tcPswdEntryDlg::Login, &store);
    QVERIFY(!next.isHidden());
    QVERIFY(!next.hideCheckBox()->isChecked());
}

QTEST_MAIN(tst_Access)
#include "tst_access.moc"
