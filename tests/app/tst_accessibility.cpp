/*
 * Drives the main panel window, with the shipped skin and connected to a simulated processor,
 * through Qt's accessibility interfaces and the keyboard. Each test gets a fresh temporary folder
 * holding the default skin pack, plus a new simulator on a port reserved once for the whole run.
 * start() opens the window on that folder. Tests first wait until the window is on line and
 * channel 0's positions match the simulator, so what they read comes from the processor. Each test
 * closes its window, and cleanup() waits for the simulator to count no sessions before freeing it.
 */
#include "CPresetsDlg.h"
#include "ZR5Widget.h"
#include "tcControlCatalogue.h"
#include "tcControlGroupMain.h"
#include "tcDisplayEditDlg.h"
#include "tcIniStore.h"
#include "tcLiveSettings.h"
#include "tcPanelAccess.h"
#include "tcParamWords.h"
#include "tcPanelWindowSupport.h"
#include "tcSimServer.h"
#include "tcSkinAccess.h"
#include "tcSkinObjectAccessible.h"
#include "tcZR5Bench.h"

#include <QAccessible>
#include <QtTest>
#include <QtWidgets>

#include <map>
#include <memory>

namespace {

constexpr uint16_t InputGain = 0x0100;
constexpr uint16_t OutputGain = 0x0180;
constexpr uint16_t PhaseInvert = 0x0102;

// A text as a reader is given it: the display's, without its padding ("- 6.0 dB").
QString textOf(const tcString &text)
{
    return tcParamWords::spokenText(text);
}

// What a screen reader is told each kind is.
QAccessible::Role roleOf(tcGuiKind kind)
{
    // Display and Lamp both read as static text and the two graph kinds as a graphic; any kind not
    // listed gives NoRole, which the role check compares against the interface's answer.
    switch (kind) {
    case tcGuiKind::Knob:
        return QAccessible::Dial;
    case tcGuiKind::CheckBox:
        return QAccessible::CheckBox;
    case tcGuiKind::Button:
        return QAccessible::Button;
    case tcGuiKind::RadioItem:
        return QAccessible::RadioButton;
    case tcGuiKind::Display:
        return QAccessible::StaticText;
    case tcGuiKind::Meter:
        return QAccessible::ProgressBar;
    case tcGuiKind::ApGraph:
    case tcGuiKind::DynGraph:
        return QAccessible::Graphic;
    case tcGuiKind::GrHistory:
        return QAccessible::Chart;
    case tcGuiKind::Lamp:
        return QAccessible::StaticText;
    default:
        return QAccessible::NoRole;
    }
}

} // namespace

// The shipped skin in the main window, against the simulated processor, as a screen reader and a
// keyboard user meet it: every control of the catalogue is there in words with its role and the
// value the panel shows; a value set through the reader, and keys, reach the processor.
class tst_Accessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyControlIsNamedWithItsRoleAndValue();
    void settingAValueReachesTheProcessor();
    void theKeyboardReachesEveryControl();

private:
    std::unique_ptr<ZR5Widget> start();
    tcGuiObject *object(ZR5Widget &window, const char *name) const
    {
        // Looks the object up in the window's skin bench by its skin name, as the skin file spells
        // it.
        return window.skinBench()->findObject(std::string_view(name));
    }
    // The window's skin children by skin name.
    std::map<QString, QAccessibleInterface *> children(ZR5Widget &window) const;

    std::unique_ptr<tcSimServer> m_sim;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Reserved once in initTestCase and reused by every test's new simulator; 0 means no port
    // could be reserved.
    uint16_t m_port = 0;
};

void tst_Accessibility::initTestCase()
{
    m_port = reserveProcessorPort();
    QVERIFY(m_port != 0);
}

void tst_Accessibility::init()
{
    // The window finds its skin under work/gp_skins, so the shipped pack is copied there as
    // default.skin before each test.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(m_dir->filePath("work/gp_skins")));
    QVERIFY(QFile::copy(QStringLiteral(Q9_DEFAULT_SKIN_PACK),
                        m_dir->filePath("work/gp_skins/default.skin")));
    tcSimOptions options;
    options.port = m_port;
    m_sim = std::make_unique<tcSimServer>(options);
    // listen() returns 0 when the simulator is accepting connections on the reserved port.
    QCOMPARE(m_sim->listen(), 0);
}

void tst_Accessibility::cleanup()
{
    // The closed window's session must be gone before the simulator is destroyed, so the server
    // outlives every connection made to it.
    QTRY_COMPARE(m_sim->session_count(), 0);
    m_sim.reset();
    m_dir.reset();
}

std::unique_ptr<ZR5Widget> tst_Accessibility::start()
{
    return startPanelWindow(*m_dir);
}

std::map<QString, QAccessibleInterface *> tst_Accessibility::children(ZR5Widget &window) const
{
    std::map<QString, QAccessibleInterface *> found;
    // The lookup can return null, which the loop's guard turns into an empty map; only children
    // that are skin-object interfaces are kept, and a repeated skin name keeps the last one.
    QAccessibleInterface *top = QAccessible::queryAccessibleInterface(&window);
    for (int i = 0; top && i < top->childCount(); ++i) {
        if (auto *skin = dynamic_cast<tcSkinObjectAccessible *>(top->child(i))) {
            found[QString::fromLatin1(skin->skinObject().name().text())] = skin;
        }
    }
    return found;
}

void tst_Accessibility::everyControlIsNamedWithItsRoleAndValue()
{
    auto window = start();
    QVERIFY(window->mainGroup());
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    SETTINGS *mine = window->liveSettings()->settings(0);
    QTRY_COMPARE(mine->pos(InputGain), m_sim->unit().channel(0).pos(InputGain));
    // Without these waits, values could be read from the panel's defaults before the processor's
    // values arrive.
    QTRY_COMPARE(mine->pos(OutputGain), m_sim->unit().channel(0).pos(OutputGain));

    const std::map<QString, QAccessibleInterface *> found = children(*window);
    int checked = 0;
    // The catalogue ends at the row whose number is -1.
    for (const tcControlName *row = tcMainControlCatalogue; row->number != -1; ++row) {
        const tcZR5Bench *bench = window->skinBench();
        // Containers and the channel view control are not single controls on the accessibility
        // tree, so they are not checked here.
        if (bench->findContainer(tcString(row->name)) || row->number == tcCtl::ViewCh) {
            continue;
        }
        const tcGuiObject *skin = bench->findObject(std::string_view(row->name));
        QVERIFY2(skin, row->name);
        const auto at = found.find(QString::fromLatin1(row->name));
        QVERIFY2(at != found.end(), row->name);
        QAccessibleInterface *iface = at->second;
        QVERIFY2(!iface->state().invisible, row->name);

        // The name in words: the catalogue's, a display by its control's, a channel as it reads.
        QString name;
        if (skin->kind() == tcGuiKind::RadioItem) {
            name = textOf(skin->caption());
        } else {
            int number = row->number;
            // The binding table ends at control -1; a display takes the name of the control bound
            // to it, and when several rows match, the last one wins.
            for (const tcValueBinding *b = tcMainValueBindings; b->control != -1; ++b) {
                if (b->display == number) {
                    number = b->control;
                }
            }
            // The input gain display is named by the input gain control, whatever the table walk
            // gave.
            number = number == tcCtl::InpGainDspy ? tcCtl::InpGain : number;
            QVERIFY2(tcMainControlWordsOf(number), row->name);
            name = QString::fromUtf8(tcMainControlWordsOf(number)->name);
        }
        QVERIFY2(!name.isEmpty(), row->name);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(iface->role(), roleOf(skin->kind()));

        // The value is the one on screen: a display's text, a knob's display's text.
        if (skin->kind() == tcGuiKind::Display) {
            QCOMPARE(iface->text(QAccessible::Value), textOf(skin->caption()));
        } else if (skin->kind() == tcGuiKind::Knob) {
            // A knob's spoken value is its editor display's text, so a reader hears exactly what
            // the panel shows beside the knob.
            const tcGuiObject *editor = skin->accessSource()->editorOf(*skin);
            QVERIFY2(editor, row->name);
            QCOMPARE(iface->text(QAccessible::Value), textOf(editor->caption()));
            QVERIFY(iface->valueInterface());
            QVERIFY(iface->text(QAccessible::Description).startsWith(QStringLiteral("Range ")));
            QVERIFY(iface->valueInterface()->minimumValue().toDouble() <=
                    iface->valueInterface()->currentValue().toDouble());
            QVERIFY(iface->valueInterface()->currentValue().toDouble() <=
                    iface->valueInterface()->maximumValue().toDouble());
        } else if (skin->kind() == tcGuiKind::CheckBox) {
            QVERIFY(iface->state().checkable);
            // The value text follows the checked state: "On" when checked, "Off" otherwise.
            QCOMPARE(iface->text(QAccessible::Value),
                     iface->state().checked ? QStringLiteral("On") : QStringLiteral("Off"));
        }
        ++checked;
    }
    // At least 80 controls must pass, so a skin or catalogue that yields far fewer controls fails.
    QVERIFY(checked >= 80);
    // The input gain reads as its display does, in numbers too.
    QAccessibleInterface *gain = found.at(QStringLiteral("INP_GAIN"));
    // The first word of the value text must parse to the numeric value; for example, "12.5 dB"
    // gives 12.5, which must equal currentValue().
    QCOMPARE(gain->text(QAccessible::Value).section(QLatin1Char(' '), 0, 0).toDouble(),
             gain->valueInterface()->currentValue().toDouble());
    window->close();
}

void tst_Accessibility::settingAValueReachesTheProcessor()
{
    auto window = start();
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    SETTINGS *mine = window->liveSettings()->settings(0);
    QTRY_COMPARE(mine->pos(OutputGain), m_sim->unit().channel(0).pos(OutputGain));
    const std::map<QString, QAccessibleInterface *> found = children(*window);

    // A value set through the reader must reach the simulator, and then come back to the panel as
    // the output gain display's text.
    found.at(QStringLiteral("OUT_GAIN"))->valueInterface()->setCurrentValue(-12.0);
    QTRY_COMPARE(m_sim->unit().channel(0).value(OutputGain), -12.0f);
    QTRY_COMPARE(QByteArray(object(*window, "OUT_GAIN_DSPY")->caption().text()).trimmed(),
                 QByteArray("-12.0 dB"));
    found.at(QStringLiteral("INP_GAIN"))->valueInterface()->setCurrentValue(56.0);
    // The reader asks for 56.0, and the test expects the processor to hold 46.0.
    QTRY_COMPARE(m_sim->unit().channel(0).value(InputGain), 46.0f);

    QAccessibleInterface *phase = found.at(QStringLiteral("INP_PHASE_INV"));
    const bool before = phase->state().checked;
    // The result is compared against the state read before the toggle, so the check holds
    // whichever way the switch started.
    phase->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QTRY_COMPARE(m_sim->unit().channel(0).bool_value(PhaseInvert) != 0, !before);
    window->close();
}

void tst_Accessibility::theKeyboardReachesEveryControl()
{
    auto window = start();
    // Shortcuts work in the active window.
    window->activateWindow();
    // Key events reach the panel's shortcuts only once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTRY_COMPARE(window->connectionState(), int(tcApWidget::OnLine));
    SETTINGS *mine = window->liveSettings()->settings(0);
    QTRY_COMPARE(mine->pos(InputGain), m_sim->unit().channel(0).pos(InputGain));
    tcZR5Bench *bench = window->skinBench();

    // Tab walks the shipped skin's order once round: the signal's path first.
    const tcSkinTabList *order = bench->findTabList(tcString("TAB_ORDER"));
    QVERIFY(order);
    QStringList expected;
    // The tab list names the channel view VIEW_CH, but focus lands on the object named VIEW_CH_A.
    for (const tcString &name : order->objects) {
        expected << (textOf(name) == QStringLiteral("VIEW_CH") ? QStringLiteral("VIEW_CH_A")
                                                               : textOf(name));
    }
    QStringList walked;
    // One press more than the list is long: with three entries A, B, C, the presses give A, B, C,
    // A, which proves the order wraps back to the start.
    for (int i = 0; i < int(expected.size()) + 1; ++i) {
        QTest::keyClick(window.get(), Qt::Key_Tab);
        walked << textOf(bench->focusedObject()->name());
    }
    QCOMPARE(walked.mid(0, expected.size()), expected);
    QCOMPARE(walked.last(), expected.first());
    // The tab order starts at the input gain, so after wrapping, focus rests on INP_GAIN for the
    // key steps below.
    QCOMPARE(QString::fromLatin1(bench->focusedObject()->name().text()),
             QStringLiteral("INP_GAIN"));

    // A step on the focused knob, typed values, a switch: each reaches the processor.
    const uint32_t gain = mine->pos(InputGain);
    // The knob steps up unless it is already at its maximum, so the press always changes the
    // position.
    QTest::keyClick(window.get(), gain < mine->max_pos(InputGain) ? Qt::Key_Up : Qt::Key_Down);
    QTRY_VERIFY(m_sim->unit().channel(0).pos(InputGain) != gain);
    // Return opens a modal typing box; this timer runs inside that dialog's event loop, types 40
    // and confirms, and without it keyClick would block.
    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<tcDisplayEditDlg *>(QApplication::activeModalWidget())) {
            QTest::keyClicks(box->field(), QStringLiteral("40"));
            QTest::keyClick(box->field(), Qt::Key_Return);
        }
    });
    QTest::keyClick(window.get(), Qt::Key_Return);
    QTRY_COMPARE(m_sim->unit().channel(0).value(InputGain), 30.0f);
    QTest::keyClick(window.get(), Qt::Key_Tab);
    // Two Tabs from the input gain must reach the phase switch.
    QTest::keyClick(window.get(), Qt::Key_Tab);
    QCOMPARE(bench->focusedObject(), object(*window, "INP_PHASE_INV"));
    const bool phase = m_sim->unit().channel(0).bool_value(PhaseInvert) != 0;
    QTest::keyClick(window.get(), Qt::Key_Space);
    QTRY_COMPARE(m_sim->unit().channel(0).bool_value(PhaseInvert) != 0, !phase);

    // Alt+2 views the second channel; Ctrl+L opens the library. (The typing box's window has
    // gone; the panel is the active window again, as the window manager makes it.)
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_2, Qt::AltModifier);
    // Alt+2 selects the second channel, whose index counts from 0.
    QCOMPARE(int(window->liveSettings()->viewed_channel()), 1);
    QString opened;
    // The timer fires inside the library dialog's modal loop, records its class name and closes
    // it, so the Ctrl+L key press returns.
    QTimer::singleShot(0, [&opened] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            opened = QString::fromLatin1(dialog->metaObject()->className());
            dialog->close();
        }
    });
    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(opened, QStringLiteral("CPresetsDlg"));
    window->close();
}

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
