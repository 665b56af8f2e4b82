/*
 * Tests how skin documents are read, by loading small skins through a RecordingBench and checking
 * its object registry, definition tables and logged messages. Each test builds a skin body, writes
 * it into a fresh temporary directory with writeSkin or writeFile, calls load(), and then looks
 * objects up by their full prefixed names through find(). Bench messages are checked with said()
 * and count(), and reader messages with readerLogged(). The reader's log goes to recordingSink,
 * which is set once for the whole run, and init() clears it before every test. Each data-driven
 * test pairs a _data function, which adds columns and rows, with a test function that fetches them
 * by the same column names.
 */
#include "skinTestSupport.h"

#include "tcGuiCombo.h"
#include "tcGuiDisplay.h"
#include "tcGuiFrame.h"
#include "tcGuiImage.h"
#include "tcGuiKnob.h"
#include "tcGuiLabel.h"
#include "tcGuiListbox.h"
#include "tcGuiMeter.h"
#include "tcGuiNavButton.h"
#include "tcGuiNavKnob.h"
#include "tcGuiRadioGroup.h"
#include "tcGuiRadioItem.h"

#include <QImage>
#include <QtTest>

#include <memory>
#include <set>

using StopList = QList<QPair<double, uint>>;
// StopList holds the expected gradient stops as position and ARGB pairs. Registering it as a
// metatype lets QTest keep it in a data column, which gradientStops_data needs.
Q_DECLARE_METATYPE(StopList)

// Reading "skin.xml": names, re-opening, inheritance, value types, definition tables with their
// capacities, images by name and file, records, and what bad skins do.
class tst_SkinReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void naming_data();
    void naming();
    void containersListTheirMembers();
    void reopeningAmendsTheFirstDefinition();
    void elementOfAnotherKindIsIgnored();
    void inheritRunsFirstAndCopiesTheLook();
    void expressions_data();
    void expressions();
    void offsetsApplyInDocumentOrder();
    void colours_data();
    void colours();
    void gradientStops_data();
    void gradientStops();
    void frameGradients_data();
    void frameGradients();
    void capacities_data();
    void capacities();
    void fonts();
    void imageFiles();
    void imagesByName();
    void recordsAndTabLists();
    void kindAttributes();
    void meterChannelsAndBarPositions();
    void rootOtherThanSkin();
    void backgroundSizesTheWindow();
    void badInput_data();
    void badInput();
    void includedFiles();
    void testSkinLoadsCompletely();

private:
    // expected is the value load() must return. It defaults to 0, the result of a successful load.
    // doctype is written ahead of the body so that entity declarations can be tested.
    std::unique_ptr<RecordingBench> load(const QByteArray &body, int expected = 0,
                                         const QByteArray &doctype = QByteArray());
    // Rebuilt by init() before every test function and every data row, so files from one case
    // never show up in the next.
    QTemporaryDir m_dir;
};

// Runs once before any test. Both settings are process-wide, so they hold for every later case.
void tst_SkinReader::initTestCase()
{
    tcSetLogSink(&recordingSink);
    // meterChannelsAndBarPositions depends on this cap of 6. It expects a meter's capacity of 6
    // and expects a request for 8 channels to be cut down to 6.
    tcGuiMeter::set_max_chans(6);
}

void tst_SkinReader::init()
{
    readerLog().clear();
    // The directory is destroyed and then constructed again in place. The destructor removes the
    // old directory, and the new one starts empty.
    m_dir.~QTemporaryDir();
    new (&m_dir) QTemporaryDir();
    QVERIFY(m_dir.isValid());
}

std::unique_ptr<RecordingBench> tst_SkinReader::load(const QByteArray &body, int expected,
                                                     const QByteArray &doctype)
{
    auto bench = std::make_unique<RecordingBench>(writeSkin(m_dir, body, doctype));
    const int result = bench->load();
    // On a mismatch the warning logs both numbers and the result is null. Every caller's
    // QVERIFY(bench) then fails rather than going on with a half-loaded bench.
    if (result != expected) {
        qWarning("load() gave %d, expected %d", result, expected);
        return nullptr;
    }
    return bench;
}

// Returns null for a name that is not registered. The absent-name checks rely on this.
static tcGuiObject *find(const tcBench &bench, const char *name)
{
    return bench.findObject(tcString(name));
}

// Each row gives a skin body, the full names that must be registered and the names that must not
// be. Generated names come from one counter, anonymous_N, and it counts up across objects and the
// prefixes they open.
void tst_SkinReader::naming_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // An object's name is its container's id, then "::", then its own id. The bare id is not
    // registered as well.
    QTest::newRow("container prefix")
        << QByteArray("<container id=\"CH1\"><knob id=\"GAIN\"/></container>")
        << QStringList{"CH1::GAIN"} << QStringList{"GAIN"};
    QTest::newRow("nested containers")
        << QByteArray("<container id=\"A\"><container id=\"B\"><knob id=\"K\"/></container>"
                      "</container><knob id=\"K\"/>")
        << QStringList{"A::B::K", "K"} << QStringList{"A::K", "B::K"};
    // Radio items are registered under their own id with no prefix at all, even inside a prefixed
    // group. The group itself still takes the container prefix.
    QTest::newRow("radio items are bare")
        << QByteArray("<container id=\"CH1\"><radiogroup id=\"G\"><item id=\"A\"/></radiogroup>"
                      "</container>")
        << QStringList{"A", "CH1::G"} << QStringList{"CH1::A", "CH1::G::A"};
    QTest::newRow("generated names count up")
        << QByteArray("<knob/><button/>") << QStringList{"anonymous_1", "anonymous_2"}
        << QStringList{"anonymous_0", "anonymous_3"};
    // Trace: the outer frame F opens a child prefix that takes anonymous_1, so L becomes
    // anonymous_1::L. The inner frame without an id ends up as anonymous_3 under that prefix, and
    // anonymous_2 is not its name.
    QTest::newRow("frames name themselves, then their children")
        << QByteArray("<frame id=\"F\"><label id=\"L\"/><frame/></frame>")
        << QStringList{"F", "anonymous_1::L", "anonymous_1::anonymous_3"}
        << QStringList{"L", "anonymous_1::anonymous_2"};
    // Trace: the outer label takes anonymous_1 and its child prefix takes anonymous_2, so X is
    // anonymous_2::X. Number 3 is used up without naming a top-level object, and the knob gets
    // anonymous_4.
    QTest::newRow("anonymous containers share the counter")
        << QByteArray("<label><label id=\"X\"/></label><knob/>")
        << QStringList{"anonymous_1", "anonymous_2::X", "anonymous_4"}
        << QStringList{"X", "anonymous_3"};
    QTest::newRow("names are case-sensitive")
        << QByteArray("<knob id=\"Gain\"/>") << QStringList{"Gain"} << QStringList{"GAIN", "gain"};
}

void tst_SkinReader::naming()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    auto bench = load(body);
    QVERIFY(bench);
    for (const QString &name : present) {
        QVERIFY2(find(*bench, qPrintable(name)), qPrintable(name));
    }
    for (const QString &name : absent) {
        QVERIFY2(!find(*bench, qPrintable(name)), qPrintable(name));
    }
}

void tst_SkinReader::containersListTheirMembers()
{
    auto bench = load("<container id=\"PANEL\"><knob id=\"K\"/><image id=\"I\"/>"
                      "<container id=\"SUB\"><lamp id=\"L\"/></container></container>"
                      "<radiogroup id=\"G\"><item id=\"A\"/><item id=\"B\"/></radiogroup>");
    QVERIFY(bench);
    const tcSkinContainer *panel = bench->findContainer(tcString("PANEL"));
    QVERIFY(panel);
    QCOMPARE(panel->members.size(), size_t(2));
    QVERIFY(panel->members[0] == "PANEL::K");
    QVERIFY(panel->members[1] == "PANEL::I");
    const tcSkinContainer *sub = bench->findContainer(tcString("PANEL::SUB"));
    QVERIFY(sub && sub->members.size() == 1 && sub->members[0] == "PANEL::SUB::L");
    // The radio group's own anonymous container holds its items.
    const tcSkinContainer *items = bench->findContainer(tcString("anonymous_1"));
    QVERIFY(items && items->members.size() == 2 && items->members[1] == "B");
    // The group is found by its bare name here because it sits at the top level. Each of its items
    // points back to it, and the item stores the group's name as text.
    auto *group = static_cast<tcGuiRadioGroup *>(find(*bench, "G"));
    QCOMPARE(group->items().size(), size_t(2));
    QCOMPARE(group->items()[0]->group(), group);
    QVERIFY(group->items()[0]->groupName() == "G");
}

// A second element with the same id and kind changes the first object instead of making a new one.
// Attributes it gives replace the old values and the rest are kept: x becomes 30, y stays 20, and
// the ring style set only by the first knob survives. A redefined colour keeps the table at two
// entries.
void tst_SkinReader::reopeningAmendsTheFirstDefinition()
{
    auto bench = load("<knob id=\"GAIN\" type=\"RING_DOT\"><position x=\"10\" y=\"20\"/>"
                      "<text value=\"first\"/></knob>"
                      "<knob id=\"GAIN\"><position x=\"30\"/><text value=\"second\"/></knob>"
                      "<color id=\"A\" rgb=\"FF0000\"/><color id=\"B\" rgb=\"00FF00\"/>"
                      "<color id=\"A\" rgb=\"0000FF\"/>");
    QVERIFY(bench);
    QCOMPARE(bench->objects().size(), size_t(1));
    auto *knob = static_cast<tcGuiKnob *>(find(*bench, "GAIN"));
    QCOMPARE(knob->x(), 30);
    QCOMPARE(knob->y(), 20);
    QVERIFY(knob->caption() == "second");
    QCOMPARE(knob->ringStyle(), int(tcGuiKnob::RingDot));
    QCOMPARE(bench->colourTable().count(), 2);
    // Colours are stored as ARGB with alpha first. rgb "0000FF" becomes 0xFF0000FF, fully opaque.
    QCOMPARE(bench->findColourSlot(tcString("A"))->value, 0xFF0000FFu);
    QCOMPARE(bench->findColourSlot(tcString("B"))->value, 0xFF00FF00u);
}

// An id already used by another kind of object is refused with a message, and the element's
// children are dropped with it. The frame's INSIDE label is therefore never created under any
// name. A bitmap that names a non-image object is also reported.
void tst_SkinReader::elementOfAnotherKindIsIgnored()
{
    auto bench = load("<knob id=\"X\"><position x=\"5\"/></knob>\n"
                      "<button id=\"X\"><position x=\"99\"/></button>\n"
                      "<frame id=\"X\"><label id=\"INSIDE\"/></frame>\n"
                      "<button id=\"B\"><bitmap image=\"X\"/></button>");
    QVERIFY(bench);
    QCOMPARE(find(*bench, "X")->kind(), tcGuiKind::Knob);
    QCOMPARE(find(*bench, "X")->x(), 5);
    QVERIFY(!find(*bench, "anonymous_1::INSIDE"));
    QVERIFY(!find(*bench, "INSIDE"));
    // Two refusals: the button X and the frame X. The knob keeps x 5.
    QCOMPARE(bench->count("is already another kind of object"), 2);
    QVERIFY(bench->said("element ignored on line 4 of the skin file"));
    QVERIFY(bench->said("\"X\" is not an image"));
}

// "inherit" copies an object that was defined earlier, before the element's own attributes are
// applied. The element's own settings therefore win over the inherited ones.
void tst_SkinReader::inheritRunsFirstAndCopiesTheLook()
{
    auto bench = load(
        "<frame id=\"F1\" color=\"FF0000\" fill=\"1\" radius=\"3\" vgrad=\";\">"
        "<position x=\"1\" y=\"2\" w=\"30\" h=\"40\"/></frame>"
        "<frame id=\"F2\" color=\"00FF00\" inherit=\"F1\"><position x=\"50\"/></frame>"
        "<label id=\"EARLY\" inherit=\"LATE\"/><label id=\"LATE\"><text value=\"late\"/></label>"
        "<image id=\"S\"/>"
        "<knob id=\"K1\" type=\"RING_PAN\"><bitmap kimage=\"S\"/><text value=\"k\" dip=\"0\"/>"
        "</knob>"
        "<knob id=\"K2\" inherit=\"K1\"/><navknob id=\"N\" inherit=\"K1\"/>"
        "<label id=\"L\" inherit=\"K1\"><text value=\"own\"/></label>");
    QVERIFY(bench);
    auto *f2 = static_cast<tcGuiFrame *>(find(*bench, "F2"));
    QCOMPARE(f2->colour1(), 0xFF00FF00u); // its own colour: "inherit" ran before it
    QVERIFY(f2->fill());
    QCOMPARE(f2->radius(), 3);
    QVERIFY(f2->verticalStops() == ";");
    QCOMPARE(f2->x(), 50);
    QCOMPARE(f2->y(), 2);
    QCOMPARE(f2->width(), 30);
    // LATE is defined only after EARLY, so at the time EARLY inherits there is nothing to copy and
    // its caption stays empty.
    QVERIFY(find(*bench, "EARLY")->caption().isEmpty());

    // Inheriting from the same kind copies the kind's own settings too: the ring style, the knob
    // image and the dip flag.
    auto *k2 = static_cast<tcGuiKnob *>(find(*bench, "K2"));
    QCOMPARE(k2->ringStyle(), int(tcGuiKnob::RingPan));
    QCOMPARE(k2->knobImage(), static_cast<tcGuiImage *>(find(*bench, "S")));
    QVERIFY(k2->caption() == "k");
    QVERIFY(!k2->dip());
    // Other kinds take only the common look.
    auto *nav = static_cast<tcGuiNavKnob *>(find(*bench, "N"));
    QCOMPARE(nav->ringStyle(), int(tcGuiKnob::Simple));
    QVERIFY(!nav->knobImage());
    QVERIFY(nav->caption() == "k");
    QVERIFY(find(*bench, "L")->caption() == "own");
}

// Each row puts the text into a knob's x position against offsets LEFT_EDGE=10, GAP=4, A=5, B=1
// and an offset literally named "A-B" (77). Terms are read left to right and added with the last
// sign seen. An undefined name counts as 0 and is reported.
void tst_SkinReader::expressions_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("undefined");

    QTest::newRow("name plus number") << QByteArray("LEFT_EDGE + 12") << 22 << false;
    // Trace: 10 + 12 - 4 = 18.
    QTest::newRow("no spaces") << QByteArray("LEFT_EDGE+12-GAP") << 18 << false;
    QTest::newRow("leading minus") << QByteArray("-4") << -4 << false;
    QTest::newRow("empty") << QByteArray("") << 0 << false;
    // A space ends a number, and the next number adds to it: 12 + 34 = 46.
    QTest::newRow("numbers split by a space add") << QByteArray("12 34") << 46 << false;
    QTest::newRow("left to right") << QByteArray("7-3+2") << 6 << false;
    QTest::newRow("only signs") << QByteArray("+-+-") << 0 << false;
    QTest::newRow("last sign counts") << QByteArray("--3") << -3 << false;
    QTest::newRow("space after a name keeps the sign")
        << QByteArray("LEFT_EDGE GAP") << 14 << false;
    // Trace: 10 - 4, then the minus still applies after the space to the second GAP, giving 10 - 4
    // - 4 = 2.
    QTest::newRow("minus stays after a name") << QByteArray("LEFT_EDGE-GAP GAP") << 2 << false;
    // When the whole text matches an offset's name, that offset is used (77) instead of evaluating
    // 5 - 1.
    QTest::newRow("whole text names an offset") << QByteArray("A-B") << 77 << false;
    // The leading space means the text no longer matches the name, so it is evaluated as 5 - 1 =
    // 4.
    QTest::newRow("not the whole text") << QByteArray(" A-B") << 4 << false;
    QTest::newRow("tab between terms") << QByteArray("GAP\t+\t1") << 5 << false;
    // The digits 12 are dropped when a name follows them directly, leaving only LEFT_EDGE's 10.
    QTest::newRow("a name drops the pending number") << QByteArray("12LEFT_EDGE") << 10 << false;
    QTest::newRow("undefined offset counts 0") << QByteArray("NOWHERE+5") << 5 << true;
    // Values past the limit are clamped to plus or minus ExprLimit instead of wrapping.
    QTest::newRow("huge numbers are bounded")
        << QByteArray("99999999999999999999") << tcBenchMaster::ExprLimit << false;
    QTest::newRow("huge negative")
        << QByteArray("-99999999999999999999") << -tcBenchMaster::ExprLimit << false;
}

void tst_SkinReader::expressions()
{
    QFETCH(QByteArray, text);
    QFETCH(int, expected);
    QFETCH(bool, undefined);
    auto bench = load("<offset id=\"LEFT_EDGE\" value=\"10\"/><offset id=\"GAP\" value=\"4\"/>"
                      "<offset id=\"A\" value=\"5\"/><offset id=\"B\" value=\"1\"/>"
                      "<offset id=\"A-B\" value=\"77\"/>\n"
                      "<knob id=\"K\"><position x=\"" +
                      text + "\"/></knob>");
    QVERIFY(bench);
    QCOMPARE(find(*bench, "K")->x(), expected);
    QCOMPARE(bench->said("ERROR: Could not find a definition for offset \"NOWHERE\" on line 4 "
                         "of the skin file."),
             undefined);
}

// Offsets are looked up at the moment an expression is read. An offset defined later in the
// document is not yet visible.
void tst_SkinReader::offsetsApplyInDocumentOrder()
{
    auto bench = load("<offset id=\"A\" value=\"5\"/><offset id=\"B\" value=\"1\"/>\n"
                      "<knob id=\"K\"><position x=\"LATER\" y=\"3\"/></knob>\n"
                      "<offset id=\"LATER\" value=\"40\"/>\n"
                      "<offset id=\"A-B\" value=\"77\"/>\n"
                      "<offset id=\"SELF\" value=\"A-B\"/>\n"
                      "<knob id=\"K2\"><position x=\"LATER\"/></knob>");
    QVERIFY(bench);
    // K reads LATER before its definition, so it gets 0 and an error. K2 comes after the
    // definition and gets 40.
    QCOMPARE(find(*bench, "K")->x(), 0);
    QVERIFY(bench->said("offset \"LATER\" on line 4 of the skin file."));
    QCOMPARE(find(*bench, "K2")->x(), 40);
    // An offset's own value never takes the whole-name shortcut.
    QCOMPARE(bench->offsetTable().find(tcString("SELF"))->value, 4);
}

// Each row's text is parsed both as a colour definition and as a label's text colour, and both
// must give the same ARGB value. Hex digits are read as RRGGBB, or with a trailing alpha pair when
// there are more than six. When no alpha is given, the colour is opaque.
void tst_SkinReader::colours_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<uint>("expected");

    QTest::newRow("defined name") << QByteArray("ORANGE") << 0xFFFF8000u;
    // "FF800080" is red FF, green 80, blue 00 and alpha 80, stored as 0x80FF8000.
    QTest::newRow("eight digits carry alpha last") << QByteArray("FF800080") << 0x80FF8000u;
    QTest::newRow("six digits are opaque") << QByteArray("00FF00") << 0xFF00FF00u;
    QTest::newRow("fewer digits") << QByteArray("ABC") << 0xFF000ABCu;
    QTest::newRow("lower case") << QByteArray("ff0000") << 0xFFFF0000u;
    // With seven digits, the last two are still taken as alpha (67) and the leading "12345" is
    // padded to 012345.
    QTest::newRow("seven digits") << QByteArray("1234567") << 0x67012345u;
    QTest::newRow("empty is black") << QByteArray("") << 0xFF000000u;
    // A prefix stops the digits at once; seven characters still mean alpha last.
    QTest::newRow("no prefix allowed") << QByteArray("#FF0000") << 0x00000000u;
    // At four characters the text is treated as a short colour with no alpha. The '#' stops the
    // digits and the result is opaque black.
    QTest::newRow("no prefix, short") << QByteArray("#F00") << 0xFF000000u;
    QTest::newRow("not hexadecimal") << QByteArray("zz") << 0xFF000000u;
}

void tst_SkinReader::colours()
{
    QFETCH(QByteArray, text);
    QFETCH(uint, expected);
    auto bench = load("<color id=\"ORANGE\" rgb=\"FF8000\"/><color id=\"T\" rgb=\"" + text +
                      "\"/><color id=\"S\" rgba=\"00000080\" rgb=\"FF0000\"/>"
                      "<label id=\"L\"><text color=\"" +
                      text + "\"/></label>");
    QVERIFY(bench);
    QCOMPARE(bench->findColourSlot(tcString("T"))->value, expected);
    QCOMPARE(find(*bench, "L")->captionColour(), expected);
    // "rgba" applies after "rgb" whatever their order in the file.
    QCOMPARE(bench->findColourSlot(tcString("S"))->value, 0x80000000u);
}

// Parses gradient stop text directly, with no skin loaded. Pieces are separated by ';', and each
// piece is a position and a colour separated by ','.
void tst_SkinReader::gradientStops_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<StopList>("expected");

    // Text made only of separators gives this built-in five-stop list. Text with no usable stop
    // and no separators gives an empty list instead, as the "abc" row shows.
    const StopList defaults{{0.0, 0xFF000040u},
                            {0.1, 0xFF0000FFu},
                            {0.5, 0xFF00FF00u},
                            {0.75, 0xFFFFFF00u},
                            {1.0, 0xFFFF0000u}};
    QTest::newRow("two stops") << QByteArray("0.0,FF0000;1.0,0000FF")
                               << StopList{{0.0, 0xFFFF0000u}, {1.0, 0xFF0000FFu}};
    QTest::newRow("only separators") << QByteArray(";;") << defaults;
    QTest::newRow("one separator") << QByteArray(";") << defaults;
    QTest::newRow("alpha last") << QByteArray("0.25,00FF0080") << StopList{{0.25, 0x8000FF00u}};
    // Only pieces with exactly two parts count, so "0.5,FF0000,1" is dropped and only 0.2 remains.
    QTest::newRow("pieces of three parts are skipped")
        << QByteArray("0.5,FF0000,1;0.2,00FF00") << StopList{{0.2, 0xFF00FF00u}};
    QTest::newRow("positions outside 0..1 are skipped")
        << QByteArray("1.5,FF0000;-0.1,00FF00;0.3,0000FF") << StopList{{0.3, 0xFF0000FFu}};
    QTest::newRow("nothing usable") << QByteArray("abc") << StopList{};
}

void tst_SkinReader::gradientStops()
{
    QFETCH(QByteArray, text);
    QFETCH(StopList, expected);
    const QGradientStops stops = tcGuiFrame::parseStops(text.constData());
    QCOMPARE(stops.size(), expected.size());
    for (int i = 0; i < stops.size(); ++i) {
        QCOMPARE(stops[i].first, expected[i].first);
        QCOMPARE(stops[i].second.rgba(), expected[i].second);
    }
}

// Each row puts gradient attributes on a 30 by 40 frame and gives the expected line of the linear
// gradient and the colour of its first stop.
void tst_SkinReader::frameGradients_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("finalStop");
    QTest::addColumn<uint>("firstColour");

    // A vertical gradient runs from the top left to the bottom, (0,0) to (0,40).
    QTest::newRow("vertical from the top") << QByteArray("vgrad=\"0.0,FF0000;1.0,00FF00\"") << true
                                           << QPointF(0, 0) << QPointF(0, 40) << 0xFFFF0000u;
    // A horizontal gradient starts at the right edge (30,0) and ends at (0,0).
    QTest::newRow("horizontal from the right edge")
        << QByteArray("hgrad=\"0.0,FF0000;1.0,00FF00\"") << true << QPointF(30, 0) << QPointF(0, 0)
        << 0xFFFF0000u;
    QTest::newRow("vertical wins over horizontal")
        << QByteArray("hgrad=\"0.0,0000FF\" vgrad=\"0.0,00FF00\"") << true << QPointF(0, 0)
        << QPointF(0, 40) << 0xFF00FF00u;
    // The stop text may name a gradient definition. COPY names G, so the first stop is G's 123456,
    // which is made opaque.
    QTest::newRow("named gradient, copied by name")
        << QByteArray("vgrad=\"COPY\"") << true << QPointF(0, 0) << QPointF(0, 40) << 0xFF123456u;
    QTest::newRow("empty text gives none")
        << QByteArray("vgrad=\"\"") << false << QPointF() << QPointF() << 0u;
    // A frame with an image gets no gradient, even when gradient text is given.
    QTest::newRow("an image wins over gradients")
        << QByteArray("vgrad=\";\" image=\"PIC\"") << false << QPointF() << QPointF() << 0u;
}

void tst_SkinReader::frameGradients()
{
    QFETCH(QByteArray, attributes);
    QFETCH(bool, exists);
    QFETCH(QPointF, start);
    QFETCH(QPointF, finalStop);
    QFETCH(uint, firstColour);
    auto bench = load("<gradient id=\"G\" stops=\"0.0,123456;1.0,FFFFFF\"/>"
                      "<gradient id=\"COPY\" stops=\"G\"/>"
                      "<frame id=\"F\" " +
                      attributes + "><position w=\"30\" h=\"40\"/></frame>");
    QVERIFY(bench);
    auto *frame = static_cast<tcGuiFrame *>(find(*bench, "F"));
    QCOMPARE(frame->gradient() != nullptr, exists);
    if (!exists) {
        return;
    }
    QCOMPARE(frame->gradient()->type(), QGradient::LinearGradient);
    const auto *linear = static_cast<const QLinearGradient *>(frame->gradient());
    QCOMPARE(linear->start(), start);
    QCOMPARE(linear->finalStop(), finalStop);
    QCOMPARE(linear->stops().first().second.rgba(), firstColour);
}

// Each row defines more entries of one table kind than the table can hold. Every definition past
// the capacity logs the row's message once.
void tst_SkinReader::capacities_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<int>("defined");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("300 colours") << QByteArray("color") << QByteArray("rgb=\"101010\"") << 300
                                 << 256
                                 << QByteArray("ERROR: Maximimum number of COLOR objects exceeded");
    QTest::newRow("65 gradients") << QByteArray("gradient") << QByteArray("stops=\";\"") << 65 << 64
                                  << QByteArray("ERROR: Maximimum number of gradient objects "
                                                "exceeded");
    QTest::newRow("70 fonts, two built in")
        << QByteArray("font") << QByteArray("size=\"14\"") << 70 << 62
        << QByteArray("ERROR: Maximimum number of FONT "
                      "objects exceeded");
    QTest::newRow("10001 offsets")
        << QByteArray("offset") << QByteArray("value=\"1\"") << 10001 << 10000
        << QByteArray("ERROR: Maximimum number of OFFSET objects "
                      "exceeded");
    QTest::newRow("1025 regions") << QByteArray("region") << QByteArray("x=\"1\"") << 1025 << 1024
                                  << QByteArray("ERROR: Maximimum number of REGION objects "
                                                "exceeded");
}

// The body defines N0 through N(defined-1), one per line, and then redefines N0. With 300 colours
// and room for 256, exactly 44 messages are expected, so the last line adds none.
void tst_SkinReader::capacities()
{
    QFETCH(QByteArray, element);
    QFETCH(QByteArray, attributes);
    QFETCH(int, defined);
    QFETCH(int, capacity);
    QFETCH(QByteArray, message);
    QByteArray body;
    for (int i = 0; i < defined; ++i) {
        body += "<" + element + " id=\"N" + QByteArray::number(i) + "\" " + attributes + "/>\n";
    }
    // A name already in a full table is still changed, without a message.
    body += "<" + element + " id=\"N0\"/>\n";
    auto bench = load(body);
    QVERIFY(bench);
    QCOMPARE(bench->count(message.toStdString()), defined - capacity);
    int count = 0;
    if (element == "color") {
        count = bench->colourTable().count();
        QVERIFY(!bench->findColourSlot(tcString("N256")));
    } else if (element == "gradient") {
        count = bench->gradientTable().count();
    } else if (element == "font") {
        // The font table also holds the two built-in fonts, so 62 user fonts fill it. N61 is the
        // last one accepted and N62 the first one refused.
        count = bench->fontTable().count() - 2;
        QVERIFY(bench->findFont("N61") && !bench->findFont("N62"));
    } else if (element == "offset") {
        count = bench->offsetTable().count();
    } else {
        count = bench->regionTable().count();
    }
    QCOMPARE(count, capacity);
}

// Two built-in fonts always exist: KWGUI_HFONT, which is the default, and KWGUI_MONOFONT, which is
// used by displays. A font definition's size is not the pixel size: size 20 gives 17 pixels and
// size 7 gives 5.
void tst_SkinReader::fonts()
{
    auto bench = load("<font id=\"BIG\" face=\"Lato\" size=\"20\" bold=\"1\" italic=\"1\" "
                      "angle=\"90\" space=\"22\"/>"
                      "<font id=\"TINY\" size=\"7\" bold=\"0\"/>"
                      "<label id=\"L\"/><display id=\"D\"/><frame id=\"F\"/>"
                      "<label id=\"NAMED\"><text font=\"BIG\"/></label>"
                      "<label id=\"UNKNOWN\"><text font=\"NO_SUCH_FONT\"/></label>");
    QVERIFY(bench);
    const tcSkinFont *h = bench->findFont("KWGUI_HFONT");
    const tcSkinFont *mono = bench->findFont("KWGUI_MONOFONT");
    QVERIFY(h && mono);
    QCOMPARE(h, bench->defaultFont());
    QCOMPARE(mono, bench->monoFont());
    QCOMPARE(h->face, QStringLiteral("Lato"));
    QCOMPARE(h->font.pixelSize(), 11);
    QCOMPARE(h->lineSpacing, 11);
    QCOMPARE(mono->face, QStringLiteral("SourceCodePro"));
    QCOMPARE(mono->font.pixelSize(), 12);
    QCOMPARE(mono->lineSpacing, 11);

    const tcSkinFont *big = bench->findFont("BIG");
    QCOMPARE(big->font.pixelSize(), 17);
    QCOMPARE(big->font.weight(), QFont::Bold);
    QVERIFY(big->font.italic());
    QCOMPARE(big->angle, 90);
    QCOMPARE(big->lineSpacing, 22);
    const tcSkinFont *tiny = bench->findFont("TINY");
    // Without "space", line spacing has a value of its own (10 here). With space="22", as on BIG,
    // that value is used directly. TINY takes its face from the default font.
    QCOMPARE(tiny->font.pixelSize(), 5);
    QCOMPARE(tiny->lineSpacing, 10);
    QCOMPARE(tiny->face, QStringLiteral("Lato"));

    // Text objects without a font take the built-in ones at post-load; frames show no text.
    QCOMPARE(find(*bench, "L")->font(), h);
    QCOMPARE(find(*bench, "D")->font(), mono);
    QVERIFY(!find(*bench, "F")->font());
    QCOMPARE(find(*bench, "NAMED")->font(), big);
    // A font name with no definition falls back to the default font instead of leaving the label
    // without one.
    QCOMPARE(find(*bench, "UNKNOWN")->font(), h);
}

// An image file is looked up first in the skin's own folder and then in the shared skin_images
// folder beside it. here.png exists in both places, and the skin's copy wins.
void tst_SkinReader::imageFiles()
{
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    writeSkin(m_dir, "");
    QVERIFY(picture.save(m_dir.filePath("gp_skins/test/here.png")));
    QDir().mkpath(m_dir.filePath("skin_images"));
    QVERIFY(picture.save(m_dir.filePath("skin_images/shared.png")));
    QVERIFY(picture.save(m_dir.filePath("skin_images/here.png")));
    auto bench = load("<image id=\"HERE\" file=\"here.png\"/>"
                      "<image id=\"SHARED\" file=\"shared.png\"/>"
                      "<image id=\"GONE\" file=\"gone.png\"/>");
    QVERIFY(bench);
    const QString skin = QDir(m_dir.filePath("gp_skins/test")).absolutePath();
    QCOMPARE(static_cast<tcGuiImage *>(find(*bench, "HERE"))->file(), skin + "/here.png");
    QCOMPARE(static_cast<tcGuiImage *>(find(*bench, "SHARED"))->file(),
             QDir(m_dir.filePath("skin_images")).absolutePath() + "/shared.png");
    // A file found in neither place keeps the path in the skin folder and becomes a null 20 by 20
    // placeholder.
    auto *gone = static_cast<tcGuiImage *>(find(*bench, "GONE"));
    QCOMPARE(gone->file(), skin + "/gone.png");
    QVERIFY(gone->isNull());
    QCOMPARE(gone->width(), 20);
    QCOMPARE(gone->height(), 20);
    QCOMPARE(find(*bench, "HERE")->width(), 6);
}

// A reference to an image name creates the image object before its definition. The later
// definition fills in that same object, and a second definition amends it.
void tst_SkinReader::imagesByName()
{
    QImage strip(30, 8, QImage::Format_RGB32);
    strip.fill(Qt::blue);
    writeSkin(m_dir, "");
    QVERIFY(strip.save(m_dir.filePath("gp_skins/test/strip.png")));
    auto bench = load("<knob id=\"K\"><bitmap kimage=\"STRIP\" limage=\"NEVER\"/></knob>"
                      "<image id=\"STRIP\" file=\"strip.png\" sections=\"3\" trans=\"00FF00\" "
                      "direction=\"vert\"/><image id=\"STRIP\" direction=\"horz\"/>");
    QVERIFY(bench);
    auto *knob = static_cast<tcGuiKnob *>(find(*bench, "K"));
    auto *picture = static_cast<tcGuiImage *>(find(*bench, "STRIP"));
    QCOMPARE(knob->knobImage(), picture);
    QVERIFY(picture->isReferenced());
    QCOMPARE(picture->frameCount(), 3);
    // The reopened definition changes the direction to horizontal, so the 30 by 8 strip is cut
    // into three frames of 10 by 8.
    QVERIFY(!picture->isVertical());
    QVERIFY(picture->hasTransparentColour());
    QCOMPARE(picture->transparentColour(), 0xFF00FF00u);
    QCOMPARE(picture->frameWidth(), 10);
    QCOMPARE(picture->frameHeight(), 8);
    // Named but never defined: an image without a file.
    auto *never = static_cast<tcGuiImage *>(find(*bench, "NEVER"));
    QVERIFY(never && never->file().isEmpty() && never->isNull());
    QCOMPARE(knob->lightImage(), never);
}

// Settings and controls are kept as records of texts in attribute order, under prefixed names like
// objects. Each control kind has its own table, so C::K as a knob and K as a check box do not
// clash.
void tst_SkinReader::recordsAndTabLists()
{
    auto bench = load(
        "<container id=\"C\">"
        "<setting id=\"GAIN\" str=\"Input Gain\" min=\"-20\" max=\"60\" default=\"0\" step=\"1\" "
        "fmt=\"%d\" type=\"int\"/>"
        "<control_knob id=\"K\" display_id=\"D\" setting=\"GAIN\" units=\"dB\" type=\"1\" "
        "page=\"2\"/></container>"
        "<control_cbox id=\"K\" setting=\"PHASE\"/><control_combo id=\"M\" units=\"x\"/>"
        "<tablist id=\"TABS\"><object ref=\"A\"/><object ref=\"C::B\"/><object/></tablist>"
        "<tablist id=\"TABS\"><object ref=\"D\"/></tablist>");
    QVERIFY(bench);
    const tcSkinSetting *setting = bench->settingTable().find(tcString("C::GAIN"));
    QVERIFY(setting);
    const char *expected[] = {"GAIN", "Input Gain", "-20", "60", "0", "1", "%d", "int"};
    for (int i = 0; i < tcSkinSetting::TextCount; ++i) {
        // Slot 0 holds the id as written, "GAIN", even though the record is registered under
        // C::GAIN.
        QVERIFY2(setting->texts[i] == expected[i], expected[i]);
    }
    const tcSkinControl *knob =
        bench->controlTable(tcBenchMaster::ControlKnob).find(tcString("C::K"));
    QVERIFY(knob && knob->texts[1] == "D" && knob->texts[3] == "dB" && knob->texts[5] == "2");
    QVERIFY(bench->controlTable(tcBenchMaster::ControlCheckBox).find(tcString("K"))->texts[2] ==
            "PHASE");
    QVERIFY(bench->controlTable(tcBenchMaster::ControlCombo).find(tcString("M"))->texts[3] == "x");
    const tcSkinTabList *tabs = bench->findTabList(tcString("TABS"));
    QVERIFY(tabs);
    // The second TABS list appends D to the first one. The <object/> without ref adds nothing, and
    // refs are stored as written, without a prefix.
    QCOMPARE(tabs->objects.size(), size_t(3));
    QVERIFY(tabs->objects[1] == "C::B" && tabs->objects[2] == "D");
    QCOMPARE(bench->tabLists().size(), size_t(1));
}

// Checks the attributes that only some kinds read. This covers display colours with TRANSPARENT,
// combo and listbox modes and colours, navbutton state images, button focus marks, radio items and
// a knob type that is not known.
void tst_SkinReader::kindAttributes()
{
    auto bench = load(
        "<font id=\"F\" size=\"12\"/>"
        "<display id=\"D\"><text maxchars=\"5\" pad=\"0\" align=\"br\" x=\"2\" y=\"3\" "
        "font=\"F\"/><color fg=\"111111\" bg=\"TRANSPARENT\" bg_error=\"222222\" "
        "frame=\"333333\" bg_warn=\"TRANSPARENT\"/><mode marquee=\"1\" editable=\"0\" "
        "units=\"Hz\" dlgregexp=\"\\d+\" dclickable=\"1\"/></display>"
        "<combo id=\"C\" type=\"DROP\"><color fg=\"010101\" bg_rail=\"020202\"/>"
        "<drop rows=\"7\" font=\"F\"/><mode type=\"ROLL\" reverse=\"1\" autoroll=\"1\" "
        "editable=\"\"/><text x=\"4\"/></combo>"
        "<listbox id=\"LB\" type=\"MULTI\"><item font=\"F\"/><mode sclickable=\"0\"/>"
        "<color bg_select=\"030303\"/></listbox>"
        "<navbutton id=\"N\"><bitmap state=\"2\" image=\"I2\"/><bitmap image=\"I0\"/>"
        "<bitmap state=\"9\" image=\"I9\"/></navbutton>"
        "<button id=\"B\"><mode autorepeat=\"1\"/><text y=\"-3\" align=\"cc\" dip=\"0\"/>"
        "<focus image=\"FOCUS\" x=\"-2\" w=\"24\" linew=\"3\" radius=\"5\"/></button>"
        "<slider id=\"S\" direction=\"horz\"><bitmap rail=\"R\" thumb=\"T\"/></slider>"
        "<radiogroup id=\"G\"><bitmap item=\"DOT\"/><item id=\"I\" x=\"10\" y=\"5\" value=\"A\" "
        "tx=\"3\" image=\"OWN\" font=\"F\" color=\"445566\"/></radiogroup>"
        "<knob id=\"K\" type=\"NOT_A_STYLE\"/>");
    QVERIFY(bench);
    auto *display = static_cast<tcGuiDisplay *>(find(*bench, "D"));
    QCOMPARE(display->characterCount(), 5);
    QVERIFY(!display->pad());
    // The two letters of "br" give the bottom flag and the right flag.
    QCOMPARE(display->alignment(), int(AlignBottomFlag | AlignRightFlag));
    QCOMPARE(display->captionX(), 2);
    QCOMPARE(display->font(), bench->findFont("F"));
    QCOMPARE(display->colour(tcGuiDisplay::Fg), 0xFF111111u);
    QVERIFY(display->isTransparent(tcGuiDisplay::Bg));
    QVERIFY(!display->isTransparent(tcGuiDisplay::BgError));
    QVERIFY(display->isTransparent(tcGuiDisplay::BgWarn));
    QVERIFY(!display->isTransparent(tcGuiDisplay::FrameColour));
    QCOMPARE(display->colour(tcGuiDisplay::FrameColour), 0xFF333333u);
    QVERIFY(display->modeFlag());
    // The value is "0" here, yet the flag is still set.
    QVERIFY(display->editOptions().editable); // "editable" counts by being there
    QVERIFY(display->editOptions().units == "Hz" && display->editOptions().pattern == "\\d+");
    QVERIFY(display->editOptions().doubleClickable);

    auto *combo = static_cast<tcGuiCombo *>(find(*bench, "C"));
    // The combo element's type DROP is replaced by the type ROLL given later in <mode>.
    QCOMPARE(combo->type(), int(tcGuiCombo::Roll));
    QCOMPARE(combo->colours().value[tcListColours::Fg], 0xFF010101u);
    QCOMPARE(combo->colours().value[tcListColours::BgRail], 0xFF020202u);
    // BgSelect was never given, so it keeps its default value of 0xFF000080.
    QCOMPARE(combo->colours().value[tcListColours::BgSelect], 0xFF000080u);
    QCOMPARE(combo->rows(), 7);
    QCOMPARE(combo->listFont(), bench->findFont("F"));
    QVERIFY(combo->reverse() && combo->modeFlag() && combo->editOptions().editable);
    QVERIFY(combo->captionXGiven() && !combo->captionYGiven());

    auto *list = static_cast<tcGuiListbox *>(find(*bench, "LB"));
    QCOMPARE(list->mode(), int(tcGuiListbox::Multi));
    QVERIFY(!list->singleClickSelects());
    QCOMPARE(list->itemFont(), bench->findFont("F"));
    QCOMPARE(list->colours().value[tcListColours::BgSelect], 0xFF030303u);

    auto *nav = static_cast<tcGuiNavButton *>(find(*bench, "N"));
    QVERIFY(nav->image(2) == static_cast<tcGuiImage *>(find(*bench, "I2")));
    // The image from state 9 ends up in slot 0, while slots 1 and 3 stay empty.
    QVERIFY(nav->image(0) == static_cast<tcGuiImage *>(find(*bench, "I9")));
    QVERIFY(!nav->image(1) && !nav->image(3));

    tcGuiObject *button = find(*bench, "B");
    QVERIFY(button->modeFlag());
    QCOMPARE(button->alignment(), int(AlignVCentreFlag | AlignHCentreFlag));
    QVERIFY(!button->dip());
    const tcFocusMark &mark = button->focusMark();
    QVERIFY(mark.enabled && mark.image && mark.widthGiven && !mark.heightGiven);
    QCOMPARE(mark.x, -2);
    QCOMPARE(mark.width, 24);
    // Only the focus width was given, so the height is taken from the image.
    QCOMPARE(mark.height, 20); // taken from the (missing) focus image at post-load
    QCOMPARE(mark.lineWidth, 3);
    QCOMPARE(mark.radius, 5);

    auto *item = static_cast<tcGuiRadioItem *>(find(*bench, "I"));
    // Radio item x and y are kept relative to the group. tx without ty marks only the x of the
    // text as given, and value becomes the caption.
    QCOMPARE(item->relativeX(), 10);
    QCOMPARE(item->relativeY(), 5);
    QVERIFY(item->textXGiven() && !item->textYGiven());
    QVERIFY(item->caption() == "A");
    QCOMPARE(item->captionColour(), 0xFF445566u);
    QCOMPARE(item->image(), static_cast<tcGuiImage *>(find(*bench, "OWN")));
    QCOMPARE(item->parentObject(), find(*bench, "G"));
    QCOMPARE(item->parentKind(), int(tcGuiKind::RadioGroup));
    QCOMPARE(static_cast<tcGuiRadioGroup *>(find(*bench, "G"))->defaultItemImage(),
             static_cast<tcGuiImage *>(find(*bench, "DOT")));
    // An unknown knob type leaves the Simple ring style in place.
    QCOMPARE(static_cast<tcGuiKnob *>(find(*bench, "K"))->ringStyle(), int(tcGuiKnob::Simple));
}

// With the channel cap at 6 from initTestCase, a meter asking for 3 channels keeps 3, and a meter
// asking for 8 is cut to 6 with an error. Style names map to numbers: GR20 gives 7 and an unknown
// name gives 0.
void tst_SkinReader::meterChannelsAndBarPositions()
{
    auto bench = load("<meter id=\"M\"><type style=\"GR20\" clip=\"1\" vertical=\"0\" "
                      "ticks=\"0\" channels=\"3\"/>"
                      "<barpos ch=\"1\" x=\"12\" y=\"3\" ovrx=\"40\"/>"
                      "<barpos ch=\"3\" x=\"99\"/><barpos x=\"77\"/>"
                      "<text y=\"8\" color=\"ABCDEF\"/><bitmap bg=\"BG\" bar=\"BAR\"/></meter>"
                      "<meter id=\"WIDE\"><type channels=\"8\" style=\"VU99\"/></meter>");
    QVERIFY(bench);
    auto *meter = static_cast<tcGuiMeter *>(find(*bench, "M"));
    QCOMPARE(meter->capacity(), 6);
    QCOMPARE(meter->channels(), 3);
    QCOMPARE(meter->style(), 7);
    QVERIFY(meter->clip() && !meter->isVertical() && !meter->ticks());
    // barpos ch=1 sets that channel's bar at (12,3). ovrx sets its lamp x to 40, and the lamp y
    // stays 0. Channel 0 keeps bar x 0.
    QCOMPARE(meter->barX(1), 12);
    QCOMPARE(meter->barY(1), 3);
    QCOMPARE(meter->lampX(1), 40);
    QCOMPARE(meter->lampY(1), 0);
    QCOMPARE(meter->barX(0), 0);
    QCOMPARE(meter->barX(3), 30); // channel 3 is not below the count: ignored
    QVERIFY(meter->textEnabled());
    QCOMPARE(meter->textY(), 8);
    QCOMPARE(meter->textColour(), 0xFFABCDEFu);
    QVERIFY(meter->backgroundImage() && meter->barImage() && !meter->overloadImage());

    auto *wide = static_cast<tcGuiMeter *>(find(*bench, "WIDE"));
    QCOMPARE(wide->channels(), 6);
    QCOMPARE(wide->style(), 0);
    QVERIFY(
        bench->said("ERROR: Maximimum meter channels exceeded, use tcGuiMeter::set_max_chans()"));
}

// A root element other than <skin> is parsed but yields no objects. The background is then
// missing, and the window keeps its default 300 by 150 size.
void tst_SkinReader::rootOtherThanSkin()
{
    const QString folder = m_dir.filePath("other");
    writeFile(folder + "/skin.xml", "<panel><knob id=\"K\"/><image id=\"BKGRND\"/></panel>");
    RecordingBench bench(folder);
    QCOMPARE(bench.load(), 0);
    QVERIFY(bench.objects().empty());
    QVERIFY(bench.said("ERROR: Loading the skin file, no BKGRND image found"));
    QCOMPARE(bench.windowSize(), QSize(300, 150));
}

// The window takes its size from the BKGRND image, here 64 by 48.
void tst_SkinReader::backgroundSizesTheWindow()
{
    QImage background(64, 48, QImage::Format_RGB32);
    background.fill(Qt::darkGray);
    writeSkin(m_dir, "");
    QVERIFY(background.save(m_dir.filePath("gp_skins/test/bg.png")));
    auto bench = load("<image id=\"BKGRND\" file=\"bg.png\"/>");
    QVERIFY(bench);
    QCOMPARE(bench->windowSize(), QSize(64, 48));
    QVERIFY(!bench->said("no BKGRND"));
    QVERIFY(bench->said("Opening skin file"));

    // A bench with an empty folder path loads nothing and reports success. It never logs an
    // attempt to open a file, yet it still has the two built-in fonts.
    RecordingBench empty{QString()};
    QCOMPARE(empty.load(), 0);
    QVERIFY(empty.objects().empty());
    QCOMPARE(empty.fontTable().count(), 2);
    QVERIFY(!empty.said("Opening skin file"));
}

// Each row gives a skin file, the expected load() result, a bench message and a reader message (an
// empty one is not checked), and names that must still be registered. A result of -1 means the
// file could not be parsed at all.
void tst_SkinReader::badInput_data()
{
    QTest::addColumn<QByteArray>("skin");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("benchMessage");
    QTest::addColumn<QString>("readerMessage");
    QTest::addColumn<QStringList>("present");

    const QByteArray head = "<?xml version=\"1.0\"?>\n";
    QTest::newRow("not well formed")
        << head + "<skin><knob id=\"A\"></skin>" << -1 << "ERROR: Loading the skin file"
        << "Parse error at line 2:mismatched tag" << QStringList{};
    QTest::newRow("binary") << QByteArray("\x00\x01\xfe\xff", 4) << -1
                            << "ERROR: Loading the skin file"
                            << "Parse error" << QStringList{};
    QTest::newRow("empty file") << QByteArray() << -1 << "ERROR: Loading the skin file"
                                << "Parse error" << QStringList{};

    QByteArray deep = head + "<skin>";
    QByteArray name;
    // Nine named containers c1 to c9, with K9 inside c7 and K10 inside c9.
    for (int i = 1; i <= 9; ++i) {
        deep += "<container id=\"c" + QByteArray::number(i) + "\">";
        name += "c" + QByteArray::number(i) + "::";
        if (i == 7) {
            deep += "<knob id=\"K9\"/>";
        }
    }
    deep += "<knob id=\"K10\"/>";
    for (int i = 1; i <= 9; ++i) {
        deep += "</container>";
    }
    deep += "<knob id=\"AFTER\"/></skin>";
    // The name has been built up to "c9::". Dropping its last 8 characters removes "c8::c9::", so
    // K9 is looked for as c1::...::c7::K9. AFTER, which comes after all the containers close, must
    // still be read.
    QTest::newRow("deeper than nine levels is ignored")
        << deep << 0 << ""
        << "" << QStringList{QString::fromLatin1(name.left(name.size() - 8)) + "K9", "AFTER"};
    QByteArray open = head + "<skin>";
    for (int i = 0; i < 12; ++i) {
        open += "<container>";
    }
    open += QByteArray(2000, ' ');
    for (int i = 0; i < 12; ++i) {
        open += "</container>";
    }
    open += "</skin>";
    // Twelve unnamed open containers with a long run of spaces inside them end the whole parse
    // with a nesting error and a -1 result.
    QTest::newRow("open deeper than nine at a block end")
        << open << -1 << "ERROR: Loading the skin file"
        << "XML nesting exceeded max depth" << QStringList{};

    // Missing, empty, non-image and 40000 by 40000 files all still register their images as
    // placeholders. Only the huge one logs a size message.
    QTest::newRow("missing, empty, foreign and huge image files")
        << head + "<skin><image id=\"M\" file=\"missing.png\"/><image id=\"E\" file=\"empty.png\"/>"
                  "<image id=\"T\" file=\"text.png\"/><image id=\"H\" file=\"huge.png\"/></skin>"
        << 0 << "is too large (40000 x 40000)"
        << "" << QStringList{"M", "E", "T", "H"};
    QTest::newRow("strip with zero frames")
        << head + "<skin>\n<image id=\"Z\" sections=\"0\"/><image id=\"N\" sections=\"-3\"/></skin>"
        << 0 << "ERROR: Image \"Z\" needs at least one section, not 0, on line 3"
        << "" << QStringList{"Z", "N"};
    QTest::newRow("expression of only signs and junk")
        << head + "<skin><knob id=\"K\"><position x=\"+-+-\" y=\"*/!\" w=\"-\" h=\"++\"/></knob>"
                  "</skin>"
        << 0 << ""
        << "" << QStringList{"K"};
    // self.xml includes itself ten times on every level. The recursion is cut off with a message,
    // and IN is read under C.
    QTest::newRow("self include")
        << head + "<!DOCTYPE skin [ <!ENTITY self SYSTEM \"self.xml\"> ]>"
                  "<skin><container id=\"C\">&self;</container><knob id=\"OUT\"/></skin>"
        << 0 << ""
        << "recursive entity reference" << QStringList{"C::IN", "OUT"};
    // twice.xml includes ./twice.xml, which is the same file under a different path, so the loop
    // is detected. T from the first read is kept.
    QTest::newRow("one file under two names")
        << head + "<!DOCTYPE skin [ <!ENTITY x SYSTEM \"twice.xml\"> "
                  "<!ENTITY y SYSTEM \"./twice.xml\"> ]><skin>&x;<knob id=\"OUT\"/></skin>"
        << 0 << ""
        << "XML include loop" << QStringList{"T", "OUT"};
    // Objects read from bad.xml before its parse error are kept, such as C::X::IN, and reading
    // goes on after the include.
    QTest::newRow("broken included file")
        << head + "<!DOCTYPE skin [ <!ENTITY bad SYSTEM \"bad.xml\"> ]>"
                  "<skin><container id=\"C\">&bad;<knob id=\"AFTER\"/></container>"
                  "<knob id=\"OUT\"/></skin>"
        << 0 << ""
        << "Parse error" << QStringList{"C::AFTER", "OUT", "C::X::IN"};
    QByteArray many = head + "<!DOCTYPE skin [ <!ENTITY part SYSTEM \"part.xml\"> ]><skin>";
    for (int i = 0; i < 70; ++i) {
        many += "<container id=\"P" + QByteArray::number(i) + "\">&part;</container>";
    }
    many += "</skin>";
    // Seventy includes of part.xml exceed the limit. The includes up to at least P63 are still
    // read.
    QTest::newRow("too many included files")
        << many << 0 << ""
        << "XML include limit exceeded" << QStringList{"P0::PART", "P63::PART"};
}

// The skin is written into a "bad" folder together with every file the rows include or name as
// images. Each row then loads it with a time bound.
void tst_SkinReader::badInput()
{
    QFETCH(QByteArray, skin);
    QFETCH(int, result);
    QFETCH(QString, benchMessage);
    QFETCH(QString, readerMessage);
    QFETCH(QStringList, present);
    const QString folder = m_dir.filePath("bad");
    writeFile(folder + "/skin.xml", skin);
    writeFile(folder + "/empty.png", QByteArray());
    writeFile(folder + "/text.png", "this is not a picture\n");
    // The path is set at build time, so this copies a data file whose header claims 40000 by 40000
    // pixels.
    QFile::copy(QStringLiteral(Q9_TEST_DATA_DIR "/huge.png"), folder + "/huge.png");
    // Ten references to itself on every level.
    writeFile(folder + "/self.xml", "<knob id=\"IN\"/>" + QByteArray("&self;").repeated(10));
    writeFile(folder + "/bad.xml", "<container id=\"X\"><knob id=\"IN\"/><knob id=\"");
    writeFile(folder + "/part.xml", "<knob id=\"PART\"/>");
    writeFile(folder + "/twice.xml", "<knob id=\"T\"/>&y;");

    QElapsedTimer clock;
    clock.start();
    RecordingBench bench(folder);
    QCOMPARE(bench.load(), result);
    // The recursive and looping includes must end quickly. Five seconds is the bound.
    QVERIFY(clock.elapsed() < 5000);
    if (!benchMessage.isEmpty()) {
        QVERIFY2(bench.said(benchMessage.toStdString()), qPrintable(benchMessage));
    }
    if (!readerMessage.isEmpty()) {
        QVERIFY2(readerLogged(readerMessage.toStdString()), qPrintable(readerMessage));
    }
    for (const QString &name : present) {
        QVERIFY2(find(bench, qPrintable(name)), qPrintable(name));
    }
    // Every image in every row, whatever went wrong, must be a null placeholder of width 20 with
    // one frame.
    for (const auto &object : bench.objects()) {
        if (object->kind() == tcGuiKind::Image) {
            auto *picture = static_cast<const tcGuiImage *>(object.get());
            QVERIFY(picture->isNull());
            QCOMPARE(picture->width(), 20);
            QCOMPARE(picture->frameCount(), 1);
        }
    }
    // Every object the reader made is whole: post-load ran over the registry.
    if (result == 0) {
        for (const auto &object : bench.objects()) {
            QVERIFY(object->isLoaded());
        }
    }
}

// A file included through an entity is read as if its content stood at the place where the entity
// is used.
void tst_SkinReader::includedFiles()
{
    // A missing included file is logged; the skin still loads.
    auto bench = load("<container id=\"C\">&part;</container>&part;", 0,
                      "<!DOCTYPE skin [ <!ENTITY part SYSTEM \"sub/part.xml\"> ]>\n");
    QVERIFY(bench);
    QVERIFY(readerLogged("Failed to open file: "));
    // The missing sub/part.xml yields no objects, yet load() still returns 0.
    QVERIFY(bench->objects().empty());

    // Names inside an included file take the prefix of the place that includes it.
    writeFile(m_dir.filePath("gp_skins/test/sub/part.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><offset id=\"O\" value=\"7\"/>"
              "<knob id=\"K\"><position x=\"O\"/></knob>");
    // Reloads the same folder now that part.xml exists.
    RecordingBench again(m_dir.filePath("gp_skins/test"));
    QCOMPARE(again.load(), 0);
    // Inside C the offset is registered as C::O, but the expression looks up plain "O", which is
    // undefined at that point, so x is 0. The second include at the top level defines O, so K gets
    // 7.
    QCOMPARE(find(again, "C::K")->x(), 0);
    QVERIFY(again.said("offset \"O\""));
    QVERIFY(again.offsetTable().find(tcString("C::O")));
    QCOMPARE(find(again, "K")->x(), 7);
}

// Loads the complete test skin from the data folder. It must log no ERROR and must contain every
// object kind from 3 to 21 at least once.
void tst_SkinReader::testSkinLoadsCompletely()
{
    RecordingBench bench(QStringLiteral(Q9_TEST_DATA_DIR "/gp_skins/testskin"));
    QCOMPARE(bench.load(), 0);
    for (const std::string &line : bench.messages) {
        QVERIFY2(line.find("ERROR") == std::string::npos, line.c_str());
    }
    std::set<int> kinds;
    for (const auto &object : bench.objects()) {
        kinds.insert(int(object->kind()));
    }
    // Each kind value in the range must appear among the loaded objects. The failure message names
    // the one that is missing.
    for (int kind = 3; kind <= 21; ++kind) {
        QVERIFY2(kinds.count(kind), qPrintable(QString::number(kind)));
    }
    QCOMPARE(bench.windowSize(), QSize(480, 300));
    QVERIFY(find(bench, "PANEL::GAIN") && find(bench, "PANEL::OUT"));
    QVERIFY(bench.findContainer(tcString("PANEL")));
    // SHARED is found only in the shared skin_images folder and loads as a real image.
    QVERIFY(static_cast<tcGuiImage *>(find(bench, "SHARED"))
                ->file()
                .endsWith("data/skin_images/shared.png"));
    QVERIFY(!static_cast<tcGuiImage *>(find(bench, "SHARED"))->isNull());
    QVERIFY(find(bench, "REOPENED")->caption() == "re-opened");
    QCOMPARE(find(bench, "REOPENED")->captionColour(), 0xFFF0A020u);
    // The title's frame is named inside the label's own prefix and decorates the label.
    QVERIFY(!find(bench, "BACK"));
    QVERIFY(find(bench, "anonymous_1::BACK")->isDecoration());
    QCOMPARE(find(bench, "TITLE_LABEL")->frame(), find(bench, "anonymous_1::BACK"));
    // ROW2 and the METER_AREA region are checked against their evaluated numeric values in the
    // test skin.
    QCOMPARE(bench.offsetTable().find(tcString("ROW2"))->value, 110);
    QCOMPARE(bench.regionTable().find(tcString("METER_AREA"))->rect, QRect(10, 110, 40, 120));
}

// Expands to the main() that runs every private slot in declaration order.
QTEST_MAIN(tst_SkinReader)
#include "tst_skinReader.moc"
