// The name rules and the name dialogs: tables of (input, accepted?) and the dialogs driven as a
// user drives them.
#include "CPresetRenameDlg.h"
#include "PresetsNewFolderDlg.h"
#include "tcModalHelper.h"
#include "tcPresetNames.h"
#include "tcPresetSaveDlg.h"
#include "tcPresetTable.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace {
// The reason text expected whenever a name holds a character outside the allowed set. The preset
// rule table compares against it directly, and the save dialog's box puts "Illegal preset name\n"
// in front of it.
const QString InvalidReason = QStringLiteral(
    "There are invalid characters in the name\nValid characters: A-Z a-z space "
    "~!@#$%^&()_-+={}[];,");

// Closes the next message box and keeps its title and text.
struct BoxCatcher
{
    QString title;
    QString text;
    bool seen = false;
    // Call arm before the call that raises the box. The handler is handed to onNextModal first,
    // and the fields are read only after the call under test has returned.
    void arm()
    {
        onNextModal([this](QWidget *w) {
            // A modal widget that is not a QMessageBox is passed over, so seen stays false and a
            // test that expected a box fails on it.
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                seen = true;
                title = box->windowTitle();
                text = box->text();
                // Clicking Ok ends the box's own loop, so the dialog call that raised it can
                // return to the test.
                box->button(QMessageBox::Ok)->click();
            }
        });
    }
};
} // namespace

class tst_presetNames : public QObject
{
    Q_OBJECT

private slots:
    // Each *_data slot fills a table, and QtTest runs the slot of the same name once per row,
    // fetching the columns with QFETCH.
    void presetNameRule_data();
    void presetNameRule();
    void folderNameRule_data();
    void folderNameRule();
    void saveDialogProposesNames();
    void saveDialogRefusesBadNames();
    void renameDialogModes_data();
    void renameDialogModes();
    void newFolderDialogMessages_data();
    void newFolderDialogMessages();
};

void tst_presetNames::presetNameRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("reason");
    const QString ok = QStringLiteral("Okay");
    const QString length = QStringLiteral("Invalid length");
    const QString space = QStringLiteral("Can not start or end with a space");
    QTest::newRow("Vocal 1") << "Vocal 1" << true << ok;
    QTest::newRow("digits only") << "2024" << true << ok;
    QTest::newRow("every extra character") << "~!@#$%^&()_-+={}[];," << true << ok;
    // 40 characters is the longest name accepted; the next row shows that 41 is refused with the
    // length reason.
    QTest::newRow("40 characters") << QString(40, 'a') << true << ok;
    QTest::newRow("41 characters") << QString(41, 'a') << false << length;
    // An empty name gets the length reason, not the space reason, so a length of zero counts as
    // out of range.
    QTest::newRow("empty") << "" << false << length;
    QTest::newRow("leading blank") << " Vocal" << false << space;
    QTest::newRow("trailing blank") << "Vocal " << false << space;
    // A single blank has length 1, so it passes the length check and is caught by the rule against
    // blanks at the start or end.
    QTest::newRow("only a blank") << " " << false << space;
    QTest::newRow("colon") << "Vocal:1" << false << InvalidReason;
    QTest::newRow("full stop") << "Vocal.1" << false << InvalidReason;
    QTest::newRow("slash") << "Vocal/1" << false << InvalidReason;
    QTest::newRow("question mark") << "Vocal?" << false << InvalidReason;
    QTest::newRow("asterisk") << "Voc*al" << false << InvalidReason;
    QTest::newRow("quote") << "Say \"hi\"" << false << InvalidReason;
    // Letters outside ASCII are refused even though they are letters; only the listed ASCII set
    // counts.
    QTest::newRow("accent") << QString::fromUtf8("Caf\u00e9") << false << InvalidReason;
    QTest::newRow("CJK") << QString::fromUtf8("\u58f0") << false << InvalidReason;
    QTest::newRow("tab") << "A\tB" << false << InvalidReason;
    QTest::newRow("control character") << QString("A") + QChar(1) << false << InvalidReason;
    // 41 full stops break both the length rule and the character rule, yet the reason is the
    // length one. The length check therefore has to stay ahead of the character check.
    QTest::newRow("length is checked first") << QString(41, '.') << false << length;
}

void tst_presetNames::presetNameRule()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QFETCH(QString, reason);
    // pset_name_check fills why through the pointer; it is compared as well as the returned flag.
    QString why;
    QCOMPARE(pset_name_check(name, &why), accepted);
    QCOMPARE(why, reason);
    // The 8-bit form gives the same answer for ASCII names.
    if (name.toLatin1() == name.toUtf8()) {
        // The second call writes why again, but only its result is compared here.
        QCOMPARE(pset_name_check(name.toLatin1(), &why), accepted);
    }
}

void tst_presetNames::folderNameRule_data()
{
    QTest::addColumn<QString>("name");
    // The expected tcFolderNameResult is stored as int, and the call's result is cast to int
    // before comparing.
    QTest::addColumn<int>("result");
    QTest::newRow("digit and #") << "Studio #2" << int(tcFolderNameResult::Ok);
    QTest::newRow("underscore") << "Live_Room" << int(tcFolderNameResult::Ok);
    QTest::newRow("60 characters") << QString(60, 'x') << int(tcFolderNameResult::Ok);
    // The hyphen is in the preset rule's extra set (the "every extra character" row) but not in
    // the folder set, so the same string passes one rule and fails the other.
    QTest::newRow("hyphen passes the preset rule, not this one")
        << "Live-Room" << int(tcFolderNameResult::InvalidCharacters);
    // ".." is refused for its characters, with no separate case for dot names.
    QTest::newRow("dot") << ".." << int(tcFolderNameResult::InvalidCharacters);
    QTest::newRow("slash") << "a/b" << int(tcFolderNameResult::InvalidCharacters);
    QTest::newRow("accent") << QString::fromUtf8("Caf\u00e9") << int(tcFolderNameResult::InvalidCharacters);
    // An empty name and a name with a blank at an end give their own result codes, not
    // InvalidCharacters.
    QTest::newRow("empty") << "" << int(tcFolderNameResult::Empty);
    QTest::newRow("leading blank") << " Room" << int(tcFolderNameResult::EndBlank);
    QTest::newRow("trailing blank") << "Room " << int(tcFolderNameResult::EndBlank);
}

void tst_presetNames::folderNameRule()
{
    QFETCH(QString, name);
    QFETCH(int, result);
    QCOMPARE(int(folder_name_check(name)), result);
}

void tst_presetNames::saveDialogProposesNames()
{
    // The table lets the dialog look up the name and lock of whichever slot the spin box shows.
    tcPresetTable table;
    PSET_SUMMARY used;
    used.set_name("Announcer");
    // store_entry takes the 0-based index, and the dialog shows index plus one: index 6 is preset
    // 7.
    table.store_entry(6, used); // number 7
    // The dialog takes the 1-based number 5. That slot is empty, so it proposes "PSET " plus the
    // number padded to three digits.
    tcPresetSaveDlg dialog(tcPresetSaveDlg::Processor, 5, nullptr, &table);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Save as Preset in Q9"));
    QCOMPARE(dialog.lineEdit()->text(), QStringLiteral("PSET 005"));
    // The edit's limit of 40 matches the preset name rule's longest accepted length.
    QCOMPARE(dialog.lineEdit()->maxLength(), 40);
    QCOMPARE(dialog.replacesText(), QStringLiteral("Preset 005 is empty."));
    // Changing the spin box rereads the table. Slot 7 holds "Announcer", so the edit takes that
    // name and the replaces line names it.
    dialog.spinBox()->setValue(7);
    QCOMPARE(dialog.lineEdit()->text(), QStringLiteral("Announcer"));
    QCOMPARE(dialog.slotNumber(), 7);
    // A save over a used slot says which preset it replaces before it is done.
    QCOMPARE(dialog.replacesText(), QStringLiteral("This replaces preset 007 \"Announcer\"."));
    PSET_SUMMARY locked;
    locked.set_name("Kept");
    // A nonzero lock marks the entry as locked, so the line for slot 8 says it cannot be replaced
    // rather than that it will be.
    locked.lock = 1;
    table.store_entry(7, locked); // number 8
    dialog.spinBox()->setValue(8);
    QCOMPARE(dialog.replacesText(),
             QStringLiteral("Preset 008 \"Kept\" is locked: it cannot be replaced."));
    // Visibility and geometry mean something only once the window is shown and exposed.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *line = dialog.findChild<QLabel *>(QStringLiteral("replacesLabel"));
    QVERIFY(line && line->isVisible());
    // The label's rectangle must lie inside the dialog's, so the locked warning is not cut off at
    // the edge.
    QVERIFY(dialog.rect().contains(line->geometry()));
    // The spin box keeps the range 1 to 80: 200 becomes 80 and 0 becomes 1. Slot 1 is empty, so
    // the proposal "PSET 001" comes back.
    dialog.spinBox()->setValue(200);
    QCOMPARE(dialog.spinBox()->value(), 80);
    dialog.spinBox()->setValue(0);
    QCOMPARE(dialog.spinBox()->value(), 1);
    QCOMPARE(dialog.lineEdit()->text(), QStringLiteral("PSET 001"));
    // A number outside 1-80 given by the caller is held to the range.
    tcPresetSaveDlg high(tcPresetSaveDlg::Processor, 99, nullptr, &table);
    QCOMPARE(high.slotNumber(), 80);

    // A Favorites dialog has no table and no slot to pick, so its spin box is hidden. The dialog
    // is shown first, because isVisible is false for every child of a hidden window.
    tcPresetSaveDlg favorites(tcPresetSaveDlg::Favorites, 1);
    QCOMPARE(favorites.windowTitle(), QStringLiteral("Save as Preset in Favorites"));
    favorites.show();
    QVERIFY(!favorites.spinBox()->isVisible());
}

void tst_presetNames::saveDialogRefusesBadNames()
{
    tcPresetSaveDlg dialog(tcPresetSaveDlg::Processor, 3);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The colon is outside the preset set, so the name fails the rule.
    dialog.lineEdit()->setText(QStringLiteral("Bad:Name"));
    BoxCatcher box;
    box.arm();
    // OkClicked is called directly and runs the same check as the button, raising the box that
    // box.arm is waiting for.
    dialog.OkClicked();
    QCOMPARE(box.title, QStringLiteral("Save preset"));
    QCOMPARE(box.text, QStringLiteral("Illegal preset name\n") + InvalidReason);
    // After a refusal the dialog stays open and its result keeps the Rejected value it had before
    // any accept.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    dialog.lineEdit()->setText(QStringLiteral("Good Name"));
    // The second attempt goes through the real button found by its object name, which also covers
    // the button being wired to the check.
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // name() gives the 8-bit form of the accepted text.
    QCOMPARE(dialog.name(), QByteArray("Good Name"));
    QCOMPARE(dialog.slotNumber(), 3);
}

void tst_presetNames::renameDialogModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("processor") << 0 << "Rename Preset" << 40 << "Vocal 2" << true;
    // Mode 1 gets the file title and the 40 limit, and the full stop is outside the preset set.
    QTest::newRow("file, bad character") << 1 << "Rename Favorite File" << 40 << "a.b" << false;
    // Mode 2 allows 100 characters in the edit, yet a 60-character name is refused. Its size above
    // 40 selects the exact "Invalid length" check below.
    QTest::newRow("folder of 60 characters")
        << 2 << "Rename Favorite Folder" << 100 << QString(60, 'f') << false;
    // Any mode without its own case gets the plain title "Rename" and the 40 limit.
    QTest::newRow("other mode") << 7 << "Rename" << 40 << "X" << true;
}

void tst_presetNames::renameDialogModes()
{
    QFETCH(int, mode);
    QFETCH(QString, title);
    QFETCH(int, limit);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QWidget parent;
    parent.setGeometry(100, 100, 600, 400);
    CPresetRenameDlg dialog(mode, &parent);
    QCOMPARE(dialog.windowTitle(), title);
    QCOMPARE(dialog.edit()->maxLength(), limit);
    // sendsThatFailAreTold finds the rename dialog among the top-level widgets by this object
    // name.
    QCOMPARE(dialog.objectName(), QStringLiteral("CPresetRenameDlg"));
    // Wide enough for its whole title beside the title bar's buttons, and for a full name.
    const QFontMetrics metrics(dialog.font());
    // 140 pixels are allowed beside the title's own width for the title bar's buttons.
    QVERIFY(dialog.width() >= metrics.horizontalAdvance(title) + 140);
    // 40 'n' characters stand for a full-length name in a wide lowercase letter.
    QVERIFY(dialog.width() >= metrics.horizontalAdvance(QString(40, 'n')));
    dialog.setName(QStringLiteral("Old"));
    QCOMPARE(dialog.edit()->text(), QStringLiteral("Old"));
    dialog.edit()->setText(typed);
    BoxCatcher box;
    // The catcher is armed only when a refusal is expected. For accepted rows seen must stay
    // false, which shows that no box came up.
    if (!accepted) {
        box.arm();
    }
    // accept() runs the name check, and a refused name leaves the result at Rejected.
    dialog.accept();
    QCOMPARE(dialog.result(), int(accepted ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(box.seen, !accepted);
    if (accepted) {
        // The accepted name comes back as Latin-1 bytes, so the typed QString is converted the
        // same way.
        QCOMPARE(dialog.name(), typed.toLatin1());
    } else {
        QCOMPARE(box.title, QStringLiteral("Rename"));
        QVERIFY(box.text.startsWith(QStringLiteral("Illegal name\n")));
        if (typed.size() > 40) {
            QCOMPARE(box.text, QStringLiteral("Illegal name\nInvalid length"));
        }
    }
}

void tst_presetNames::newFolderDialogMessages_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message"); // empty: no box
    QTest::newRow("digit and #") << "Set #3" << true << "";
    // An empty name keeps the dialog open without any box, which is why this row's message is
    // empty while accepted is false.
    QTest::newRow("empty: stays open, no message") << "" << false << "";
    QTest::newRow("blank at the end") << "Room " << false
                                      << "A folder name cannot start or end with a space.";
    // The folder message lists only A-Z, a-z, _, # and space, a narrower set than the preset
    // message.
    QTest::newRow("hyphen") << "Live-Room" << false
                            << "There are invalid characters in the name.\nUse characters A-Z "
                               "a-z _ # space";
}

void tst_presetNames::newFolderDialogMessages()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    PresetsNewFolderDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("New Folder"));
    // The new-folder edit allows 100 characters, more than the 40 of a preset name.
    QCOMPARE(dialog.edit()->maxLength(), 100);
    dialog.edit()->setText(typed);
    BoxCatcher box;
    // The catcher is armed only for rows that expect a box; the next check ties seen to whether a
    // message was expected.
    if (!message.isEmpty()) {
        box.arm();
    }
    dialog.accept();
    QCOMPARE(dialog.result(), int(accepted ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(box.seen, !message.isEmpty());
    if (box.seen) {
        QCOMPARE(box.title, QStringLiteral("New Folder"));
        QCOMPARE(box.text, message);
    }
    if (accepted) {
        // folderName gives the typed text back as a QString, unlike the 8-bit names of the preset
        // dialogs.
        QCOMPARE(dialog.folderName(), typed);
    }
}

QTEST_MAIN(tst_presetNames)
#include "tst_presetNames.moc"
