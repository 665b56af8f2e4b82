/*
 * Exercises the skin's text controls (displays, combos with their drop-down list, and list boxes)
 * by loading a small skin into a shown panel and driving it with clicks, ticks and direct calls.
 * TextPanel writes the two bitmap files the skin names and then loads the skin, so each test gets
 * fresh controls, found by id. Callbacks such as onText or onSelected append strings to notes(),
 * which init() empties before every test function, and the tests compare that list with noteOf
 * strings. An edit dialog is handled by a callback registered with onNextModal before the
 * double-click that opens it, and what it saw is checked after the click returns.
 */
#include "controlsTestSupport.h"

#include "tcComboPopup.h"
#include "tcDisplayEditDlg.h"
#include "tcGuiCombo.h"
#include "tcGuiDisplay.h"
#include "tcGuiListbox.h"
#include "tcModalHelper.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <climits>
#include <cmath>
#include <memory>

namespace {

// Fill colour of bg.png; it is what a pixel reads where a control draws no background of its own.
constexpr QRgb Background = 0xFF101010;

// Gives each of the seven combo strip frames its own red level (frame 0 is 100, frame 4 is 180),
// so a sampled pixel tells which frame is drawn.
QRgb comboColour(int frame)
{
    return qRgb(100 + 20 * frame, 0, 100);
}

// Skin used by the panel tests: a four-character display with per-state colours, four clicked
// combos of kinds ROLL, USER, reversed and auto-rolling, one DROP combo with a four-row list, and
// single and multi list boxes whose rows use the ROWS font.
const char *const TextSkin = R"(
<image id="BKGRND" file="bg.png"/>
<image id="CBSTRIP" file="combo.png" sections="7"/>
<font id="ROWS" face="Lato" size="9" space="10"/>
<display id="D">
  <position x="20" y="20" w="60" h="14"/>
  <text maxchars="4"/>
  <color fg="E0E0E0" bg="000080" bg_error="TRANSPARENT" bg_warn="404000" frame="00FF00"/>
  <mode marquee="1" editable="1" dclickable="1" units="dB"/>
</display>
<combo id="ROLL" type="ROLL"><position x="20" y="60" w="80"/><bitmap image="CBSTRIP"/></combo>
<combo id="REV" type="ROLL"><position x="120" y="60" w="80"/><bitmap image="CBSTRIP"/><mode reverse="1"/></combo>
<combo id="USER" type="USER"><position x="220" y="60" w="80"/><bitmap image="CBSTRIP"/></combo>
<combo id="AUTO" type="ROLL"><position x="20" y="100" w="80"/><bitmap image="CBSTRIP"/><mode autoroll="1"/></combo>
<combo id="DROP" type="DROP">
  <position x="120" y="100" w="80"/>
  <bitmap image="CBSTRIP"/>
  <color bg_list="000000" bg_rail="00FF00" bg_select="0000FF" bg_hilite="FF0000"/>
  <drop rows="4"/>
</combo>
<listbox id="LIST" type="SINGLE">
  <position x="20" y="160" w="80" h="40"/>
  <item font="ROWS"/>
  <color bg_list="000000" bg_select="0000FF" bg_hilite="FF0000"/>
</listbox>
<listbox id="MULTI" type="MULTI"><position x="120" y="160" w="80" h="40"/><item font="ROWS"/></listbox>
)";

// Panel whose skin files are written into its folder before load, so the skin's image references
// resolve.
struct TextPanel : ShownPanel
{
    TextPanel()
    {
        const QString folder = this->folder();
        // The folder must exist before the PNG files are written into it.
        QDir().mkpath(folder);
        // One 320 by 240 frame of plain Background colour.
        solidStrip(folder + QStringLiteral("/bg.png"), 1, 320, 240, false,
                   [](int) { return Background; });
        // Seven frames of 12 by 20 pixels, which give the combos their button width and height
        // (checked in comboButtonFrames).
        solidStrip(folder + QStringLiteral("/combo.png"), 7, 12, 20, false, comboColour);
        // Loading comes last because it reads the two images just written.
        load(TextSkin, 100);
    }
};

// Points on the button area of a combo.
QPoint upperHalf(const tcGuiCombo *combo)
{
    // Half a button width in from the right edge, 3 pixels below the top; for a 12 by 20 button
    // that is x + width - 6, y + 3.
    return QPoint(combo->x() + combo->width() - combo->buttonWidth() / 2, combo->y() + 3);
}
// Same column as upperHalf, 3 pixels above the bottom: y + 17 for a height of 20.
QPoint lowerHalf(const tcGuiCombo *combo)
{
    return QPoint(combo->x() + combo->width() - combo->buttonWidth() / 2,
                  combo->y() + combo->height() - 3);
}

// Builds an item list from C strings so tests can write texts({"A", "B"}).
std::vector<tcString> texts(std::initializer_list<const char *> list)
{
    return std::vector<tcString>(list.begin(), list.end());
}

} // namespace

// Displays, combos with their pop-up list and list boxes driven through the host widget.
class tst_SkinTextControls : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void displayFitting_data();
    void displayFitting();
    void displayMarquee();
    void displayStates();
    void centredTextIsCentredWithoutItsPadding();
    void typedNumbers_data();
    void typedNumbers();
    void displayTyping();
    void typingBoxTakesTheUnitShown();
    void comboClicks_data();
    void comboClicks();
    void comboAutoRoll();
    void comboButtonFrames();
    void comboDropList_data();
    void comboDropList();
    void comboDropListScrolls();
    void listboxSingle();
    void listboxMulti();
    void onlyScrollingOrRollingAsksForTicks();
};

// QtTest calls this before every test function, so each one sees only the notes it caused.
void tst_SkinTextControls::init()
{
    notes().clear();
}

// Each row gives the character count, whether short text is padded with spaces, the caption set
// and the text the display should show.
void tst_SkinTextControls::displayFitting_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("pad");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");

    QTest::newRow("fits") << 4 << true << "12.5"
                          << "12.5";
    QTest::newRow("padded") << 4 << true << "1"
                            << "1   ";
    QTest::newRow("cut") << 4 << true << "12.345"
                         << "12.3";
    QTest::newRow("not padded") << 4 << false << "1"
                                << "1";
    // Three characters that take seven bytes in UTF-8, followed by a digit: a count of 3 must keep
    // whole characters rather than cut bytes.
    QTest::newRow("characters, not bytes")
        << 3 << true << QString::fromUtf8("µ€Ω5") << QString::fromUtf8("µ€Ω");
    // An empty caption with padding on shows only spaces, one per character slot.
    QTest::newRow("empty") << 2 << true << ""
                           << "  ";
}

void tst_SkinTextControls::displayFitting()
{
    QFETCH(int, count);
    QFETCH(bool, pad);
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    // A display built alone, without a panel, so only its text fitting is exercised.
    tcGuiDisplay display(nullptr, tcString("D"));
    display.setCharacterCount(count);
    display.setPad(pad);
    // Count and padding are set before postLoad, as a skin load would set them.
    display.postLoad();
    const QByteArray bytes = caption.toUtf8();
    // A different caption is set first, so every row, the empty one included, replaces text
    // already shown.
    display.setCaption(tcString("x"));
    display.setCaption(tcString(bytes.constData(), int(bytes.size())));
    QCOMPARE(QString::fromUtf8(display.shownText().text()), shown);
}

void tst_SkinTextControls::displayMarquee()
{
    // Display D holds four characters and is set to scroll (marquee) in the skin.
    TextPanel panel;
    auto *display = panel.find<tcGuiDisplay>("D");
    display->setCaption(tcString("ABCDEFGHIJ"));
    QCOMPARE(QByteArray(display->shownText().text()), QByteArray("ABCD"));
    // One character at the next tick, then one every second tick.
    QStringList seen;
    // seen[0] is the text after tick 1; the shift comes at every odd tick, so after tick 17
    // (seen[16]) the start has moved 9 places, to J.
    for (int tick = 1; tick <= 19; ++tick) {
        panel.bench->tick();
        seen << QString::fromLatin1(display->shownText().text());
    }
    QCOMPARE(seen.mid(0, 5), QStringList({"BCDE", "BCDE", "CDEF", "CDEF", "DEFG"}));
    // When the last letter reaches the left edge it is followed by two spaces and a dot.
    QCOMPARE(seen[16], QStringLiteral("J  ."));
    // A new caption starts again at its beginning; a short one does not scroll.
    display->setCaption(tcString("12"));
    panel.bench->tick();
    panel.bench->tick();
    QCOMPARE(QByteArray(display->shownText().text()), QByteArray("12  "));
}

void tst_SkinTextControls::displayStates()
{
    TextPanel panel;
    auto *display = panel.find<tcGuiDisplay>("D");
    // Two pixels inside the box, and one pixel left of it where the frame colour is drawn.
    const QPoint inside(display->x() + 2, display->y() + 2);
    const QPoint frame(display->x() - 1, display->y() + 5);
    QImage shot = panel.shot();
    // Normal state: the skin's bg colour 000080 made opaque.
    QCOMPARE(shot.pixel(inside), 0xFF000080u);
    QCOMPARE(shot.pixel(frame), 0xFF00FF00u);
    // The frame is part of the repaint area.
    QVERIFY(display->repaintRect().contains(
        QRect(display->x() - 1, display->y() - 1, display->width() + 2, display->height() + 2)));
    display->setState(tcGuiDisplay::Error);
    // The state change must invalidate nothing outside the display's own area.
    QVERIFY(panel.bench->repaintedOnlyWithin(display->repaintRect()));
    shot = panel.shot();
    // A transparent error background draws none: the skin's background shows.
    QCOMPARE(shot.pixel(inside), Background);
    display->setState(tcGuiDisplay::Warning);
    QCOMPARE(panel.shot().pixel(inside), 0xFF404000u);
    // The same state a second time; the bench must still hold a single invalidated entry, so the
    // repeated call queues no repaint.
    display->setState(tcGuiDisplay::Warning);
    QVERIFY(panel.bench->invalidated.size() == 1);
}

// "OFF" padded to the display's width would sit left of centre beside the numbers around it.
void tst_SkinTextControls::centredTextIsCentredWithoutItsPadding()
{
    TextPanel panel;
    auto *display = panel.find<tcGuiDisplay>("D");
    display->setCaption(tcString("OFF"));
    // The shown text keeps its padding space, yet the drawing must centre only the three letters.
    QCOMPARE(QByteArray(display->shownText().text()), QByteArray("OFF "));
    const QImage shot = panel.shot();
    int left = INT_MAX;
    int right = -1;
    for (int y = display->y(); y < display->y() + display->height(); ++y) {
        for (int x = display->x(); x < display->x() + display->width(); ++x) {
            if (qGray(shot.pixel(x, y)) > 128) { // the light text on the dark blue box
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    QVERIFY(right >= left);
    // Example: text pixels from 40 to 59 give a centre of 50, which matches display x 20 plus half
    // its width 60; up to 1.5 pixels of difference is allowed.
    const double centre = (left + right + 1) / 2.0;
    const double middle = display->x() + display->width() / 2.0;
    QVERIFY2(
        std::abs(centre - middle) <= 1.5,
        qPrintable(QStringLiteral("text centred at %1, display at %2").arg(centre).arg(middle)));
}

// Each row is the typed text, the unit of the box, the expected state and, for Ok rows only, the
// number read in that box's unit.
void tst_SkinTextControls::typedNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("unit");
    // Stored as int because the enum has no registered meta type for QFETCH.
    QTest::addColumn<int>("state"); // tcTypedNumber::State
    QTest::addColumn<double>("value");

    const int ok = int(tcTypedNumber::State::Ok);
    const int empty = int(tcTypedNumber::State::Empty);
    const int incomplete = int(tcTypedNumber::State::Incomplete);
    const int invalid = int(tcTypedNumber::State::Invalid);
    QTest::newRow("bare number in kHz") << "6"
                                        << "kHz" << ok << 6.0;
    QTest::newRow("k in a kHz box") << "6k"
                                    << "kHz" << ok << 6.0;
    // 6000 Hz in a kHz box reads as 6, the value scaled to the box's unit.
    QTest::newRow("Hz in a kHz box") << "6000 Hz"
                                     << "kHz" << ok << 6.0;
    QTest::newRow("kHz in a Hz box") << "1.5kHz"
                                     << "Hz" << ok << 1500.0;
    QTest::newRow("case and blanks") << " 2 KHZ "
                                     << "Hz" << ok << 2000.0;
    QTest::newRow("comma decimal") << "1,5"
                                   << "dB" << ok << 1.5;
    // The sign may be separated from the digits by a space, as a display shows it.
    QTest::newRow("display's sign gap") << "- 9.0 dB"
                                        << "dB" << ok << -9.0;
    QTest::newRow("plus sign") << "+ 6.0 dB"
                               << "dB" << ok << 6.0;
    QTest::newRow("seconds in an mS box") << "1.5 s"
                                          << "mS" << ok << 1500.0;
    // A blank unit with ratio text: only the number before the colon is taken.
    QTest::newRow("ratio notation") << "2.00 : 1"
                                    << "  " << ok << 2.0;
    QTest::newRow("octaves") << "0.5 oct"
                             << "" << ok << 0.5;
    QTest::newRow("dBFS in an FS box") << "-20 dBFS"
                                       << "FS" << ok << -20.0;
    QTest::newRow("unit of its own") << "5 %"
                                     << "%" << ok << 5.0;
    QTest::newRow("leading point") << ".5"
                                   << "dB" << ok << 0.5;
    QTest::newRow("empty") << "  "
                           << "dB" << empty << 0.0;
    QTest::newRow("minus alone") << "-"
                                 << "dB" << incomplete << 0.0;
    QTest::newRow("point alone") << "."
                                 << "dB" << incomplete << 0.0;
    QTest::newRow("exponent") << "1e3"
                              << "dB" << invalid << 0.0;
    QTest::newRow("two decimal marks") << "1.5,2"
                                       << "dB" << invalid << 0.0;
    QTest::newRow("letters") << "loud"
                             << "dB" << invalid << 0.0;
    // A unit of another quantity (time in a frequency box) is refused rather than converted.
    QTest::newRow("other quantity") << "6 ms"
                                    << "kHz" << invalid << 0.0;
    QTest::newRow("stray after a unit") << "6 kHz!"
                                        << "kHz" << invalid << 0.0;
    QTest::newRow("digits apart") << "1 5"
                                  << "dB" << invalid << 0.0;
}

void tst_SkinTextControls::typedNumbers()
{
    QFETCH(QString, text);
    QFETCH(QString, unit);
    QFETCH(int, state);
    QFETCH(double, value);
    const tcTypedNumber read = tcTypedNumber::read(text, unit);
    QCOMPARE(int(read.state), state);
    // The value is compared only when reading succeeded; any failed reading must carry a non-empty
    // reason for the user.
    if (read.ok()) {
        QCOMPARE(read.value, value);
    } else {
        QVERIFY(!read.reason.isEmpty());
    }
}

void tst_SkinTextControls::displayTyping()
{
    TextPanel panel;
    auto *display = panel.find<tcGuiDisplay>("D");
    // onText records an edit as "text <id> <value> <unit>", which the expected notes below spell
    // out.
    display->setEdited(onText);
    display->setDoubleClicked(onDoubleClicked);
    const QPoint at(display->x() + 10, display->y() + 5);
    QPoint fieldAt;
    QString refusedText;
    // Registered before the double-click so it runs on the dialog that click opens; the variables
    // it fills are checked after the click returns.
    onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<tcDisplayEditDlg *>(modal);
        QVERIFY(dialog);
        fieldAt = dialog->field()->mapToGlobal(QPoint(0, 0));
        // A character that is not part of a number stays where it was typed and is refused
        // in the box: Enter does not close it.
        dialog->field()->clear();
        // The stray x is kept in the field instead of being filtered out, so the user sees exactly
        // what was refused.
        QTest::keyClicks(dialog->field(), QStringLiteral("-3x.5"));
        QCOMPARE(dialog->field()->text(), QStringLiteral("-3x.5"));
        QVERIFY(dialog->isRefused());
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        refusedText = dialog->messageLabel()->text();
        // Selecting all first makes the typed text replace the refused text instead of adding to
        // it.
        dialog->field()->selectAll();
        // A comma as decimal mark is accepted; the note below shows it sent as -3.5 with the
        // skin's unit dB.
        QTest::keyClicks(dialog->field(), QStringLiteral("-3,5"));
        QVERIFY(!dialog->isRefused());
        QTest::keyClick(dialog->field(), Qt::Key_Return);
    });
    QTest::mouseDClick(&panel.host, Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(refusedText.contains(QStringLiteral("x.5")));
    // The edit note comes before the double-click note in the list.
    const std::vector<std::string> expected{"text " + std::to_string(display->controlId()) +
                                                " -3.5 dB",
                                            noteOf("dclicked", display, 0)};
    QCOMPARE(notes(), expected);
    // The field lies over the display it edits.
    QCOMPARE(fieldAt, panel.host.mapToGlobal(QPoint(display->x(), display->y())));

    // Cancelled: only the double-click notification.
    notes().clear();
    // A dialog closed with Cancel sends no edit, even though text was typed.
    onNextModal([](QWidget *modal) {
        auto *dialog = qobject_cast<tcDisplayEditDlg *>(modal);
        QTest::keyClicks(dialog->field(), QStringLiteral("1.0"));
        dialog->cancelButton()->click();
    });
    QTest::mouseDClick(&panel.host, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(notes(), std::vector<std::string>{noteOf("dclicked", display, 0)});

    // Nothing, a sign or a point alone: nothing is sent, and the box says why.
    for (const QString &typed : {QString(), QStringLiteral("-"), QStringLiteral(".")}) {
        notes().clear();
        QString told;
        onNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<tcDisplayEditDlg *>(modal);
            dialog->field()->clear();
            QTest::keyClicks(dialog->field(), typed);
            QTest::keyClick(dialog->field(), Qt::Key_Return);
            QVERIFY(dialog->isVisible());
            QVERIFY(dialog->isRefused());
            told = dialog->messageLabel()->text();
            QTest::keyClick(dialog->field(), Qt::Key_Escape);
        });
        QTest::mouseDClick(&panel.host, Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY2(!told.isEmpty(), qPrintable(typed));
        QCOMPARE(notes(), std::vector<std::string>{noteOf("dclicked", display, 0)});
    }
}

// A display that shows "2.80 kHz" of a value kept in Hz takes numbers in kHz, and offers the
// number shown for editing.
void tst_SkinTextControls::typingBoxTakesTheUnitShown()
{
    TextPanel panel;
    auto *display = panel.find<tcGuiDisplay>("D");
    // The value is kept in Hz, while the caption shows it in kHz.
    display->editOptions().units = tcString("Hz");
    display->setCaption(tcString("2.80 kHz"));
    display->setEdited(onText);
    QString offered;
    QString unit;
    onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<tcDisplayEditDlg *>(modal);
        QVERIFY(dialog);
        // The number part of the caption comes pre-selected, so typing replaces it.
        offered = dialog->field()->selectedText();
        unit = dialog->unitLabel()->text();
        // Typing 3 over the selected 2.80 leaves "3" in the field.
        QTest::keyClicks(dialog->field(), QStringLiteral("3"));
        QTest::keyClick(dialog->field(), Qt::Key_Return);
    });
    QTest::mouseDClick(&panel.host, Qt::LeftButton, Qt::NoModifier,
                       QPoint(display->x() + 10, display->y() + 5));
    QCOMPARE(offered, QStringLiteral("2.80"));
    QCOMPARE(unit, QStringLiteral("kHz"));
    // The sent value keeps the unit the box showed, kHz, not the stored unit Hz.
    QCOMPARE(notes().front(), "text " + std::to_string(display->controlId()) + " 3 kHz");
}

// Each row is the combo id, whether its upper or lower button half is clicked, the index after the
// click, whether a note is sent and the number that note carries.
void tst_SkinTextControls::comboClicks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("notified");
    QTest::addColumn<int>("reported");

    QTest::newRow("roll: lower half selects B") << "ROLL" << false << 1 << true << 1;
    // Upper half on a ROLL combo steps back; at the first item it stays put and sends nothing.
    QTest::newRow("roll: upper half at A stays") << "ROLL" << true << 0 << false << 0;
    QTest::newRow("reverse: lower half at A stays") << "REV" << false << 0 << false << 0;
    QTest::newRow("reverse: upper half selects B") << "REV" << true << 1 << true << 1;
    // A USER combo keeps its index and reports the direction, -1 for the upper half and +1 for the
    // lower.
    QTest::newRow("user: upper half reports -1") << "USER" << true << 0 << true << -1;
    QTest::newRow("user: lower half reports +1") << "USER" << false << 0 << true << 1;
}

void tst_SkinTextControls::comboClicks()
{
    QFETCH(QString, name);
    QFETCH(bool, upper);
    QFETCH(int, index);
    QFETCH(bool, notified);
    QFETCH(int, reported);
    TextPanel panel;
    auto *combo = panel.find<tcGuiCombo>(name.toLatin1().constData());
    combo->setItems(texts({"A", "B", "C"}));
    combo->setSelected(onSelected);
    // Cleared so the repaint check below sees only what the click invalidated.
    panel.bench->invalidated.clear();
    panel.driver.click(upper ? upperHalf(combo) : lowerHalf(combo));
    QCOMPARE(combo->index(), index);
    QVERIFY(panel.bench->repaintedOnlyWithin(combo->repaintRect()));
    if (notified) {
        QCOMPARE(notes(), std::vector<std::string>{noteOf("selected", combo, reported)});
    } else {
        QVERIFY(notes().empty());
    }
    // A press left of the button area is declined.
    const size_t before = notes().size();
    // x + 5 lies well left of the 12-pixel button at the right end of the 80-pixel combo.
    panel.driver.click(QPoint(combo->x() + 5, combo->y() + 5));
    QCOMPARE(combo->index(), index);
    QCOMPARE(notes().size(), before);
}

void tst_SkinTextControls::comboAutoRoll()
{
    TextPanel panel;
    auto *combo = panel.find<tcGuiCombo>("AUTO");
    std::vector<tcString> items;
    // A hundred items, so the roll never reaches the end within the ticks counted.
    for (int i = 0; i < 100; ++i) {
        items.push_back(tcString(std::to_string(i).c_str()));
    }
    combo->setItems(items);
    combo->setSelected(onSelected);
    panel.driver.press(lowerHalf(combo));
    std::vector<int> indexes;
    for (int tick = 1; tick <= 20; ++tick) {
        panel.bench->tick();
        indexes.push_back(combo->index());
    }
    // Nothing for four ticks, 1 per tick from the 5th, 5 per tick from the 15th.
    const std::vector<int> expected{0, 0, 0, 0,  1,  2,  3,  4,  5,  6,
                                    7, 8, 9, 10, 15, 20, 25, 30, 35, 40};
    QCOMPARE(indexes, expected);
    // Released after twenty ticks, the index stays at 40 and no extra click step is added.
    panel.driver.release(lowerHalf(combo));
    QCOMPARE(combo->index(), 40);
    // One note per tick that changed the index: ticks 5 to 20, which is 16.
    QCOMPARE(notes().size(), size_t(16));
    // Moving off the button while held stops the rolling; coming back starts it again.
    notes().clear();
    panel.driver.press(upperHalf(combo));
    // The pointer leaves the combo while the button is held, which must disarm it.
    QVERIFY(panel.driver.move(QPoint(5, 5), 0, true));
    QVERIFY(!combo->isArmed());
    for (int tick = 0; tick < 10; ++tick) {
        panel.bench->tick();
    }
    QCOMPARE(combo->index(), 40);
    QVERIFY(panel.driver.move(upperHalf(combo), 0, true));
    for (int tick = 0; tick < 5; ++tick) {
        panel.bench->tick();
    }
    // Back on the button, five more ticks step once from 40 to 39.
    QCOMPARE(combo->index(), 39);
    panel.driver.release(upperHalf(combo));
    // Released after five ticks: the click's own step too.
    QCOMPARE(combo->index(), 38);
}

// Each pointer or button state draws one strip frame; sampling one pixel and comparing with
// comboColour tells which frame is drawn.
void tst_SkinTextControls::comboButtonFrames()
{
    TextPanel panel;
    auto *combo = panel.find<tcGuiCombo>("ROLL");
    QCOMPARE(combo->buttonWidth(), 12);
    QCOMPARE(combo->height(), 20);
    const QPoint upper = upperHalf(combo);
    const QPoint lower = lowerHalf(combo);
    QCOMPARE(panel.shot().pixel(upper), comboColour(0));
    QVERIFY(panel.driver.move(upper));
    // Hover over the upper half shows frame 1; over the lower half, frame 2.
    QCOMPARE(panel.shot().pixel(upper), comboColour(1));
    QVERIFY(panel.driver.move(lower));
    // The pixel is still sampled in the upper half: the frame covers the whole button, not only
    // the half under the pointer.
    QCOMPARE(panel.shot().pixel(upper), comboColour(2));
    panel.driver.press(lower);
    // Pressed lower half shows frame 4; pressed upper half, frame 3; released, frame 0 again.
    QCOMPARE(panel.shot().pixel(upper), comboColour(4));
    panel.driver.release(lower);
    panel.driver.press(upper);
    QCOMPARE(panel.shot().pixel(upper), comboColour(3));
    panel.driver.release(upper);
    QCOMPARE(panel.shot().pixel(upper), comboColour(0));
}

// Each row is the item count, whether the list should scroll and how many rows it shows.
void tst_SkinTextControls::comboDropList_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("scrollable");
    QTest::addColumn<int>("rows");

    QTest::newRow("10 items in 4 rows scroll") << 10 << true << 4;
    // Fewer items than rows still gives the four rows set by the skin's drop element.
    QTest::newRow("2 items in 4 rows") << 2 << false << 4;
    QTest::newRow("4 items fill 4 rows") << 4 << false << 4;
}

void tst_SkinTextControls::comboDropList()
{
    QFETCH(int, items);
    QFETCH(bool, scrollable);
    QFETCH(int, rows);
    TextPanel panel;
    auto *combo = panel.find<tcGuiCombo>("DROP");
    std::vector<tcString> list;
    for (int i = 0; i < items; ++i) {
        list.push_back(tcString(("item " + std::to_string(i)).c_str()));
    }
    combo->setItems(list);
    combo->setSelected(onSelected);
    panel.driver.click(lowerHalf(combo));
    tcComboPopup *popup = combo->popup();
    QVERIFY(popup);
    // Waits, because the popup may be shown after the click has returned.
    QTRY_VERIFY(popup->isVisible());
    QCOMPARE(popup->isScrollable(), scrollable);
    QCOMPARE(popup->rows(), rows);
    // One row per combo height, as wide as the combo, placed in global coordinates right below it.
    QCOMPARE(popup->size(), QSize(combo->width(), rows * combo->height()));
    QCOMPARE(popup->pos(),
             panel.host.mapToGlobal(QPoint(combo->x(), combo->y() + combo->height())));
    QImage image = popup->grab().toImage();
    // The selected item's row, and the rail (its inner strip from 5 pixels in to 6 from the
    // right edge) only when the list scrolls.
    QCOMPARE(image.pixel(2, 2), 0xFF0000FFu);
    // Seven in from the right and two above the bottom falls on the rail's inner strip, drawn in
    // bg_rail green only when the list scrolls.
    QCOMPARE(image.pixel(popup->width() - 7, popup->height() - 2) == 0xFF00FF00u, scrollable);
    // A click on the second row selects it and closes the list.
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, QPoint(10, combo->height() + 5));
    QVERIFY(!popup->isVisible());
    QCOMPARE(combo->index(), 1);
    QCOMPARE(notes(), std::vector<std::string>{noteOf("selected", combo, 1)});
    // A row without an item only closes the list.
    if (items < rows) {
        panel.driver.click(lowerHalf(combo));
        QTRY_VERIFY(popup->isVisible());
        QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier,
                          QPoint(10, combo->height() * (rows - 1) + 5));
        QVERIFY(!popup->isVisible());
        QCOMPARE(combo->index(), 1);
    }
    // Hiding the combo hides its list.
    panel.driver.click(lowerHalf(combo));
    QTRY_VERIFY(popup->isVisible());
    // The list is a separate window, so the combo must hide it on hiding itself.
    combo->hide();
    QVERIFY(!popup->isVisible());
}

void tst_SkinTextControls::comboDropListScrolls()
{
    TextPanel panel;
    auto *combo = panel.find<tcGuiCombo>("DROP");
    std::vector<tcString> list;
    for (int i = 0; i < 10; ++i) {
        list.push_back(tcString(("item " + std::to_string(i)).c_str()));
    }
    combo->setItems(list);
    combo->setSelected(onSelected);
    panel.driver.click(lowerHalf(combo));
    tcComboPopup *popup = combo->popup();
    QTRY_VERIFY(popup && popup->isVisible());
    // Three pixels from the right edge lies on the rail, where a press starts a thumb drag.
    const int rail = popup->width() - 3;
    const int rowHeight = combo->height();
    QTest::mousePress(popup, Qt::LeftButton, Qt::NoModifier, QPoint(rail, 5));
    QVERIFY(popup->isDraggingThumb());
    // The move is built by hand so that its buttons state carries the held left button during the
    // drag.
    QMouseEvent drag(QEvent::MouseMove, QPointF(rail, 5 + 3 * rowHeight),
                     popup->mapToGlobal(QPointF(rail, 5 + 3 * rowHeight)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(popup, &drag);
    // The thumb at the bottom shows the last rows.
    QCOMPARE(popup->thumb(), 3 * rowHeight);
    // Dragging three rows down puts the thumb at the bottom; with 10 items in 4 rows the first
    // shown is 10 - 4 = 6.
    QCOMPARE(popup->firstShown(), 6);
    // Releasing the thumb must leave the list open.
    QTest::mouseRelease(popup, Qt::LeftButton, Qt::NoModifier, QPoint(rail, 5 + 3 * rowHeight));
    QVERIFY(popup->isVisible());
    // The fourth visible row is item 6 + 3 = 9.
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, QPoint(10, 3 * rowHeight + 5));
    QCOMPARE(combo->index(), 9);
    QCOMPARE(notes(), std::vector<std::string>{noteOf("selected", combo, 9)});
}

void tst_SkinTextControls::listboxSingle()
{
    TextPanel panel;
    auto *list = panel.find<tcGuiListbox>("LIST");
    // Rows are 10 pixels high, taken from the ROWS font's spacing, and 40 / 10 gives four rows
    // shown.
    QCOMPARE(list->rowHeight(), 10);
    QCOMPARE(list->rowsShown(), 4);
    list->setItems(texts({"one", "two", "three"}));
    list->setSelectionChanged(onValue);
    // Middle of row n in panel coordinates: 10 in from the left, 5 into the row.
    const auto row = [&](int n) { return QPoint(list->x() + 10, list->y() + n * 10 + 5); };
    QTest::mouseDClick(&panel.host, Qt::LeftButton, Qt::NoModifier, row(1));
    QCOMPARE(list->selectedIndex(), 1);
    QCOMPARE(notes(), std::vector<std::string>{noteOf("value", list, 1)});
    // The selected row again: it stays selected and nothing is sent.
    QTest::mouseDClick(&panel.host, Qt::LeftButton, Qt::NoModifier, row(1));
    QCOMPARE(list->selectedIndex(), 1);
    QCOMPARE(notes().size(), size_t(1));
    // Below the items: nothing.
    QTest::mouseDClick(&panel.host, Qt::LeftButton, Qt::NoModifier, row(3));
    QCOMPARE(list->selectedIndex(), 1);
    QImage shot = panel.shot();
    // Fifty pixels in lies within the 80-pixel row; the selected row shows bg_select, the next the
    // plain bg_list.
    QCOMPARE(shot.pixel(row(1) + QPoint(50, 0)), 0xFF0000FFu);
    QCOMPARE(shot.pixel(row(2) + QPoint(50, 0)), 0xFF000000u);
    QVERIFY(panel.driver.move(row(2) + QPoint(50, 0)));
    QCOMPARE(list->hoverRow(), 2);
    // Hovering row 2 draws it in bg_hilite.
    QCOMPARE(panel.shot().pixel(row(2) + QPoint(50, 0)), 0xFFFF0000u);
    // The owner clears the selection.
    list->select(1, false, true);
    QCOMPARE(list->selectedIndex(), -1);
    QCOMPARE(notes().back(), noteOf("value", list, -1));
}

void tst_SkinTextControls::listboxMulti()
{
    TextPanel panel;
    auto *list = panel.find<tcGuiListbox>("MULTI");
    list->setItems(texts({"one", "two"}));
    list->setItemToggled(onItem);
    // Middle of the second 10-pixel row.
    const QPoint second(list->x() + 10, list->y() + 15);
    // Each click toggles the item; the note reads "item <id> <row> <on>".
    panel.driver.click(second);
    QVERIFY(list->items()[1].on);
    panel.driver.click(second);
    QVERIFY(!list->items()[1].on);
    // Neither call from the owner adds a note, so only the two click notes are expected.
    list->select(0, true, false);
    list->select(0, true, true);
    const std::string id = std::to_string(list->controlId());
    const std::vector<std::string> expected{"item " + id + " 1 1", "item " + id + " 1 0"};
    QCOMPARE(notes(), expected);
}

void tst_SkinTextControls::onlyScrollingOrRollingAsksForTicks()
{
    TextPanel panel;
    int requests = 0;
    // Counts how often the bench is asked to start ticking.
    panel.bench->setAnimationRequest([&requests] { ++requests; });
    QVERIFY(!panel.bench->animating());

    // A caption that fits does not scroll; a longer one asks for ticks until it fits again.
    auto *display = panel.find<tcGuiDisplay>("D");
    display->setCaption(tcString("ABC"));
    // A caption that fits asks for nothing.
    QCOMPARE(requests, 0);
    display->setCaption(tcString("ABCDEFGHIJ"));
    QCOMPARE(requests, 1);
    QVERIFY(panel.bench->animating());
    // Going back to a short caption stops the ticks without another request.
    display->setCaption(tcString("12"));
    QVERIFY(!panel.bench->animating());

    // A combo that rolls while held asks for ticks; one that steps per click does not.
    auto *roll = panel.find<tcGuiCombo>("ROLL");
    // A plain ROLL combo steps once per click, so a press asks for no ticks.
    panel.driver.press(lowerHalf(roll));
    QCOMPARE(requests, 1);
    QVERIFY(!panel.bench->animating());
    panel.driver.release(lowerHalf(roll));
    auto *automatic = panel.find<tcGuiCombo>("AUTO");
    // An auto-rolling combo asks once on press, and the release stops the ticking.
    panel.driver.press(lowerHalf(automatic));
    QCOMPARE(requests, 2);
    QVERIFY(panel.bench->animating());
    panel.driver.release(lowerHalf(automatic));
    QVERIFY(!panel.bench->animating());
}

QTEST_MAIN(tst_SkinTextControls)
#include "tst_skinTextControls.moc"
