/*
 * Tests a loaded skin driven from the keyboard through KeyboardPanel, a ShownPanel. The panel
 * writes a plain background, loads LayoutSkin plus any extra XML, and hooks the controls'
 * callbacks so changes are recorded in notes(). It then clears the notes and focuses the host
 * window. Tests send key events to the host and read back the bench's focus chain, the focused
 * object, control values and the notes. They cover chain order, Tab wrap-round, keys per control
 * kind, radio items, Escape, pacing of held keys, the display's typing box, and the focus ring
 * over a neighbour at scales 1 and 2.
 */
#include "controlsTestSupport.h"

#include "tcDisplayEditDlg.h"
#include "tcGuiButton.h"
#include "tcGuiCheckBox.h"
#include "tcGuiDisplay.h"
#include "tcGuiKnob.h"
#include "tcGuiRadioGroup.h"
#include "tcGuiRadioItem.h"

#include <QLineEdit>
#include <QTimer>

namespace {

// Background is bg.png's colour, seen in the ring test's margin gap. RingColour matches the
// focusring color FF00FF.
constexpr QRgb Background = 0xFF101010;
constexpr QRgb RingColour = 0xFFFF00FF;

// Three panels and a knob outside them: the reading order is the lone knob at the top, panels A
// and B side by side, then panel C; inside each panel row by row. A1 sits 2 pixels lower than A2
// and still reads first in their row.
const char *const LayoutSkin = R"(
<image id="BKGRND" file="bg.png"/>
<frame id="PANEL_B" color="404040" border="1"><position x="150" y="30" w="120" h="100"/></frame>
<frame id="PANEL_A" color="404040" border="1"><position x="10" y="30" w="120" h="100"/></frame>
<frame id="PANEL_C" color="404040" border="1"><position x="10" y="140" w="300" h="80"/></frame>
<knob id="A2"><position x="70" y="40"/></knob>
<knob id="A1"><position x="20" y="42"/></knob>
<checkbox id="A3"><position x="20" y="90"/></checkbox>
<button id="B1"><position x="160" y="80"/></button>
<knob id="B0"><position x="200" y="40"/></knob>
<display id="C1"><position x="20" y="150" w="60" h="20"/></display>
<radiogroup id="RG"><position x="100" y="150"/>
  <item id="R1" x="0" y="0"/><item id="R2" x="60" y="0"/><item id="R3" x="120" y="0"/>
</radiogroup>
<knob id="TOP"><position x="280" y="2"/></knob>
)";

// Pointer moves and clicks aim at the centre of the object's rectangle.
QPoint centreOf(const tcGuiObject *object)
{
    return object->objectRect().center();
}

struct KeyboardPanel : ShownPanel
{
    // Extra XML is appended after LayoutSkin. The test rows use it to add a tab list, give
    // existing ids a taborder, or add displays.
    explicit KeyboardPanel(const QByteArray &extra = QByteArray())
    {
        QDir().mkpath(folder());
        // A solid 320 x 240 background in one section.
        solidStrip(folder() + QStringLiteral("/bg.png"), 1, 320, 240, false,
                   [](int) { return Background; });
        load(QByteArray(LayoutSkin).append(extra).constData(), 1);
        // Range 0 to 100, starting at 50, so one step reads 51 or 49 and Home or End reach 0 or
        // 100.
        for (const char *name : {"A1", "A2", "B0", "TOP"}) {
            auto *knob = find<tcGuiKnob>(name);
            knob->setValueChanged(onValue);
            knob->setRange(0, 100);
            knob->setValue(50);
        }
        find<tcGuiCheckBox>("A3")->setToggled(onSwitch);
        find<tcGuiButton>("B1")->setClicked(onClicked);
        find<tcGuiRadioGroup>("RG")->setSelectionChanged(onSelected);
        // Clears whatever the setup itself recorded, so tests see only what their own keys cause.
        notes().clear();
        host.activateWindow();
        host.setFocus();
    }
    // Names joined by single spaces, the form of the expected orders in focusOrder_data.
    QString chainNames() const
    {
        QStringList names;
        for (const tcGuiObject *object : bench->focusChain()) {
            names << QString::fromLatin1(object->name().text());
        }
        return names.join(QLatin1Char(' '));
    }
    QString focusedName() const
    {
        const tcGuiObject *object = bench->focusedObject();
        // "none" when nothing has focus, as right after construction and after Escape.
        return object ? QString::fromLatin1(object->name().text()) : QStringLiteral("none");
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&host, key, modifiers);
    }
};

} // namespace

// The skin from the keyboard: the focus order, the ring that shows the focus, and keys acting on
// the focused object as the pointer would, paced like pointer moves.
class tst_SkinKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void focusOrder_data();
    void focusOrder();
    void tabWrapsBothWays();
    void keysActOnTheFocusedControl_data();
    void keysActOnTheFocusedControl();
    void arrowsChooseAnotherItemAndTheFocusFollows();
    void escapeLeavesTheKeysToThePointer();
    void heldKeyIsPacedLikeADrag();
    void typingBoxOpensFromTheKeyboard_data();
    void typingBoxOpensFromTheKeyboard();
    void ringIsDrawnOverNeighbours_data();
    void ringIsDrawnOverNeighbours();
};

void tst_SkinKeyboard::focusOrder_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("order");

    // TOP (y=2) lies outside the panels and highest. Panels A and B share y=30, so A reads before
    // B, then C. In A, A1 (y=42) and A2 (y=40) share a row, and A1 is further left; A3 is the next
    // row. In B, B0 (y=40) comes before B1 (y=80). From C only R1, RG's chosen item, appears; C1
    // does not.
    QTest::newRow("reading order: panels, then rows inside each")
        << QByteArray() << "TOP A1 A2 A3 B0 B1 R1";
    // Listed refs come first in list order, RG giving R1. C1 and NONE, which names no object, add
    // nothing. The rest follow in reading order.
    QTest::newRow("the skin's order list first; a group stands for its chosen item")
        << QByteArray(R"(<tablist id="TAB_ORDER"><object ref="B1"/><object ref="RG"/>)"
                      R"(<object ref="A1"/><object ref="C1"/><object ref="NONE"/></tablist>)")
        << "B1 R1 A1 TOP A2 A3 B0";
    // taborder 1 then 2 puts A3 then TOP ahead of the reading order.
    QTest::newRow("taborder attributes before the rest")
        << QByteArray(R"(<checkbox id="A3" taborder="1"/><knob id="TOP" taborder="2"/>)")
        << "A3 TOP A1 A2 B0 B1 R1";
    // The list outranks even taborder 0: A2 first, then B0.
    QTest::newRow("list, then attributes, then reading order")
        << QByteArray(R"(<knob id="B0" taborder="0"/><tablist id="TAB_ORDER">)"
                      R"(<object ref="A2"/></tablist>)")
        << "A2 B0 TOP A1 A3 B1 R1";
}

void tst_SkinKeyboard::focusOrder()
{
    QFETCH(QByteArray, extra);
    QFETCH(QString, order);
    KeyboardPanel panel(extra);
    QVERIFY(panel.loaded && panel.exposed);
    QCOMPARE(panel.chainNames(), order);
    // A hidden object leaves the chain.
    panel.find<tcGuiKnob>("A2")->hide();
    QVERIFY(!panel.chainNames().contains(QStringLiteral("A2")));
}

void tst_SkinKeyboard::tabWrapsBothWays()
{
    KeyboardPanel panel;
    // Nothing is focused until the first Tab, which takes the chain's first object and marks it.
    QCOMPARE(panel.focusedName(), QStringLiteral("none"));
    panel.key(Qt::Key_Tab);
    QCOMPARE(panel.focusedName(), QStringLiteral("TOP"));
    QVERIFY(panel.find<tcGuiKnob>("TOP")->isMarked());
    // Six more Tabs walk A1 A2 A3 B0 B1 R1, reaching the last of the seven.
    for (int i = 0; i < 6; ++i) {
        panel.key(Qt::Key_Tab);
    }
    QCOMPARE(panel.focusedName(), QStringLiteral("R1"));
    panel.key(Qt::Key_Tab);
    QCOMPARE(panel.focusedName(), QStringLiteral("TOP"));
    QVERIFY(!panel.find<tcGuiRadioItem>("R1")->isMarked());
    // Backtab from the first object wraps round to the last.
    panel.key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(panel.focusedName(), QStringLiteral("R1"));
    panel.key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(panel.focusedName(), QStringLiteral("B1"));
    // Moving the focus tells nobody anything: no notification, no value.
    QVERIFY(notes().empty());
}

void tst_SkinKeyboard::keysActOnTheFocusedControl_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("note");

    // From 50: an arrow is one unit, Page Up ten, Page Down with Control one, and Home or End the
    // range's ends.
    QTest::newRow("up") << "A1" << int(Qt::Key_Up) << 0 << "value 51";
    QTest::newRow("left") << "A1" << int(Qt::Key_Left) << 0 << "value 49";
    QTest::newRow("page up is ten") << "A1" << int(Qt::Key_PageUp) << 0 << "value 60";
    QTest::newRow("page down with Control is one unit")
        << "A1" << int(Qt::Key_PageDown) << int(Qt::ControlModifier) << "value 49";
    QTest::newRow("home") << "A1" << int(Qt::Key_Home) << 0 << "value 0";
    QTest::newRow("end") << "A1" << int(Qt::Key_End) << 0 << "value 100";
    // A3 starts unchecked, so one Space toggles it to 1.
    QTest::newRow("space toggles a switch") << "A3" << int(Qt::Key_Space) << 0 << "toggled 1";
    QTest::newRow("enter presses a button") << "B1" << int(Qt::Key_Return) << 0 << "clicked 0";
    QTest::newRow("space presses a button") << "B1" << int(Qt::Key_Space) << 0 << "clicked 0";
    // An empty note means no notification at all.
    QTest::newRow("space on a knob does nothing") << "A1" << int(Qt::Key_Space) << 0 << "";
}

void tst_SkinKeyboard::keysActOnTheFocusedControl()
{
    QFETCH(QString, target);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, note);
    KeyboardPanel panel;
    tcGuiObject *object = panel.bench->findObject(std::string_view(target.toLatin1().constData()));
    QVERIFY(object);
    panel.host.focusObject(object);
    // The pointer rests on another knob: the focused control takes the keys all the same.
    panel.driver.move(centreOf(panel.find<tcGuiKnob>("B0")));
    panel.key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (note.isEmpty()) {
        QVERIFY(notes().empty());
    } else {
        QCOMPARE(notes().size(), size_t(1));
        // The control id goes between the word and the value, e.g. "value 51" becomes "value <A1's
        // id> 51".
        const QString expected = note.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') +
                                 QString::number(object->controlId()) + QLatin1Char(' ') +
                                 note.section(QLatin1Char(' '), 1, 1);
        QCOMPARE(QString::fromStdString(notes().front()), expected);
    }
    QCOMPARE(panel.find<tcGuiKnob>("B0")->value(), 50);
    // A key that changes nothing sends nothing: End again at the maximum.
    if (key == Qt::Key_End) {
        notes().clear();
        // Waits for pacing to end, so a silent second End shows no change rather than a key held
        // back.
        QTRY_VERIFY(!panel.host.isKeyPaced());
        panel.key(Qt::Key_End);
        QVERIFY(notes().empty());
    }
}

void tst_SkinKeyboard::arrowsChooseAnotherItemAndTheFocusFollows()
{
    KeyboardPanel panel;
    auto *r1 = panel.find<tcGuiRadioItem>("R1");
    auto *r2 = panel.find<tcGuiRadioItem>("R2");
    auto *r3 = panel.find<tcGuiRadioItem>("R3");
    panel.host.focusObject(r1);
    panel.key(Qt::Key_Right);
    QVERIFY(r2->isSelected() && !r1->isSelected());
    QCOMPARE(panel.focusedName(), QStringLiteral("R2"));
    // The note carries the group's id and the newly chosen item's id.
    QCOMPARE(QString::fromStdString(notes().back()),
             QStringLiteral("selected %1 %2").arg(r1->group()->controlId()).arg(r2->controlId()));
    // Choices wrap round, and the chain holds only the chosen item.
    QTRY_VERIFY(!panel.host.isKeyPaced());
    panel.key(Qt::Key_Left);
    QTRY_VERIFY(!panel.host.isKeyPaced());
    panel.key(Qt::Key_Left);
    QVERIFY(r3->isSelected());
    QCOMPARE(panel.focusedName(), QStringLiteral("R3"));
    QVERIFY(panel.chainNames().endsWith(QStringLiteral("R3")));
    // A click on another item moves the choice, and the focus with it.
    panel.driver.click(centreOf(r1));
    QCOMPARE(panel.focusedName(), QStringLiteral("R1"));
}

void tst_SkinKeyboard::escapeLeavesTheKeysToThePointer()
{
    KeyboardPanel panel;
    auto *a1 = panel.find<tcGuiKnob>("A1");
    auto *b0 = panel.find<tcGuiKnob>("B0");
    panel.host.focusObject(a1);
    panel.key(Qt::Key_Escape);
    QCOMPARE(panel.focusedName(), QStringLiteral("none"));
    QVERIFY(!a1->isMarked());
    // A key with the pointer over B0 reaches B0 once nothing is focused.
    panel.driver.key(centreOf(b0), Qt::Key_Up);
    QCOMPARE(b0->value(), 51);
    QCOMPARE(a1->value(), 50);
}

void tst_SkinKeyboard::heldKeyIsPacedLikeADrag()
{
    KeyboardPanel panel;
    auto *a1 = panel.find<tcGuiKnob>("A1");
    panel.host.focusObject(a1);
    // A held key: the first press, then the keyboard's repeats, well within 100 ms.
    QTest::keyPress(&panel.host, Qt::Key_Up);
    for (int i = 0; i < 4; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(&panel.host, &repeat);
    }
    QTest::keyRelease(&panel.host, Qt::Key_Up);
    QCOMPARE(a1->value(), 51);
    QCOMPARE(notes().size(), size_t(1));
    // The repeats arrive together with the next paced change, as a drag's moves do.
    QTRY_COMPARE(a1->value(), 55);
    QCOMPARE(notes().size(), size_t(2));
    QCOMPARE(notes().back(), noteOf("value", a1, 55));
    // Once pacing ends, no further note follows.
    QTRY_VERIFY(!panel.host.isKeyPaced());
    QCOMPARE(notes().size(), size_t(2));
}

void tst_SkinKeyboard::typingBoxOpensFromTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");

    // Enter and F2 open the box empty. A typed digit or minus opens it with that character in the
    // field.
    QTest::newRow("enter") << int(Qt::Key_Return) << QString() << QString();
    QTest::newRow("F2") << int(Qt::Key_F2) << QString() << QString();
    QTest::newRow("a digit starts the value") << 0 << QStringLiteral("7") << QStringLiteral("7");
    QTest::newRow("a minus starts the value") << 0 << QStringLiteral("-") << QStringLiteral("-");
}

void tst_SkinKeyboard::typingBoxOpensFromTheKeyboard()
{
    QFETCH(int, key);
    QFETCH(QString, typed);
    QFETCH(QString, field);
    KeyboardPanel panel;
    auto *display = panel.find<tcGuiDisplay>("C1");
    // Being editable makes the display a tab stop, as checked next.
    display->editOptions().editable = true;
    display->setEdited(onText);
    QVERIFY(panel.bench->isTabStop(*display));
    panel.host.focusObject(display);

    // The box runs its own loop: look into it, type, accept; then once more and close it.
    for (const bool accept : {true, false}) {
        QString seen = QStringLiteral("<no box>");
        // A zero timer runs inside the box's modal loop, since the opening key returns only when
        // the box closes. If no box is open, seen stays "<no box>" and the compare fails.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<tcDisplayEditDlg *>(QApplication::activeModalWidget());
            if (!box) {
                return;
            }
            seen = box->field()->text();
            QTest::keyClicks(box->field(), QStringLiteral("5"));
            QTest::keyClick(box->field(), accept ? Qt::Key_Return : Qt::Key_Escape);
        });
        if (key != 0) {
            panel.key(Qt::Key(key));
        } else {
            QTest::keyClicks(&panel.host, typed);
        }
        QCOMPARE(seen, field);
    }
    QCOMPARE(notes().size(), size_t(1));
    QCOMPARE(QString::fromStdString(notes().front()),
             QStringLiteral("text %1 %2").arg(display->controlId()).arg(field + QLatin1Char('5')));
}

void tst_SkinKeyboard::ringIsDrawnOverNeighbours_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("scale 1") << 1.0;
    QTest::newRow("scale 2") << 2.0;
}

void tst_SkinKeyboard::ringIsDrawnOverNeighbours()
{
    QFETCH(double, scale);
    // Two displays 4 pixels apart: the ring round the first (3 pixels away, 2 wide) lies partly
    // over the second, which is painted after it.
    KeyboardPanel panel(
        R"(<focusring color="FF00FF" linew="2" radius="0" margin="3"/>)"
        R"(<display id="D1"><position x="20" y="200" w="40" h="16"/><color bg="000080"/></display>)"
        R"(<display id="D2"><position x="64" y="200" w="40" h="16"/><color bg="008000"/></display>)");
    panel.bench->setScale(scale, scale);
    // The host window is fitted after the scale changes, so the scaled skin fits in the shot.
    panel.bench->fitHostWindow();
    auto *d1 = panel.find<tcGuiDisplay>("D1");
    d1->editOptions().doubleClickable = true;
    const auto pixel = [&](int x, int y) {
        const QImage shot = panel.shot();
        // Skin coordinates are multiplied by the scale. Forcing alpha to 0xFF compares colour
        // only.
        return shot.pixel(int(x * scale), int(y * scale)) | 0xFF000000;
    };
    // Before focus, x=64 is D2's green.
    QCOMPARE(pixel(64, 208), 0xFF008000);
    panel.host.focusObject(d1);
    // The ring's pen runs from 3 to 5 pixels outside the object, on every side.
    QCOMPARE(pixel(64, 208), RingColour);
    QCOMPARE(pixel(20 - 4, 208), RingColour);
    QCOMPARE(pixel(40, 200 - 4), RingColour);
    QCOMPARE(pixel(40, 216 + 3), RingColour);
    // Inside the object and just inside the margin the picture is the object's own.
    QCOMPARE(pixel(40, 208), 0xFF000080);
    // x=62 lies in the 3-pixel gap between D1 and the ring, so the background shows.
    QCOMPARE(pixel(62, 208), Background);
    if (scale > 1.0) {
        // Drawn at the effective scale: two skin pixels of pen are four screen pixels, solid.
        const QImage shot = panel.shot();
        // At scale 2, skin x 63 to 64 are screen x 126 to 129, and every one must be ring colour.
        for (int x = 2 * 63; x < 2 * 65; ++x) {
            QCOMPARE(shot.pixel(x, 2 * 208) | 0xFF000000, RingColour);
        }
    }
    // Focusing nullptr removes the ring, and D2 shows through again.
    panel.host.focusObject(nullptr);
    QCOMPARE(pixel(64, 208), 0xFF008000);
}

QTEST_MAIN(tst_SkinKeyboard)
#include "tst_skinKeyboard.moc"
