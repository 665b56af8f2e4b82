/*
 * Loads the default skin from its pack into a bench that keeps every log line, then checks it from
 * several sides. initTestCase unpacks the pack into a temporary folder and loads one bench at
 * scale 1, which most tests share; everyPictureHasItsDoubleSize loads a second bench at scale 2.
 * Catalogue rows drive the name-and-kind checks, and rectOf gives each object's laid-out area for
 * the fit, overlap and spacing checks. The two dialog tests apply the unpacked skin.qss to the
 * whole application and clear it at the end, so no later test inherits it.
 */
#include "tcGuiApGraph.h"
#include "tcGuiButton.h"
#include "tcGuiCheckBox.h"
#include "tcGuiDisplay.h"
#include "tcGuiImage.h"
#include "tcGuiKnob.h"
#include "tcGuiLamp.h"
#include "tcGuiMeter.h"
#include "tcLogMessage.h"
#include "tcSkinDlg.h"
#include "tcSkinUnpacker.h"
#include "tcZR5Bench.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

// The skin that ships with the program, loaded from the pack the build made: every name the
// front panel binds is there with the kind it binds, everything fits a 1366 x 768 screen, and
// every picture has its double-size companion.
namespace {

// A bench that stores each message it would print in messages, so a test can search what the load
// reported after it has finished.
class QuietBench : public tcZR5Bench
{
public:
    using tcZR5Bench::tcZR5Bench;
    void messageV(const char *format, va_list args) override
    {
        // Each call adds one formatted line, in call order; nothing is ever removed while the
        // bench lives.
        messages.push_back(tcFormatLogLine(format, args));
    }
    std::vector<std::string> messages;
};

// Kind -1 stands for a container.
constexpr int Container = -1;

// One catalogue row: a control's name and the tcGuiKind it must have. The kind is held as an int
// so the Container value -1 fits the same column.
struct CatalogueName
{
    const char *name;
    int kind;
};

// The front panel's control catalogue, in number order.
const CatalogueName Catalogue[] = {
    {"MAIN_FREE_DRAW", Container}, {"CH_A_FREE_DRAW", Container}, {"CH_B_FREE_DRAW", Container},
    {"CH_C_FREE_DRAW", Container}, {"CH_D_FREE_DRAW", Container},
    {"SYS_ABOUT", int(tcGuiKind::Button)}, {"SYS_MINIMIZE", int(tcGuiKind::Button)},
    {"SYS_EXIT", int(tcGuiKind::Button)},
    {"STAT_ONLINE", int(tcGuiKind::Display)}, {"STAT_DEVICE", int(tcGuiKind::Display)},
    {"STAT_PRESET", int(tcGuiKind::Display)},
    {"GRAPH", int(tcGuiKind::ApGraph)},
    {"METER_INP", int(tcGuiKind::Meter)}, {"METER_EXP", int(tcGuiKind::Meter)},
    {"METER_DEES", int(tcGuiKind::Meter)}, {"METER_COMP", int(tcGuiKind::Meter)},
    {"METER_OUT", int(tcGuiKind::Meter)},
    {"SAVE", int(tcGuiKind::Button)}, {"TAKE", int(tcGuiKind::Button)},
    {"PRESETS", int(tcGuiKind::Button)}, {"DEVICES", int(tcGuiKind::Button)},
    {"ONLINE", int(tcGuiKind::CheckBox)},
    {"VIEW_CH", int(tcGuiKind::RadioGroup)},
    {"VIEW_CH_A", int(tcGuiKind::RadioItem)}, {"VIEW_CH_B", int(tcGuiKind::RadioItem)},
    {"VIEW_CH_C", int(tcGuiKind::RadioItem)}, {"VIEW_CH_D", int(tcGuiKind::RadioItem)},
    {"QSAVEA", int(tcGuiKind::Button)}, {"QSAVEB", int(tcGuiKind::Button)},
    {"QSAVEAB", int(tcGuiKind::Button)},
    {"INP_GAIN", int(tcGuiKind::Knob)}, {"INP_GAIN_DSPY", int(tcGuiKind::Display)},
    {"INP_SYMMETRY", int(tcGuiKind::CheckBox)}, {"INP_PHASE_INV", int(tcGuiKind::CheckBox)},
    {"INP_PHAN_PWR", int(tcGuiKind::CheckBox)},
    {"INP_PPWR_FOLLOW_PSET", int(tcGuiKind::CheckBox)},
    {"INP_GAIN_FOLLOW_PSET", int(tcGuiKind::CheckBox)},
    {"OUT_GAIN_FOLLOW_PSET", int(tcGuiKind::CheckBox)},
    {"FILTER_HPF", int(tcGuiKind::Knob)}, {"FILTER_LPF", int(tcGuiKind::Knob)},
    {"FILTER_HPF_DSPY", int(tcGuiKind::Display)}, {"FILTER_LPF_DSPY", int(tcGuiKind::Display)},
    {"FIL_HPF_IN", int(tcGuiKind::CheckBox)}, {"FIL_LPF_IN", int(tcGuiKind::CheckBox)},
    {"OUT_GAIN", int(tcGuiKind::Knob)}, {"OUT_GAIN_DSPY", int(tcGuiKind::Display)},
    {"OUT_LIMITER", int(tcGuiKind::Lamp)},
    {"EXP_IN", int(tcGuiKind::CheckBox)}, {"EXP_DEPTH", int(tcGuiKind::Knob)},
    {"EXP_THRESH", int(tcGuiKind::Knob)}, {"EXP_CLOSE", int(tcGuiKind::Knob)},
    {"EXP_DEPTH_DSPY", int(tcGuiKind::Display)}, {"EXP_THRESH_DSPY", int(tcGuiKind::Display)},
    {"EXP_CLOSE_DSPY", int(tcGuiKind::Display)},
    {"DEES_IN", int(tcGuiKind::CheckBox)}, {"DEES_FREQ", int(tcGuiKind::Knob)},
    {"DEES_THR", int(tcGuiKind::Knob)}, {"DEES_RLS", int(tcGuiKind::Knob)},
    {"DEES_FREQ_DSPY", int(tcGuiKind::Display)}, {"DEES_THR_DSPY", int(tcGuiKind::Display)},
    {"DEES_RLS_DSPY", int(tcGuiKind::Display)},
    {"COMP_IN", int(tcGuiKind::CheckBox)}, {"COMP_LOOKAHEAD", int(tcGuiKind::CheckBox)},
    {"COMP_LOWLAT", int(tcGuiKind::CheckBox)}, {"COMP_THR", int(tcGuiKind::Knob)},
    {"COMP_RAT", int(tcGuiKind::Knob)}, {"COMP_ATT", int(tcGuiKind::Knob)},
    {"COMP_RLS", int(tcGuiKind::Knob)}, {"COMP_THR_DSPY", int(tcGuiKind::Display)},
    {"COMP_RAT_DSPY", int(tcGuiKind::Display)}, {"COMP_ATT_DSPY", int(tcGuiKind::Display)},
    {"COMP_RLS_DSPY", int(tcGuiKind::Display)},
    {"EQ_IN", int(tcGuiKind::CheckBox)}, {"EQ_POST", int(tcGuiKind::CheckBox)},
    {"PEQ1_F_KNOB", int(tcGuiKind::Knob)}, {"PEQ1_Q_KNOB", int(tcGuiKind::Knob)},
    {"PEQ1_L_KNOB", int(tcGuiKind::Knob)}, {"PEQ1_F_DSPY", int(tcGuiKind::Display)},
    {"PEQ1_Q_DSPY", int(tcGuiKind::Display)}, {"PEQ1_L_DSPY", int(tcGuiKind::Display)},
    {"PEQ2_F_KNOB", int(tcGuiKind::Knob)}, {"PEQ2_Q_KNOB", int(tcGuiKind::Knob)},
    {"PEQ2_L_KNOB", int(tcGuiKind::Knob)}, {"PEQ2_F_DSPY", int(tcGuiKind::Display)},
    {"PEQ2_Q_DSPY", int(tcGuiKind::Display)}, {"PEQ2_L_DSPY", int(tcGuiKind::Display)},
    {"SEQ1_F_KNOB", int(tcGuiKind::Knob)}, {"SEQ1_L_KNOB", int(tcGuiKind::Knob)},
    {"SEQ1_F_DSPY", int(tcGuiKind::Display)}, {"SEQ1_L_DSPY", int(tcGuiKind::Display)},
    {"SEQ2_F_KNOB", int(tcGuiKind::Knob)}, {"SEQ2_L_KNOB", int(tcGuiKind::Knob)},
    {"SEQ2_F_DSPY", int(tcGuiKind::Display)}, {"SEQ2_L_DSPY", int(tcGuiKind::Display)},
};

// The area an object covers once laid out: kinds drawn from an image strip take the size of
// one frame of it (the ring-light strip for knobs), meters that of their bar; the others have
// their own size. Radio items are placed by their group and are not measured here.
QRect rectOf(const tcGuiObject *object)
{
    // Stays null for every kind not handled below, which sends those objects to the fallback that
    // uses their own width and height.
    const tcGuiImage *strip = nullptr;
    switch (object->kind()) {
    case tcGuiKind::Button:
        strip = static_cast<const tcGuiButton *>(object)->image();
        break;
    case tcGuiKind::CheckBox:
        strip = static_cast<const tcGuiCheckBox *>(object)->image();
        break;
    case tcGuiKind::Lamp:
        strip = static_cast<const tcGuiLamp *>(object)->image();
        break;
    case tcGuiKind::Knob:
        strip = static_cast<const tcGuiKnob *>(object)->lightImage();
        break;
    case tcGuiKind::Meter:
        strip = static_cast<const tcGuiMeter *>(object)->barImage();
        break;
    default:
        break;
    }
    // A non-null strip sets the size; the position still comes from the object itself.
    if (strip) {
        return QRect(object->x(), object->y(), strip->frameWidth(), strip->frameHeight());
    }
    return QRect(object->x(), object->y(), object->width(), object->height());
}

// Relative luminance and contrast ratio as the accessibility guidelines define them.
double luminance(QRgb colour)
{
    // Linearises one 0..255 channel. 255 gives 1.0. A small value such as 5 gives c of about
    // 0.0196, below 0.03928, so it takes the straight division (about 0.0015) instead of the power
    // curve.
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) +
           0.0722 * channel(qBlue(colour));
}

double contrast(QRgb a, QRgb b)
{
    const double x = luminance(a);
    const double y = luminance(b);
    // Putting the larger luminance on top makes the argument order irrelevant. The result runs
    // from 1 for equal colours to 21 for black against white: (1 + 0.05) / (0 + 0.05).
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// True only for kinds the layout checks measure. Containers, radio groups and radio items are left
// out of the fit and overlap checks.
bool measured(int kind)
{
    return kind != Container && kind != int(tcGuiKind::RadioItem) &&
           kind != int(tcGuiKind::RadioGroup);
}

} // namespace

class tst_DefaultSkin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void catalogueResolves_data();
    void catalogueResolves();
    void loadsCleanlyAndFitsTheScreen();
    void controlsDoNotOverlap();
    void everyPictureHasItsDoubleSize();
    void valueDisplaysKeepApart();
    void textReadsOnItsBackground();
    void skinStyleSheetShipsWithTheSkin();
    void dialogButtonsShowTheirWholeText_data();
    void dialogButtonsShowTheirWholeText();
    void fileDialogToolButtonsShowTheirIcons();

private:
    // Builds a fresh bench over the unpacked folder at the given scale. Returns null if loading
    // fails, which drops the bench and its messages.
    std::unique_ptr<QuietBench> load(double scale);
    tcSkinUnpacker m_unpacker;
    QTemporaryDir m_dir;
    QString m_folder;
    // The scale-1 bench made once in initTestCase and shared by every test that needs no other
    // scale.
    std::unique_ptr<QuietBench> m_bench;
};

void tst_DefaultSkin::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_folder = m_unpacker.makeTemporaryFolder(m_dir.path());
    // Unpacks the pack whose path the build passes in Q9_DEFAULT_SKIN_PACK. A non-zero result
    // stops the run before any bench is loaded.
    QCOMPARE(m_unpacker.unpack(QStringLiteral(Q9_DEFAULT_SKIN_PACK), m_folder), 0);
    m_bench = load(1.0);
    QVERIFY(m_bench);
}

void tst_DefaultSkin::cleanupTestCase()
{
    // The bench is released before the folder it was loaded from is removed.
    m_bench.reset();
    m_unpacker.removeTemporaryFolder();
}

std::unique_ptr<QuietBench> tst_DefaultSkin::load(double scale)
{
    auto bench = std::make_unique<QuietBench>(m_folder);
    // Both axes get the same factor.
    bench->setScale(scale, scale);
    if (bench->load() != 0) {
        return nullptr;
    }
    return bench;
}

void tst_DefaultSkin::catalogueResolves_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    for (const CatalogueName &entry : Catalogue) {
        // Each row is named after its control, so a failing row shows which name is missing or has
        // the wrong kind.
        QTest::newRow(entry.name) << QString::fromLatin1(entry.name) << entry.kind;
    }
}

void tst_DefaultSkin::catalogueResolves()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    // The name is turned into Latin-1 bytes for tcString; every catalogue name is plain ASCII.
    const tcString full(name.toLatin1().constData());
    if (kind == Container) {
        const tcSkinContainer *container = m_bench->findContainer(full);
        QVERIFY(container);
        // An empty container fails as well as a missing one.
        QVERIFY(!container->members.empty());
        // Decorations only: a control inside a container would get a prefixed name.
        for (const tcString &member : container->members) {
            const tcGuiObject *object = m_bench->findObject(member);
            QVERIFY(object);
            // Only labels and frames may sit in a container; any other kind fails.
            QVERIFY(object->kind() == tcGuiKind::Label || object->kind() == tcGuiKind::Frame);
        }
        return;
    }
    const tcGuiObject *object = m_bench->findObject(full);
    QVERIFY2(object, "missing from the skin");
    // Compared as ints, since Catalogue keeps kinds as int.
    QCOMPARE(int(object->kind()), kind);
}

void tst_DefaultSkin::loadsCleanlyAndFitsTheScreen()
{
    // Any line from the initTestCase load that contains ERROR or WARNING fails the test, and the
    // line itself is shown as the message.
    for (const std::string &line : m_bench->messages) {
        QVERIFY2(line.find("ERROR") == std::string::npos && line.find("WARNING") == std::string::npos,
                 line.c_str());
    }
    const QSize size = m_bench->windowSize();
    QVERIFY(size.width() <= 1366 && size.height() <= 768);
    // Both sides must also be multiples of 8; for example, 1360 passes and 1366 does not.
    QCOMPARE(size.width() % 8, 0);
    QCOMPARE(size.height() % 8, 0);
    const QRect window(QPoint(0, 0), size);
    for (const CatalogueName &entry : Catalogue) {
        const tcGuiObject *object = m_bench->findObject(std::string_view(entry.name));
        // Names that are not found are skipped here, because catalogueResolves reports them. Each
        // remaining measured control must lie wholly inside the window rectangle from (0, 0).
        if (object && measured(entry.kind)) {
            QVERIFY2(window.contains(rectOf(object)), entry.name);
        }
    }
}

void tst_DefaultSkin::controlsDoNotOverlap()
{
    // Every object the pointer reaches must be reachable: the first one created would take a
    // press meant for another lying over it.
    std::vector<const tcGuiObject *> pressable;
    for (const CatalogueName &entry : Catalogue) {
        const tcGuiObject *object = m_bench->findObject(std::string_view(entry.name));
        // Objects that take neither the left button nor the wheel may overlap others freely, so
        // they are left out.
        if (object && measured(entry.kind) && (object->takesLeft() || object->takesWheel())) {
            pressable.push_back(object);
        }
    }
    // Keeps the filter from emptying the list without notice, which would let the pair loop pass
    // with nothing checked.
    QVERIFY(pressable.size() > 40);
    // Checks each unordered pair once: n objects give n(n-1)/2 checks, for example 41 give 820.
    for (size_t i = 0; i < pressable.size(); ++i) {
        for (size_t j = i + 1; j < pressable.size(); ++j) {
            const QRect a = rectOf(pressable[i]);
            const QRect b = rectOf(pressable[j]);
            // QRect::intersects does not count rectangles that only touch along an edge, so
            // controls may sit flush against each other.
            QVERIFY2(!a.intersects(b), qPrintable(QStringLiteral("%1 and %2").arg(
                                          QString::fromUtf8(pressable[i]->name().text()),
                                          QString::fromUtf8(pressable[j]->name().text()))));
        }
    }
}

void tst_DefaultSkin::everyPictureHasItsDoubleSize()
{
    // A separate bench at scale 2, so the shared scale-1 bench stays as it was.
    const auto bench = load(2.0);
    QVERIFY(bench);
    int images = 0;
    for (const auto &object : bench->objects()) {
        if (object->kind() != tcGuiKind::Image) {
            continue;
        }
        const auto *image = static_cast<const tcGuiImage *>(object.get());
        QVERIFY2(!image->isNull(), qPrintable(image->file()));
        // Both the normal picture and its double-size companion must be loaded; a failure is
        // reported under the image's file name.
        QVERIFY2(!image->picture2x().isNull(), qPrintable(image->file()));
        ++images;
    }
    QVERIFY(images >= 10);
    // The window size at scale 2 must equal the size at scale 1.
    QCOMPARE(bench->windowSize(), m_bench->windowSize());
}

// Values side by side must not run into each other: at least 4 pixels between two displays.
void tst_DefaultSkin::valueDisplaysKeepApart()
{
    std::vector<const tcGuiObject *> displays;
    // Runs over every object the skin made, not only catalogue names, so displays missing from the
    // catalogue are checked too.
    for (const auto &object : m_bench->objects()) {
        // Templates are never shown.
        if (object->kind() == tcGuiKind::Display &&
            !QString::fromUtf8(object->name().text()).startsWith(QLatin1String("TPL_"))) {
            displays.push_back(object.get());
        }
    }
    // Guards against the filter matching too few displays for the check to mean anything.
    QVERIFY(displays.size() >= 20);
    for (size_t i = 0; i < displays.size(); ++i) {
        for (size_t j = i + 1; j < displays.size(); ++j) {
            // Grows the first rectangle by 4 on every side. A display covering x 0 to 49 becomes
            // -4 to 53, so a neighbour starting at x 54 (4 clear pixels) passes and one starting
            // at x 53 fails.
            const QRect a = rectOf(displays[i]).adjusted(-4, -4, 4, 4);
            QVERIFY2(!a.intersects(rectOf(displays[j])),
                     qPrintable(QStringLiteral("%1 and %2")
                                    .arg(QString::fromUtf8(displays[i]->name().text()),
                                         QString::fromUtf8(displays[j]->name().text()))));
        }
    }
}

// Text reads at 4.5:1 or more on what lies under it: a display's text on its box, a caption on
// the lightest panel surface (or a button's hovered face), the graph's labels on its gutter.
void tst_DefaultSkin::textReadsOnItsBackground()
{
    // Fixed colours used as the background for captions drawn on the panel or on a hovered button;
    // they are not read from the skin.
    constexpr QRgb LightestPanel = 0xFF1B2128;
    constexpr QRgb HoveredFace = 0xFF2B333C;
    constexpr double Least = 4.5;
    int checked = 0;
    for (const auto &object : m_bench->objects()) {
        const QString name = QString::fromUtf8(object->name().text());
        if (name.startsWith(QLatin1String("TPL_"))) {
            continue; // templates are never shown
        }
        // Defaults: the object's caption colour against the lightest panel. The cases below
        // replace one or both for kinds that draw on something else.
        QRgb text = object->captionColour();
        QRgb under = LightestPanel;
        switch (object->kind()) {
        case tcGuiKind::Display: {
            const auto *display = static_cast<const tcGuiDisplay *>(object.get());
            text = display->colour(tcGuiDisplay::Fg);
            under = display->colour(tcGuiDisplay::Bg);
            break;
        }
        case tcGuiKind::Button:
        case tcGuiKind::RadioItem:
            // Buttons and radio items keep their caption colour but are measured against the
            // hovered face.
            under = HoveredFace;
            break;
        case tcGuiKind::ApGraph: {
            const auto *graph = static_cast<const tcGuiApGraph *>(object.get());
            text = graph->graphColour(tcGuiGraph::GutterFg);
            under = graph->graphColour(tcGuiGraph::GutterBg);
            break;
        }
        default:
            // Other kinds count only if they have a caption; objects without one are skipped and
            // not counted.
            if (object->caption().isEmpty()) {
                continue;
            }
            break;
        }
        const double ratio = contrast(text, under);
        QVERIFY2(ratio >= Least,
                 qPrintable(QStringLiteral("%1: %2:1").arg(name).arg(ratio, 0, 'f', 2)));
        ++checked;
    }
    // Makes sure that enough objects were actually measured, not just skipped.
    QVERIFY(checked > 60);
}

// The dialogs take the panel's look from the skin's style sheet.
void tst_DefaultSkin::skinStyleSheetShipsWithTheSkin()
{
    // Expects the unpacked pack to hold skin.qss at the top of the folder.
    QFile sheet(m_folder + QStringLiteral("/skin.qss"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    const QByteArray text = sheet.readAll();
    QVERIFY(text.contains("QDialog"));
    QVERIFY(text.contains("dialogbuttonbox-buttons-have-icons: 0"));
}

void tst_DefaultSkin::dialogButtonsShowTheirWholeText_data()
{
    QTest::addColumn<int>("flags");
    // Two dialog set-ups: the file view alone, and one with all four views and actions, which
    // shows more buttons.
    QTest::newRow("files") << int(tcSkinDlg::FileView);
    QTest::newRow("files and folders, packer")
        << int(tcSkinDlg::FileView | tcSkinDlg::FolderView | tcSkinDlg::Packing |
               tcSkinDlg::Unpacking);
}

void tst_DefaultSkin::dialogButtonsShowTheirWholeText()
{
    // The skin's style sheet dresses every dialog of the program; a button narrower than its
    // text cuts the text off ("how Folder").
    QFETCH(int, flags);
    // Applied to the whole application, so it reaches every dialog; cleared again at the end of
    // the test.
    qApp->setStyleSheet(QStringLiteral("file:///") + m_folder + QStringLiteral("/skin.qss"));
    {
        // The inner scope destroys the dialog before the style sheet is cleared.
        tcSkinDlg dialog(nullptr, flags, m_dir.path(), m_dir.path());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        int shown = 0;
        for (const QPushButton *button : dialog.findChildren<QPushButton *>()) {
            if (!button->isVisible()) {
                continue;
            }
            ++shown;
            // A button narrower than its size hint cuts off its text; the message gives the text,
            // the width and the hint.
            QVERIFY2(button->width() >= button->sizeHint().width(),
                     qPrintable(QStringLiteral("%1: %2 < %3")
                                    .arg(button->text())
                                    .arg(button->width())
                                    .arg(button->sizeHint().width())));
        }
        // At least two visible buttons, so the check cannot pass on an empty dialog.
        QVERIFY(shown >= 2);
    }
    qApp->setStyleSheet(QString());
}

void tst_DefaultSkin::fileDialogToolButtonsShowTheirIcons()
{
    // The padding of word buttons left the file dialog's small tool buttons no room: they
    // stood empty.
    qApp->setStyleSheet(QStringLiteral("file:///") + m_folder + QStringLiteral("/skin.qss"));
    {
        QFileDialog dialog(nullptr, QStringLiteral("Open"), m_dir.path());
        // Without the native dialog, Qt builds the dialog from its own widgets, so the tool
        // buttons exist as children and the style sheet applies to them.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        int shown = 0;
        for (QToolButton *button : dialog.findChildren<QToolButton *>()) {
            // Hidden buttons and buttons without an icon have nothing to draw, so they are
            // skipped.
            if (!button->isVisible() || button->icon().isNull()) {
                continue;
            }
            ++shown;
            // Its icon drawn: the button looks different without it.
            const QImage withIcon = button->grab().toImage();
            const QIcon icon = button->icon();
            // Captures the same button without its icon and then puts the icon back, so later
            // grabs and the dialog are unchanged.
            button->setIcon(QIcon());
            const QImage without = button->grab().toImage();
            button->setIcon(icon);
            // Equal images mean the icon left no visible mark; the message names the button by its
            // object name.
            QVERIFY2(withIcon != without, qPrintable(button->objectName()));
        }
        // At least four tool buttons with icons must have been checked.
        QVERIFY(shown >= 4);
    }
    qApp->setStyleSheet(QString());
}

QTEST_MAIN(tst_DefaultSkin)
#include "tst_defaultSkin.moc"
