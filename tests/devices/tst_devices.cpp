/*
 * Tests device records and the dialogs that manage them. tcDeviceInfo keeps a device's address,
 * four channel labels and password number in "<name>.cfg" inside a maps folder, read and written
 * as XML through tcIniStore. tcDeviceList loads such a folder and adds, finds, selects and removes
 * devices. tcDevicesDlg and tcDeviceEditDlg drive the list through buttons found by object name.
 * Callbacks given to onNextModal answer the next modal widget, nested when an edit dialog raises a
 * message box. init makes a fresh temporary maps folder and cleanup deletes it.
 */
#include "tcDeviceEditDlg.h"
#include "tcDeviceInfo.h"
#include "tcDeviceList.h"
#include "tcDevicesDlg.h"
#include "tcIniStore.h"
#include "tcProcessorAddress.h"

#include "tcModalHelper.h"

#include <QtTest>
#include <QtWidgets>

#include <functional>

namespace {

// Writes raw bytes with no checks on content, so tests can place malformed, binary or hand-edited
// device files.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Finds a button by object name and returns nullptr if no button has that name.
QPushButton *button(QWidget *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

class tst_Devices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_dir.reset(); }

    void newDeviceFileHoldsAddressAndDefaultLabels();
    void unsafeNamesNeverTouchFiles_data();
    void unsafeNamesNeverTouchFiles();
    void longNamesAreCut();
    void loadSkipsBadFilesAndKeepsWhatIsReadable();
    void duplicateNamesAreRefused();
    void labelsAndPasswordNumber();
    void labelsKeepEveryCharacter_data();
    void labelsKeepEveryCharacter();
    void handEditedLabelsFitTheButtons_data();
    void handEditedLabelsFitTheButtons();
    void removeShiftsSelection();

    void emptyListEnableRules();
    void addThroughDialogStripsMaskBlanks();
    void addThroughDialogRefusesTakenName();
    void editKeepsLabels();
    void deleteAsksAndRemovesFile();
    void doubleClickSelects();
    void nameEditStopsAtFortyCharacters();

    void addressRule_data();
    void addressRule();
    void editDialogRefusesOkUntilTheAddressIsWhole();
    void editDialogSaysWhyAnAddressIsNotConnected_data();
    void editDialogSaysWhyAnAddressIsNotConnected();
    void addressFieldTakesAnAddressAsWritten();
    void labelsSurviveAReload();
    void nothingIsChosenUntilARowIsHighlighted();
    void addThatCannotBeWrittenIsToldAndNotListed();
    void deleteThatCannotRemoveTheFileKeepsTheDevice();
    void editThatCannotBeWrittenIsToldAndUndone();
    void linkedDeviceFilesAreNeitherListedNorWrittenThrough();

private:
    QString maps() const { return m_dir->path(); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Devices::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_Devices::newDeviceFileHoldsAddressAndDefaultLabels()
{
    tcDeviceInfo device(maps(), QStringLiteral("Studio"));
    QCOMPARE(device.ipAddress(), QStringLiteral("0.0.0.0"));
    QVERIFY(!QFile::exists(device.filePath()));
    device.setIpAddress(QStringLiteral("127.0.0.9"));
    QCOMPARE(device.save(), 0);

    tcIniStore file(maps() + "/Studio.cfg", tcIniStore::XmlMode);
    QCOMPARE(file.getText("Device", "IPAddr", ""), std::string("127.0.0.9"));
    // chA to chD default to "Mic 1" to "Mic 4", and save writes all four.
    QCOMPARE(file.getText("TABS", "chA", ""), std::string("Mic 1"));
    QCOMPARE(file.getText("TABS", "chD", ""), std::string("Mic 4"));
    // 0x0777 keeps Qt's User, Group and Other permission flags and drops the Owner flags, so only
    // the user may read and write the saved file.
    QCOMPARE(int(QFileInfo(device.filePath()).permissions() & 0x0777),
             int(QFileDevice::ReadUser | QFileDevice::WriteUser));
}

void tst_Devices::unsafeNamesNeverTouchFiles_data()
{
    QTest::addColumn<QString>("name");
    // Rows for rejected names: empty, path separators, dots, a non-ASCII letter and control
    // characters, including a trailing one.
    QTest::newRow("empty") << QString();
    QTest::newRow("slash") << QStringLiteral("a/b");
    QTest::newRow("backslash") << QStringLiteral("a\\b");
    QTest::newRow("dot dot") << QStringLiteral("..");
    QTest::newRow("parent path") << QStringLiteral("../escape");
    QTest::newRow("dot") << QStringLiteral("a.b");
    QTest::newRow("non-ASCII") << QStringLiteral("Studi\u00f6");
    QTest::newRow("control character") << QStringLiteral("a\nb");
    QTest::newRow("trailing line feed") << QStringLiteral("abc\n");
    QTest::newRow("trailing carriage return") << QStringLiteral("abc\r");
}

void tst_Devices::unsafeNamesNeverTouchFiles()
{
    QFETCH(QString, name);
    QVERIFY(!tcDeviceInfo::isValidName(name));
    // A file right next to the maps folder that a path escape would hit.
    QDir(maps()).mkdir("sub");
    const QString inner = maps() + "/sub";
    writeFile(maps() + "/escape.cfg", "<INI><Device IPAddr=\"6.6.6.6\"/></INI>");

    tcDeviceList list(inner);
    auto device = std::make_unique<tcDeviceInfo>(inner, name);
    QVERIFY(!device->hasFile());
    QCOMPARE(device->ipAddress(), QStringLiteral("0.0.0.0"));
    QCOMPARE(device->save(), -1);
    QCOMPARE(list.add(std::move(device)), -1);
    QCOMPARE(list.count(), 0);
    // Nothing was written in sub, and maps still holds only escape.cfg. The Files filter leaves
    // the sub folder out of the listing.
    QCOMPARE(QDir(inner).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(QDir(maps()).entryList(QDir::Files), QStringList{"escape.cfg"});
}

void tst_Devices::longNamesAreCut()
{
    // A 41-character name is not valid, yet the constructor keeps the first 40 characters rather
    // than refusing. The file still goes into maps.
    QVERIFY(!tcDeviceInfo::isValidName(QString(41, QLatin1Char('a'))));
    tcDeviceInfo device(maps(), QString(41, QLatin1Char('a')));
    QCOMPARE(device.name(), QString(40, QLatin1Char('a')));
    QCOMPARE(QFileInfo(device.filePath()).absolutePath(), QFileInfo(maps()).absoluteFilePath());
}

void tst_Devices::loadSkipsBadFilesAndKeepsWhatIsReadable()
{
    writeFile(
        maps() + "/Good.cfg",
        "<?xml version=\"1.0\"?><INI><Device IPAddr=\"10.0.0.5\"/><TABS chA=\"Host\"/></INI>");
    writeFile(maps() + "/Truncated.cfg", "<INI><Device IPAddr=\"10.0.0.6\"/><TABS chA=");
    writeFile(maps() + "/Binary.cfg", QByteArray(3000, '\xff'));
    writeFile(maps() + "/Empty.cfg", QByteArray());
    writeFile(maps() + "/two.dots.cfg", "<INI><Device IPAddr=\"1.2.3.4\"/></INI>");
    writeFile(maps() + "/notes.txt", "x");
    QByteArray huge = "<INI><Device IPAddr=\"10.0.0.8\"/>";
    huge += QByteArray(4 * 1024 * 1024, ' ');
    // 4 MB of spaces followed by a lone '<': the address comes before the text that cannot be
    // read.
    writeFile(maps() + "/Huge.cfg", huge + "<");

    tcDeviceList list(maps());
    list.load();
    QStringList names;
    for (int i = 0; i < list.count(); ++i) {
        names << list.name(i);
    }
    names.sort();
    // Truncated, Binary, Empty and Huge are listed despite bad content. two.dots has an invalid
    // name and notes.txt is not a .cfg file.
    QCOMPARE(names, (QStringList{"Binary", "Empty", "Good", "Huge", "Truncated"}));
    QCOMPARE(list.selectedIndex(), -1);
    QCOMPARE(list.find("Good")->ipAddress(), QStringLiteral("10.0.0.5"));
    QCOMPARE(list.find("Good")->label(0), QStringLiteral("Host"));
    QCOMPARE(list.find("Good")->label(1), QStringLiteral("Mic 2"));
    // A partly readable file keeps the values read before the damage, while Binary falls back to
    // the default address.
    QCOMPARE(list.find("Truncated")->ipAddress(), QStringLiteral("10.0.0.6"));
    QCOMPARE(list.find("Binary")->ipAddress(), QStringLiteral("0.0.0.0"));
    QCOMPARE(list.find("Huge")->ipAddress(), QStringLiteral("10.0.0.8"));
    QVERIFY(!list.find("two.dots"));
    // Neither the full stem nor its part before the first dot is found.
    QVERIFY(!list.find("two"));

    // Selection is exact and case-sensitive.
    QCOMPARE(list.select("good"), -1);
    QVERIFY(list.select("Good") >= 0);
    QCOMPARE(list.selected()->name(), QStringLiteral("Good"));
}

void tst_Devices::duplicateNamesAreRefused()
{
    tcDeviceList list(maps());
    auto first = std::make_unique<tcDeviceInfo>(maps(), "Studio");
    first->setIpAddress("10.0.0.1");
    QCOMPARE(list.add(std::move(first)), 0);
    auto second = std::make_unique<tcDeviceInfo>(maps(), "Studio");
    second->setIpAddress("10.0.0.2");
    // The refused add must not overwrite the file, which keeps the first device's address.
    QCOMPARE(list.add(std::move(second)), -1);
    QCOMPARE(list.count(), 1);
    tcIniStore file(maps() + "/Studio.cfg", tcIniStore::XmlMode);
    QCOMPARE(file.getText("Device", "IPAddr", ""), std::string("10.0.0.1"));
}

void tst_Devices::labelsKeepEveryCharacter_data()
{
    QTest::addColumn<QString>("label");
    // Rows cover accents, CJK, XML markup characters and an emoji outside the basic plane.
    QTest::newRow("accents") << QStringLiteral("Scène");
    QTest::newRow("CJK") << QStringLiteral("放送室");
    QTest::newRow("quotes and markup") << QStringLiteral("\"A\" <&>");
    QTest::newRow("emoji") << QStringLiteral("Mic 🎙");
}

void tst_Devices::labelsKeepEveryCharacter()
{
    QFETCH(QString, label);
    {
        tcDeviceInfo device(maps(), "Booth");
        // save runs before setLabels and not after, so the reread proves setLabels itself stores
        // the labels.
        device.save();
        const QString labels[4] = {label, "Two", "Three", "Four"};
        device.setLabels(labels);
        QCOMPARE(device.label(0), label);
    }
    tcDeviceInfo reread(maps(), "Booth");
    QCOMPARE(reread.label(0), label);
    QCOMPARE(reread.label(3), QStringLiteral("Four"));
}

void tst_Devices::handEditedLabelsFitTheButtons_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");
    // Labels are cut to 8 characters, counted as characters not bytes: "ÄÖÜ long" is 8. Empty or
    // missing labels show the default, as do labels made only of control characters. Tab and line
    // break turn into blanks.
    QTest::newRow("long") << QByteArray("chA=\"Presenter desk left\"")
                          << QStringLiteral("Presente");
    QTest::newRow("long, accents")
        << QByteArray("chA=\"\xc3\x84\xc3\x96\xc3\x9c long label\"") << QStringLiteral("ÄÖÜ long");
    QTest::newRow("empty") << QByteArray("chA=\"\"") << QStringLiteral("Mic 1");
    QTest::newRow("missing") << QByteArray("chB=\"Two\"") << QStringLiteral("Mic 1");
    QTest::newRow("eight") << QByteArray("chA=\"Booth 12\"") << QStringLiteral("Booth 12");
    QTest::newRow("tab and line break")
        << QByteArray("chA=\"Mic&#9;A&#10;B\"") << QStringLiteral("Mic A B");
    QTest::newRow("control characters only")
        << QByteArray("chA=\"&#10;&#13;\"") << QStringLiteral("Mic 1");
}

// A device file edited by hand may hold any label: the channel buttons get at most 8 characters
// and never an empty caption.
void tst_Devices::handEditedLabelsFitTheButtons()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    writeFile(maps() + "/Booth.cfg", "<?xml version=\"1.0\"?><INI><Device IPAddr=\"127.0.0.1\"/>"
                                     "<TABS " +
                                         stored + "/></INI>");
    tcDeviceInfo device(maps(), "Booth");
    QCOMPARE(device.label(0), shown);
}

void tst_Devices::labelsAndPasswordNumber()
{
    {
        tcDeviceInfo device(maps(), "Booth");
        device.save();
        // An empty second label turns into "Mic 2" and the third is cut to 8 characters.
        const QString labels[4] = {"Host", "", "Guest with long name", "Mic D"};
        device.setLabels(labels);
        QCOMPARE(device.label(0), QStringLiteral("Host"));
        QCOMPARE(device.label(1), QStringLiteral("Mic 2"));
        QCOMPARE(device.label(2), QStringLiteral("Guest wi"));
        // A 32-bit value with the top bit set must return unchanged after a reread.
        QCOMPARE(device.setLoginPasswordNumber(0xCBF43926u), 0);
    }
    tcDeviceInfo reread(maps(), "Booth");
    QCOMPARE(reread.label(2), QStringLiteral("Guest wi"));
    QCOMPARE(reread.loginPasswordNumber(), 0xCBF43926u);

    // Values this program does not use survive a save.
    tcIniStore raw(maps() + "/Booth.cfg", tcIniStore::XmlMode);
    raw.setInt("Access", "ucrc", 77);
    raw.setBool("Access", "ulck", true);
    raw.flush();
    {
        tcDeviceInfo device(maps(), "Booth");
        device.setIpAddress("10.1.1.1");
        device.save();
    }
    tcIniStore after(maps() + "/Booth.cfg", tcIniStore::XmlMode);
    QCOMPARE(after.getInt("Access", "ucrc", 0), 77);
    QCOMPARE(after.getBool("Access", "ulck", false), true);
}

void tst_Devices::removeShiftsSelection()
{
    tcDeviceList list(maps());
    for (const char *name : {"A", "B", "C"}) {
        list.add(std::make_unique<tcDeviceInfo>(maps(), name));
    }
    // C is selected at index 2. Removing A moves C to index 1, yet the selection still names C,
    // and A.cfg is deleted while B.cfg stays.
    list.select("C");
    list.remove(list.find("A"));
    QCOMPARE(list.selected()->name(), QStringLiteral("C"));
    QVERIFY(!QFile::exists(maps() + "/A.cfg"));
    QVERIFY(QFile::exists(maps() + "/B.cfg"));
}

void tst_Devices::emptyListEnableRules()
{
    tcDeviceList list(maps());
    list.load();
    tcDevicesDlg dialog(list);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Devices"));
    // With no devices only Add and Close are enabled.
    QVERIFY(button(&dialog, "pushBtn_ADD")->isEnabled());
    QVERIFY(!button(&dialog, "pushBtn_EDIT")->isEnabled()); // no row chosen: nothing to edit
    QVERIFY(!button(&dialog, "pushBtn_DEL")->isEnabled());
    QVERIFY(!button(&dialog, "pushBtn_SELECT")->isEnabled());
    QVERIFY(button(&dialog, "pushBtn_CLOSE")->isEnabled());
}

void tst_Devices::addThroughDialogStripsMaskBlanks()
{
    tcDeviceList list(maps());
    tcDevicesDlg dialog(list);
    onNextModal([](QWidget *modal) {
        auto *edit = qobject_cast<tcDeviceEditDlg *>(modal);
        QVERIFY(edit);
        // The edit dialog for a new device starts with "192.168.87." in the address field.
        QCOMPARE(edit->ipAddressEdit()->text(), QStringLiteral("192.168.87."));
        QTest::keyClicks(edit->nameEdit(), "Studio A");
        edit->ipAddressEdit()->setText("10. 0. 0. 7");
        button(edit, "okButton")->click();
    });
    button(&dialog, "pushBtn_ADD")->click();
    QCOMPARE(list.count(), 1);
    QCOMPARE(dialog.listWidget()->count(), 1);
    tcIniStore file(maps() + "/Studio A.cfg", tcIniStore::XmlMode);
    QCOMPARE(file.getText("Device", "IPAddr", ""), std::string("10.0.0.7"));
    QCOMPARE(list.item(0)->label(3), QStringLiteral("Mic 4"));
}

void tst_Devices::addThroughDialogRefusesTakenName()
{
    tcDeviceList list(maps());
    list.add(std::make_unique<tcDeviceInfo>(maps(), "Studio"));
    tcDevicesDlg dialog(list);
    bool sawMessage = false;
    onNextModal([&sawMessage](QWidget *modal) {
        auto *edit = qobject_cast<tcDeviceEditDlg *>(modal);
        QVERIFY(edit);
        QTest::keyClicks(edit->nameEdit(), "Studio");
        edit->ipAddressEdit()->setText("10.0.0.1");
        // The message box is raised from inside the edit dialog. The inner callback accepts it,
        // checks the edit dialog is still open and rejects it, which ends the add without a new
        // device.
        onNextModal([&sawMessage, edit](QWidget *box) {
            auto *message = qobject_cast<QMessageBox *>(box);
            QVERIFY(message);
            sawMessage = message->text().contains("already exists");
            message->accept();
            QVERIFY(edit->isVisible()); // the edit dialog stays open
            edit->reject();
        });
        button(edit, "okButton")->click();
    });
    button(&dialog, "pushBtn_ADD")->click();
    QVERIFY(sawMessage);
    QCOMPARE(list.count(), 1);
}

void tst_Devices::editKeepsLabels()
{
    tcDeviceList list(maps());
    list.add(std::make_unique<tcDeviceInfo>(maps(), "Edit Me"));
    const QString labels[4] = {"One", "Two", "Three", "Four"};
    list.item(0)->setLabels(labels);
    list.item(0)->save();
    tcDevicesDlg dialog(list);
    // Highlighting the row enables Edit. The name field is disabled while editing, so only the
    // address changes and the labels already saved stay.
    dialog.listWidget()->setCurrentRow(0);
    onNextModal([](QWidget *modal) {
        auto *edit = qobject_cast<tcDeviceEditDlg *>(modal);
        QVERIFY(edit);
        QVERIFY(!edit->nameEdit()->isEnabled());
        edit->ipAddressEdit()->setText("10.9.8.7");
        button(edit, "okButton")->click();
    });
    button(&dialog, "pushBtn_EDIT")->click();
    tcIniStore file(maps() + "/Edit Me.cfg", tcIniStore::XmlMode);
    QCOMPARE(file.getText("Device", "IPAddr", ""), std::string("10.9.8.7"));
    QCOMPARE(file.getText("TABS", "chC", ""), std::string("Three"));
}

void tst_Devices::deleteAsksAndRemovesFile()
{
    tcDeviceList list(maps());
    list.add(std::make_unique<tcDeviceInfo>(maps(), "Keep"));
    list.add(std::make_unique<tcDeviceInfo>(maps(), "Gone"));
    list.select("Keep");
    tcDevicesDlg dialog(list);
    QVERIFY(!button(&dialog, "pushBtn_DEL")->isEnabled()); // the selected device is highlighted
    // Highlighting row 1, "Gone", enables Delete.
    dialog.listWidget()->setCurrentRow(1);
    QVERIFY(button(&dialog, "pushBtn_DEL")->isEnabled());
    QString question;
    onNextModal([&question](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        question = box->windowTitle() + "|" + box->text();
        // No is the default button, so Enter alone deletes nothing.
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        box->button(QMessageBox::Yes)->click();
    });
    button(&dialog, "pushBtn_DEL")->click();
    QCOMPARE(question,
             QStringLiteral("Delete Device|Are you sure you want to delete the \"Gone\" ?"));
    QCOMPARE(list.count(), 1);
    QVERIFY(!QFile::exists(maps() + "/Gone.cfg"));
    QVERIFY(QFile::exists(maps() + "/Keep.cfg"));
}

void tst_Devices::doubleClickSelects()
{
    tcDeviceList list(maps());
    list.add(std::make_unique<tcDeviceInfo>(maps(), "One"));
    list.add(std::make_unique<tcDeviceInfo>(maps(), "Two"));
    list.select("One");
    tcDevicesDlg dialog(list);
    dialog.show();
    QListWidget *rows = dialog.listWidget();
    // Double-clicking the row of the device already selected leaves the dialog open.
    // Double-clicking the highlighted other row accepts it with that index.
    emit rows->itemDoubleClicked(rows->item(0));
    QVERIFY(dialog.isVisible());
    rows->setCurrentRow(1);
    emit rows->itemDoubleClicked(rows->item(1));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.chosenIndex(), 1);
}

void tst_Devices::nameEditStopsAtFortyCharacters()
{
    tcDeviceEditDlg dialog(QString(), QString(), false);
    // Typing 41 x's and then "/." leaves exactly 40 x's.
    QTest::keyClicks(dialog.nameEdit(), QString(41, QLatin1Char('x')) + "/.");
    QCOMPARE(dialog.nameEdit()->text(), QString(40, QLatin1Char('x')));
}

void tst_Devices::addressRule_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("permitted"); // may be connected to
    // Rows for valid addresses: four parts of 0 to 255 with up to three digits, leading zeros read
    // as decimal. Addresses starting with 0, and those of 224 and above, are not valid. Only
    // 127.x.x.x is permitted.
    QTest::newRow("plain") << "192.168.87.10" << true << false;
    QTest::newRow("loopback") << "127.0.0.1" << true << true;
    QTest::newRow("loopback, far end") << "127.255.255.254" << true << true;
    QTest::newRow("loopback, leading zeros") << "127.000.000.003" << true << true;
    QTest::newRow("next to loopback") << "128.0.0.1" << true << false;
    QTest::newRow("below loopback") << "126.255.255.255" << true << false;
    QTest::newRow("127 elsewhere") << "10.127.0.1" << true << false;
    QTest::newRow("this network") << "0.255.0.1" << false << false;
    QTest::newRow("multicast") << "224.0.0.1" << false << false;
    QTest::newRow("last unicast") << "223.255.255.254" << true << false;
    QTest::newRow("no address") << "0.0.0.0" << false << false;
    QTest::newRow("no address, zeros") << "000.00.0.000" << false << false;
    QTest::newRow("broadcast") << "255.255.255.255" << false << false;
    QTest::newRow("leading zeros") << "010.001.000.007" << true << false;
    QTest::newRow("256") << "10.0.0.256" << false << false;
    QTest::newRow("loopback, 256") << "127.0.0.256" << false << false;
    QTest::newRow("three parts") << "10.0.0" << false << false;
    QTest::newRow("five parts") << "10.0.0.1.2" << false << false;
    QTest::newRow("mask left-over") << "192.168.87." << false << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("name") << "studio.local" << false << false;
    QTest::newRow("localhost") << "localhost" << false << false;
    QTest::newRow("four digits") << "1000.0.0.1" << false << false;
    QTest::newRow("trailing line feed") << "10.0.0.1\n" << false << false;
    QTest::newRow("control character") << "10.0\x01.0.1" << false << false;
    QTest::newRow("blank") << "10.0.0. 1" << false << false;
    QTest::newRow("sign") << "+10.0.0.1" << false << false;
}

void tst_Devices::addressRule()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    QFETCH(bool, permitted);
    QCOMPARE(tcDeviceInfo::isValidAddress(address), valid);
    QCOMPARE(tcDeviceInfo::isPermittedAddress(address), permitted);
}

void tst_Devices::editDialogRefusesOkUntilTheAddressIsWhole()
{
    tcDeviceEditDlg dialog(QString(), QStringLiteral("192.168.87."), false);
    QPushButton *ok = button(&dialog, "okButton");
    QTest::keyClicks(dialog.nameEdit(), "Booth");
    QVERIFY(!ok->isEnabled());
    // accept is refused while the address is incomplete, so the result stays Rejected.
    dialog.accept(); // Enter in a field ends here too
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    dialog.ipAddressEdit()->setText("192.168.87.300");
    QVERIFY(!ok->isEnabled());
    dialog.ipAddressEdit()->setText("192.168.87.30");
    // Only a whole address of four parts, each at most 255, enables OK.
    QVERIFY(ok->isEnabled());
    ok->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.ipAddress(), QStringLiteral("192.168.87.30"));
}

void tst_Devices::editDialogSaysWhyAnAddressIsNotConnected_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("note");
    // The note shows only for a whole address outside loopback, and it is hidden for loopback,
    // incomplete and empty addresses.
    QTest::newRow("this computer") << "127.0.0.9" << false;
    QTest::newRow("studio network") << "10.20.0.15" << true;
    QTest::newRow("not yet whole") << "10.20.0." << false;
    QTest::newRow("empty") << "" << false;
}

// The dialog connects nowhere; it only tells, where the address is typed, what a build with the
// loopback guard will do with it. The address is still kept.
void tst_Devices::editDialogSaysWhyAnAddressIsNotConnected()
{
    QFETCH(QString, address);
    QFETCH(bool, note);
    tcDeviceEditDlg dialog(QStringLiteral("Booth"), QStringLiteral("127.0.0.1"), false);
    // Hidden at the start because the dialog opens with a loopback address.
    QVERIFY(dialog.refusalLabel()->isHidden());
    dialog.ipAddressEdit()->setText(address);
    QCOMPARE(!dialog.refusalLabel()->isHidden(), note);
    // The label text is always tcProcessorAddress::RefusalText, whether shown or hidden.
    QCOMPARE(dialog.refusalLabel()->text(), QString::fromLatin1(tcProcessorAddress::RefusalText));
    if (note) {
        // Where the note shows, OK stays enabled, so the address can still be kept.
        QVERIFY(button(&dialog, "okButton")->isEnabled());
    }
}

// No mask: a short number is shown as typed, not padded with blanks ("127.0  .0  .1").
void tst_Devices::addressFieldTakesAnAddressAsWritten()
{
    tcDeviceEditDlg dialog(QStringLiteral("Booth"), QStringLiteral("127.0.0.1"), false);
    // The shown text equals the stored text, with no blanks padding the numbers.
    QCOMPARE(dialog.ipAddressEdit()->displayText(), QStringLiteral("127.0.0.1"));
    dialog.ipAddressEdit()->clear();
    QTest::keyClicks(dialog.ipAddressEdit(), QStringLiteral("127.0.0.122"));
    QCOMPARE(dialog.ipAddressEdit()->displayText(), QStringLiteral("127.0.0.122"));
    QVERIFY(button(&dialog, "okButton")->isEnabled());
    // Letters, a fifth number and a fourth digit are not taken.
    QTest::keyClicks(dialog.ipAddressEdit(), QStringLiteral("x.5"));
    QCOMPARE(dialog.ipAddressEdit()->text(), QStringLiteral("127.0.0.122"));
    button(&dialog, "okButton")->click();
    QCOMPARE(dialog.ipAddress(), QStringLiteral("127.0.0.122"));
}

void tst_Devices::labelsSurviveAReload()
{
    // Non-ASCII, CJK, markup and apostrophe labels are saved through one list and read back by a
    // new list from the folder.
    const QString labels[4] = {QStringLiteral("Caf\u00e9 \u00c5s"),
                               QStringLiteral("\u6f14\u64ad\u5ba4"), QStringLiteral("a&b<c>\"d"),
                               QStringLiteral("'\u00df'")};
    {
        tcDeviceList list(maps());
        QCOMPARE(list.add(std::make_unique<tcDeviceInfo>(maps(), "Intl")), 0);
        QCOMPARE(list.item(0)->setLabels(labels), 0);
        QCOMPARE(list.item(0)->save(), 0);
    }
    tcDeviceList again(maps());
    again.load();
    QCOMPARE(again.count(), 1);
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(again.item(0)->label(c), labels[c]);
    }
}

void tst_Devices::nothingIsChosenUntilARowIsHighlighted()
{
    tcDeviceList list(maps());
    list.add(std::make_unique<tcDeviceInfo>(maps(), "First"));
    list.add(std::make_unique<tcDeviceInfo>(maps(), "Second"));
    tcDevicesDlg dialog(list);
    // What the list does when it gets the keyboard focus: a current row, nothing highlighted.
    dialog.listWidget()->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    // Without a highlighted row nothing counts as chosen.
    QCOMPARE(dialog.chosenIndex(), -1);
    for (const char *name : {"pushBtn_SELECT", "pushBtn_DEL", "pushBtn_EDIT"}) {
        QVERIFY2(!button(&dialog, name)->isEnabled(), name);
    }
    button(&dialog, "pushBtn_SELECT")->click();
    // Neither Select nor a double-click with no item accepts the dialog or changes the list's
    // selection.
    emit dialog.listWidget()->itemDoubleClicked(nullptr);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(list.selectedIndex(), -1);

    // Highlighting row 1 makes it the chosen row and enables all three buttons.
    dialog.listWidget()->item(1)->setSelected(true);
    QCOMPARE(dialog.chosenIndex(), 1);
    for (const char *name : {"pushBtn_SELECT", "pushBtn_DEL", "pushBtn_EDIT"}) {
        QVERIFY2(button(&dialog, name)->isEnabled(), name);
    }
}

void tst_Devices::addThatCannotBeWrittenIsToldAndNotListed()
{
    QVERIFY(QDir(maps()).mkdir("Blocked.cfg")); // a folder where the file would go
    tcDeviceList list(maps());
    list.load();
    // A folder named Blocked.cfg is not listed as a device.
    QCOMPARE(list.count(), 0);
    tcDevicesDlg dialog(list);
    QString told;
    onNextModal([&told](QWidget *modal) {
        auto *edit = qobject_cast<tcDeviceEditDlg *>(modal);
        QVERIFY(edit);
        QTest::keyClicks(edit->nameEdit(), "Blocked");
        edit->ipAddressEdit()->setText("10.0.0.2");
        onNextModal([&told](QWidget *box) {
            auto *message = qobject_cast<QMessageBox *>(box);
            QVERIFY(message);
            told = message->text();
            message->accept();
        });
        button(edit, "okButton")->click();
    });
    button(&dialog, "pushBtn_ADD")->click();
    QVERIFY2(told.contains("Unable to add the device \"Blocked\""), qPrintable(told));
    // The failed add shows its message and leaves both the list and the dialog rows empty.
    QCOMPARE(list.count(), 0);
    QCOMPARE(dialog.listWidget()->count(), 0);
}

void tst_Devices::deleteThatCannotRemoveTheFileKeepsTheDevice()
{
    tcDeviceList list(maps());
    list.add(std::make_unique<tcDeviceInfo>(maps(), "Stays"));
    // The file turns into something that cannot be removed as a file.
    QVERIFY(QFile::remove(maps() + "/Stays.cfg"));
    // A non-empty folder now takes the file's name, so removing the device file fails.
    QVERIFY(QDir(maps()).mkpath("Stays.cfg/inside"));
    tcDevicesDlg dialog(list);
    dialog.listWidget()->setCurrentRow(0);
    QString told;
    onNextModal([&told](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        onNextModal([&told](QWidget *next) {
            auto *message = qobject_cast<QMessageBox *>(next);
            QVERIFY(message);
            told = message->text();
            message->accept();
        });
        box->button(QMessageBox::Yes)->click();
    });
    button(&dialog, "pushBtn_DEL")->click();
    QVERIFY2(told.contains("Unable to delete the device \"Stays\""), qPrintable(told));
    // After the failed delete both the device and its row remain.
    QCOMPARE(list.count(), 1);
    QCOMPARE(dialog.listWidget()->count(), 1);
}

void tst_Devices::editThatCannotBeWrittenIsToldAndUndone()
{
    tcDeviceList list(maps());
    list.add(std::make_unique<tcDeviceInfo>(maps(), "Fixed"));
    list.item(0)->setIpAddress("10.0.0.3");
    QCOMPARE(list.item(0)->save(), 0);
    QVERIFY(QFile::remove(maps() + "/Fixed.cfg"));
    // A folder now takes the file's name, so the edit cannot be saved.
    QVERIFY(QDir(maps()).mkdir("Fixed.cfg"));
    tcDevicesDlg dialog(list);
    dialog.listWidget()->setCurrentRow(0);
    QString told;
    onNextModal([&told](QWidget *modal) {
        auto *edit = qobject_cast<tcDeviceEditDlg *>(modal);
        QVERIFY(edit);
        edit->ipAddressEdit()->setText("10.0.0.4");
        onNextModal([&told](QWidget *box) {
            auto *message = qobject_cast<QMessageBox *>(box);
            QVERIFY(message);
            told = message->text();
            message->accept();
        });
        button(edit, "okButton")->click();
    });
    button(&dialog, "pushBtn_EDIT")->click();
    QVERIFY2(told.contains("Unable to change the device \"Fixed\""), qPrintable(told));
    // After the failed save the device no longer holds the typed address.
    QVERIFY(list.item(0)->ipAddress() != QStringLiteral("10.0.0.4"));
}

void tst_Devices::linkedDeviceFilesAreNeitherListedNorWrittenThrough()
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("precious.txt");
    writeFile(target, "keep me");
    // The target gets a known mode so the check below can prove the refused add did not change it.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ReadOther);
    const auto mode = QFileInfo(target).permissions();
    QVERIFY(QFile::link(target, maps() + "/Linked.cfg"));
    writeFile(maps() + "/Plain.cfg", "<INI><Device IPAddr=\"10.0.0.5\"/></INI>");

    tcDeviceList list(maps());
    list.load();
    // The link Linked.cfg is not loaded, so only Plain is listed.
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.name(0), QStringLiteral("Plain"));

    // Adding a device of that name must not write through the link either; it is refused.
    auto device = std::make_unique<tcDeviceInfo>(maps(), "Linked");
    device->setIpAddress("10.0.0.6");
    // The add fails with an error text, the target keeps its content and mode, and Linked.cfg is
    // still a link.
    QCOMPARE(list.add(std::move(device)), -1);
    QVERIFY(!list.errorText().isEmpty());
    QCOMPARE(list.count(), 1);
    QFile check(target);
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("keep me"));
    QCOMPARE(QFileInfo(target).permissions(), mode);
    QVERIFY(QFileInfo(maps() + "/Linked.cfg").isSymLink());
}

QTEST_MAIN(tst_Devices)
#include "tst_devices.moc"
