/*
 * Checks what a screen reader gets from the loaded skin through Qt's accessibility interfaces: the
 * list of controls under the host window, their names, roles, states, values and actions, and the
 * events the skin sends. AccessPanel writes a background strip, loads the skin, gives the knob a
 * range, value and callback, wires the switch and button callbacks and sets the display caption.
 * It then empties notes() and seen(), so each test starts with no records. initTestCase installs
 * recordEvent as the event tap of tcSkinAccess, which appends every event it receives to the
 * static list from seen(). countSeen filters that list by event type and by interface pointer.
 */
#include "controlsTestSupport.h"

#include "tcGuiButton.h"
#include "tcGuiCheckBox.h"
#include "tcGuiDisplay.h"
#include "tcGuiKnob.h"
#include "tcGuiRadioGroup.h"
#include "tcGuiRadioItem.h"
#include "tcSkinAccess.h"

#include <QAccessible>
#include <QAccessibleEvent>

namespace {

// The label and the background image are not expected in the accessible tree. The knob's name
// comes from its label attribute, and the radio items' names come from their value attributes.
const char *const AccessSkin = R"(
<image id="BKGRND" file="bg.png"/>
<label id="TITLE"><position x="10" y="2" w="80" h="12"/><text value="INPUT"/></label>
<knob id="GAIN" label="Input gain"><position x="10" y="20"/></knob>
<checkbox id="PHASE"><position x="60" y="20"/><text value="PHASE" x="24" y="0" w="60" h="16"/></checkbox>
<button id="GO"><position x="160" y="20"/></button>
<display id="SHOW"><position x="10" y="60" w="60" h="20"/></display>
<radiogroup id="RG"><position x="100" y="100"/>
  <item id="R1" x="0" y="0" value="Mic 1"/><item id="R2" x="60" y="0" value="Mic 2"/>
</radiogroup>
)";

// One recorded event. The interface pointer is only ever compared for identity and never
// dereferenced here.
struct Seen
{
    QAccessible::Event type;
    QAccessibleInterface *iface;
};

// A function-local static, so the list exists before the first event and survives from test to
// test until AccessPanel clears it.
std::vector<Seen> &seen()
{
    static std::vector<Seen> list;
    return list;
}

// Has the shape the tap passed to tcSkinAccess::setEventTap expects, and keeps only the event type
// and the interface pointer.
void recordEvent(QAccessibleEvent *event)
{
    seen().push_back({event->type(), event->accessibleInterface()});
}

// Matching is by pointer identity. The counts therefore only hold if a control keeps the same
// interface object between a child() lookup and the events sent for it.
int countSeen(QAccessible::Event type, QAccessibleInterface *iface)
{
    return int(std::count_if(seen().begin(), seen().end(),
                             [&](const Seen &s) { return s.type == type && s.iface == iface; }));
}

struct AccessPanel : ShownPanel
{
    AccessPanel()
    {
        // The folder has to exist before solidStrip writes bg.png into it.
        QDir().mkpath(folder());
        // A single 320 by 240 frame in one dark colour.
        solidStrip(folder() + QStringLiteral("/bg.png"), 1, 320, 240, false,
                   [](int) { return 0xFF101010; });
        load(AccessSkin, 1);
        // find only works after load, so the knob, switch, button and display are set up after it.
        auto *gain = find<tcGuiKnob>("GAIN");
        gain->setRange(0, 100);
        gain->setValue(50);
        gain->setValueChanged(onValue);
        find<tcGuiCheckBox>("PHASE")->setToggled(onSwitch);
        find<tcGuiButton>("GO")->setClicked(onClicked);
        find<tcGuiDisplay>("SHOW")->setCaption(tcString("12.5 dB"));
        // Clearing comes last so that the setValue and setCaption calls above leave nothing
        // behind. changesAreToldOnlyForObjectsSeen depends on seen() being empty here.
        notes().clear();
        seen().clear();
    }
    QAccessibleInterface *window() { return QAccessible::queryAccessibleInterface(&host); }
    // Searches only the direct children of the window interface and returns the first whose Name
    // matches. It returns nullptr when the host has no interface or when no child matches.
    QAccessibleInterface *child(const QString &name)
    {
        QAccessibleInterface *top = window();
        for (int i = 0; top && i < top->childCount(); ++i) {
            QAccessibleInterface *c = top->child(i);
            if (c && c->text(QAccessible::Name) == name) {
                return c;
            }
        }
        return nullptr;
    }
};

} // namespace

// The skin objects as a screen reader meets them through Qt's accessibility interfaces, without
// a binder: names from the skin's "label" or the caption, roles by kind, values by position.
class tst_SkinAccessible : public QObject
{
    Q_OBJECT

private slots:
    // Installed once for the whole test case, so events from every test land in the same list.
    void initTestCase() { tcSkinAccess::setEventTap(recordEvent); }

    void treeListsWhatCanBeReadOrOperated();
    void valueIsReadAndSetAsAUserMove();
    void switchesAndButtonsAct();
    void focusIsToldAndFollowed();
    void changesAreToldOnlyForObjectsSeen();
    void anotherSkinLeavesNoStaleInterface();
    void tooltipShowsNameAndValue();
};

// For each child, the parent and the index must agree both ways with the window interface.
void tst_SkinAccessible::treeListsWhatCanBeReadOrOperated()
{
    AccessPanel panel;
    QAccessibleInterface *top = panel.window();
    QVERIFY(top);
    QCOMPARE(top->role(), QAccessible::Window);
    QStringList names;
    QList<QAccessible::Role> roles;
    for (int i = 0; i < top->childCount(); ++i) {
        QAccessibleInterface *c = top->child(i);
        QVERIFY(c && c->isValid());
        QCOMPARE(c->parent(), top);
        QCOMPARE(top->indexOfChild(c), i);
        names << c->text(QAccessible::Name);
        roles << c->role();
    }
    // Labels, frames and pictures are not listed; the controls are, in the keyboard's order,
    // with every item of a group at the group's place.
    QCOMPARE(names, QStringList({"Input gain", "PHASE", "GO", "SHOW", "Mic 1", "Mic 2"}));
    // The knob reads as a dial and the display as static text.
    QCOMPARE(roles, QList<QAccessible::Role>({QAccessible::Dial, QAccessible::CheckBox,
                                              QAccessible::Button, QAccessible::StaticText,
                                              QAccessible::RadioButton, QAccessible::RadioButton}));
    // The display shows its caption through a text interface, is read-only, and cannot take the
    // focus.
    QAccessibleInterface *show = panel.child(QStringLiteral("SHOW"));
    QVERIFY(show->textInterface());
    QCOMPARE(show->textInterface()->text(0, -1), QStringLiteral("12.5 dB"));
    QVERIFY(show->state().readOnly);
    QVERIFY(!show->state().focusable);
    // Rectangles are reported in global coordinates. The knob's skin position (10, 20) goes
    // through the host's mapToGlobal.
    const QRect onScreen = panel.child(QStringLiteral("Input gain"))->rect();
    QCOMPARE(onScreen.topLeft(), panel.host.mapToGlobal(QPoint(10, 20)));
}

void tst_SkinAccessible::valueIsReadAndSetAsAUserMove()
{
    AccessPanel panel;
    QAccessibleInterface *gain = panel.child(QStringLiteral("Input gain"));
    QVERIFY(gain);
    QAccessibleValueInterface *value = gain->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toDouble(), 50.0);
    QCOMPARE(value->minimumValue().toDouble(), 0.0);
    QCOMPARE(value->maximumValue().toDouble(), 100.0);
    QCOMPARE(value->minimumStepSize().toDouble(), 1.0);
    QCOMPARE(gain->text(QAccessible::Value), QStringLiteral("50"));
    QCOMPARE(gain->text(QAccessible::Description), QStringLiteral("Range 0 to 100"));
    // 70.4 lands on 70 and counts as a user move, so the value callback records exactly one note.
    value->setCurrentValue(70.4);
    QCOMPARE(panel.find<tcGuiKnob>("GAIN")->value(), 70);
    QCOMPARE(notes(),
             std::vector<std::string>({noteOf("value", panel.find<tcGuiKnob>("GAIN"), 70)}));
    // 1000 is clamped to the maximum of 100. The decrease action then takes one minimum step of 1,
    // giving 99.
    value->setCurrentValue(1000.0);
    QCOMPARE(panel.find<tcGuiKnob>("GAIN")->value(), 100);
    gain->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    QCOMPARE(panel.find<tcGuiKnob>("GAIN")->value(), 99);
}

void tst_SkinAccessible::switchesAndButtonsAct()
{
    AccessPanel panel;
    QAccessibleInterface *phase = panel.child(QStringLiteral("PHASE"));
    QVERIFY(phase->state().checkable && !phase->state().checked);
    QVERIFY(phase->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::toggleAction()));
    // One toggle sends exactly one StateChanged event for the check box's interface.
    phase->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(phase->state().checked);
    QCOMPARE(countSeen(QAccessible::StateChanged, phase), 1);
    panel.child(QStringLiteral("GO"))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    // A toggle note carries the new state, 1 here. The click note carries 0.
    QCOMPARE(notes(),
             std::vector<std::string>({noteOf("toggled", panel.find<tcGuiObject>("PHASE"), 1),
                                       noteOf("clicked", panel.find<tcGuiObject>("GO"), 0)}));
    QAccessibleInterface *mic2 = panel.child(QStringLiteral("Mic 2"));
    QVERIFY(mic2->state().checkable && !mic2->state().checked);
    // Pressing an unselected radio item selects it and clears the other item of the group.
    mic2->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(mic2->state().checked);
    QVERIFY(!panel.child(QStringLiteral("Mic 1"))->state().checked);
}

void tst_SkinAccessible::focusIsToldAndFollowed()
{
    AccessPanel panel;
    QAccessibleInterface *gain = panel.child(QStringLiteral("Input gain"));
    QVERIFY(gain->state().focusable && !gain->state().focused);
    // Tab gives the focus to the first control in keyboard order, the knob. This sends one Focus
    // event for its interface.
    QTest::keyClick(&panel.host, Qt::Key_Tab);
    QVERIFY(gain->state().focused);
    QCOMPARE(panel.window()->focusChild(), gain);
    QCOMPARE(countSeen(QAccessible::Focus, gain), 1);
    // A reader can put the focus on a control itself.
    QAccessibleInterface *go = panel.child(QStringLiteral("GO"));
    // The focus action moves the bench's focus. The control that loses the focus reports it with a
    // StateChanged event.
    go->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    QCOMPARE(panel.bench->focusedObject(), panel.find<tcGuiObject>("GO"));
    QVERIFY(!gain->state().focused);
    QCOMPARE(countSeen(QAccessible::Focus, go), 1);
    QVERIFY(countSeen(QAccessible::StateChanged, gain) >= 1);
}

void tst_SkinAccessible::changesAreToldOnlyForObjectsSeen()
{
    AccessPanel panel;
    // Nobody has asked for the tree yet: a change makes no interface and tells nothing.
    panel.find<tcGuiKnob>("GAIN")->setValue(20);
    QVERIFY(seen().empty());
    QAccessibleInterface *gain = panel.child(QStringLiteral("Input gain"));
    QAccessibleInterface *show = panel.child(QStringLiteral("SHOW"));
    // Once the interfaces have been queried, each change is reported against that same interface
    // pointer.
    panel.find<tcGuiKnob>("GAIN")->setValue(30);
    QCOMPARE(countSeen(QAccessible::ValueChanged, gain), 1);
    panel.find<tcGuiDisplay>("SHOW")->setCaption(tcString("13.0 dB"));
    QCOMPARE(countSeen(QAccessible::TextUpdated, show), 1);
    // The same text again is no news.
    panel.find<tcGuiDisplay>("SHOW")->setCaption(tcString("13.0 dB"));
    QCOMPARE(countSeen(QAccessible::TextUpdated, show), 1);
    // Hiding sends ObjectHide, and the interface then reports the invisible state.
    panel.find<tcGuiKnob>("GAIN")->hide();
    QCOMPARE(countSeen(QAccessible::ObjectHide, gain), 1);
    QVERIFY(gain->state().invisible);
}

void tst_SkinAccessible::anotherSkinLeavesNoStaleInterface()
{
    AccessPanel panel;
    QAccessibleInterface *gain = panel.child(QStringLiteral("Input gain"));
    const QAccessible::Id id = QAccessible::uniqueId(gain);
    QVERIFY(QAccessible::accessibleInterface(id));
    // Removing the bench removes its interfaces. The old id no longer resolves, and the window
    // lists no children.
    panel.host.setBench(nullptr);
    panel.bench = nullptr;
    QVERIFY(!QAccessible::accessibleInterface(id));
    QCOMPARE(panel.window()->childCount(), 0);
}

void tst_SkinAccessible::tooltipShowsNameAndValue()
{
    AccessPanel panel;
    const tcGuiObject *gain = panel.find<tcGuiObject>("GAIN");
    // The tooltip is the accessible name, a colon, and the value: the knob's 50, or the display's
    // caption.
    QCOMPARE(tcSkinAccess::toolTipOf(*gain), QStringLiteral("Input gain: 50"));
    QCOMPARE(tcSkinAccess::toolTipOf(*panel.find<tcGuiObject>("SHOW")),
             QStringLiteral("SHOW: 12.5 dB"));
}

QTEST_MAIN(tst_SkinAccessible)
#include "tst_skinAccessible.moc"
