/*
 * Drives two shell dialogs directly, without a running device: the processor-label dialog and the
 * device-version dialog. The label dialog is built with a flag and an optional tcDeviceInfo, fills
 * one edit per channel from the device and writes the edits back through it on accept. The version
 * dialog takes a function that returns a tcVersionRecord and refills its three labels from it each
 * time slot_recv_version runs.
 */
#include "tcDeviceInfo.h"
#include "tcDeviceVersionDlg.h"
#include "tcTabsDlg.h"
#include "tcVersionRecord.h"

#include <QtTest>
#include <QtWidgets>

class tst_ShellDialogs : public QObject
{
    Q_OBJECT

private slots:
    void labelsDialogStoresLabels();
    void labelsDialogWithoutDevice();
    void versionDialogHidesAnEmptyThirdText();
};

void tst_ShellDialogs::labelsDialogStoresLabels()
{
    QTemporaryDir dir;
    // Saved first so the folder holds a device file for the dialog to read and for the second
    // object below to reread.
    tcDeviceInfo device(dir.path(), "Booth");
    device.save();
    tcTabsDlg dialog(true, &device);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Processor Labels"));
    QCOMPARE(dialog.labelEdit(2)->text(), QStringLiteral("Mic 3"));
    dialog.labelEdit(0)->clear();
    dialog.labelEdit(1)->clear();
    QTest::keyClicks(dialog.labelEdit(1), "Presenter");
    QCOMPARE(dialog.labelEdit(1)->text(), QStringLiteral("Presente")); // a ninth character is refused
    dialog.accept();
    // A fresh object on the same folder and name, so the labels are checked as stored on disk, not
    // as held in memory.
    tcDeviceInfo reread(dir.path(), "Booth");
    QCOMPARE(reread.label(0), QStringLiteral("Mic 1")); // cleared: the channel's default
    QCOMPARE(reread.label(1), QStringLiteral("Presente"));
}

void tst_ShellDialogs::labelsDialogWithoutDevice()
{
    // With no device there is nothing to prefill or to save, yet accepting must still close the
    // dialog as Accepted.
    tcTabsDlg dialog(false, nullptr);
    for (int c = 0; c < 4; ++c) {
        QVERIFY(dialog.labelEdit(c)->text().isEmpty());
    }
    dialog.labelEdit(0)->setText("x");
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void tst_ShellDialogs::versionDialogHidesAnEmptyThirdText()
{
    tcVersionRecord record;
    record.major = 2;
    record.minor = 7;
    record.build = 13;
    tcVersionRecord::set_text(record.text1, "Q9 main board");
    tcDeviceVersionDlg dialog([&record] { return record; });
    // Shown so that isVisible below reflects the label's own state rather than an unshown parent.
    dialog.show();
    QCOMPARE(dialog.label(1)->text(), QStringLiteral("Querying version info..."));
    dialog.slot_recv_version();
    // The version line joins major, minor and build with dots: 2, 7 and 13 give 2.7.13.
    QCOMPARE(dialog.label(0)->text(), QStringLiteral("Version: 2.7.13"));
    QCOMPARE(dialog.label(1)->text(), QStringLiteral("Q9 main board"));
    // text3 was never set, so the third label stays hidden until a reply carries text for it.
    QVERIFY(!dialog.label(2)->isVisible());
    tcVersionRecord::set_text(record.text3, "DSP 4.1");
    dialog.slot_recv_version();
    QVERIFY(dialog.label(2)->isVisible());
    QCOMPARE(dialog.label(2)->text(), QStringLiteral("DSP 4.1"));
}

QTEST_MAIN(tst_ShellDialogs)
#include "tst_shellDialogs.moc"
