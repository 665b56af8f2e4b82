/*
 * Holds the base behaviour every skin object kind shares: the bench owns the objects, the host
 * widget routes mouse and keys to them through the bench, and they draw themselves when the bench
 * paints. Most virtuals here are inert defaults that kinds override; the real work is the caption,
 * which is measured into m_captionRect at post-load and on each caption change and then drawn line
 * by line. Decorations (a frame and labels drawn around an object) are painted against one
 * per-thread budget and depth opened by tcDecorationPass. Each visible change goes to the bench
 * twice: as an area to repaint and as a change for its observer.
 */
#include "tcGuiObject.h"

#include "tcBench.h"
#include "tcGuiFrame.h"
#include "tcGuiImage.h"
#include "tcGuiLabel.h"
#include "tcSkinTables.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTransform>

#include <atomic>
#include <optional>

namespace {
// Read and written through atomics so the start-up option can be set from any thread while
// painting reads it.
std::atomic<bool> g_debugCaptions{false};

// Painting runs on the user-interface thread; the counters are per thread all the same, so that
// a picture painted elsewhere has its own budget.
thread_local int t_passes = 0;
thread_local int t_decorationsLeft = 0;
thread_local int t_decorationDepth = 0;

// Spends one unit of the current pass's budget; false once the pass has drawn MaxPerPaint
// decorations, and every later call in that pass is false too.
bool takeDecoration()
{
    if (t_decorationsLeft <= 0) {
        return false;
    }
    --t_decorationsLeft;
    return true;
}

// With no skin font the toolkit's default font measures and draws the caption.
QFont fontOf(const tcSkinFont *font)
{
    return font ? font->font : QFont();
}
} // namespace

// Only the outermost pass on a thread refills the budget; a pass opened inside another shares the
// budget already partly spent.
tcDecorationPass::tcDecorationPass()
{
    if (t_passes++ == 0) {
        t_decorationsLeft = MaxPerPaint;
    }
}

tcDecorationPass::~tcDecorationPass()
{
    --t_passes;
}

tcGuiObject::tcGuiObject(tcBench *bench, const tcString &name, tcGuiKind kind)
    : m_bench(bench), m_name(name), m_kind(kind)
{}

tcGuiObject::~tcGuiObject() = default;

std::unique_ptr<tcGuiObject> tcGuiObject::clone(tcBench *) const
{
    return nullptr;
}

tcGuiObject *tcGuiObject::parentObject() const
{
    return nullptr;
}

int tcGuiObject::parentKind() const
{
    return 2;
}

QWidget *tcGuiObject::hostWidget() const
{
    return m_host;
}

// The focus image's own size fills in whatever the skin left out, so a skin can give only a width
// and keep the image's height. The object rectangle is computed before the caption is measured,
// because an empty caption takes the object rectangle as its own.
void tcGuiObject::postLoad()
{
    if (m_focus.enabled && m_focus.image) {
        m_focus.image->postLoad();
        if (!m_focus.widthGiven) {
            m_focus.width = m_focus.image->width();
        }
        if (!m_focus.heightGiven) {
            m_focus.height = m_focus.image->height();
        }
    }
    m_loaded = true;
    // Kinds that draw no text keep a null font; a font set by the skin is never replaced.
    if (showsText() && !m_font && m_bench) {
        m_font = m_bench->findFont(defaultFontName());
    }
    computeObjectRect();
    measureCaption(m_alignment);
}

void tcGuiObject::computeObjectRect()
{
    m_objectRect = QRect(m_x, m_y, m_width, m_height);
}

// Repaints and notifies only on an actual change, so repeated show(true) calls cost nothing.
void tcGuiObject::show(bool on)
{
    if (!on) {
        hide();
        return;
    }
    if (!m_visible) {
        m_visible = true;
        repaint();
        changed(tcObjectChange::Visible);
    }
}

void tcGuiObject::hide()
{
    // The area is invalidated after the flag is cleared, so the bench repaints whatever lies
    // beneath the object without it.
    if (m_visible) {
        m_visible = false;
        repaint();
        changed(tcObjectChange::Visible);
    }
}

// Both the old and the new caption areas must be repainted: the first repaint invalidates the
// rectangle measured for the old text, the second the one measured for the new text.
void tcGuiObject::setCaption(const tcString &text)
{
    if (text == m_caption) {
        return;
    }
    m_caption = text;
    if (m_visible) {
        repaint();
    }
    measureCaption(m_alignment);
    if (m_visible) {
        repaint();
    }
    changed(tcObjectChange::Text);
}

void tcGuiObject::setImageIndex(int) {}

void tcGuiObject::setImage(tcGuiImage *) {}

void tcGuiObject::setX(int n)
{
    m_x = n;
}

void tcGuiObject::setY(int n)
{
    m_y = n;
}

void tcGuiObject::setHeight(int n)
{
    m_height = n;
}

void tcGuiObject::setWidth(int n)
{
    m_width = n;
}

void tcGuiObject::setCaptionX(int n)
{
    m_captionX = n;
}

void tcGuiObject::setCaptionY(int n)
{
    m_captionY = n;
}

void tcGuiObject::setCaptionWidth(int n)
{
    m_captionWidth = n;
}

void tcGuiObject::setCaptionHeight(int n)
{
    m_captionHeight = n;
}

// The right and bottom edges count as inside: an object at x 10 with width 100 contains x 110.
// Hidden objects contain nothing.
bool tcGuiObject::contains(int x, int y) const
{
    return m_visible && x >= m_x && x <= m_x + m_width && y >= m_y && y <= m_y + m_height;
}

bool tcGuiObject::pressLeft(int, int)
{
    return false;
}

// A released button drops the hover look only when the pointer was let go outside the object.
void tcGuiObject::release(int x, int y)
{
    if (m_hovered && takesLeft() && tracksHover()) {
        m_hovered = contains(x, y);
        if (!m_hovered) {
            repaint();
        }
    }
}

bool tcGuiObject::pressRight(int, int)
{
    return false;
}

void tcGuiObject::releaseRight(int x, int y)
{
    if (m_hovered && takesRight() && tracksHover()) {
        m_hovered = contains(x, y);
        if (!m_hovered) {
            repaint();
        }
    }
}

void tcGuiObject::drag(int, int, int) {}

// Repaints only when the pointer crosses the object's edge, not on every move inside it.
void tcGuiObject::hover(int x, int y, int)
{
    if (!tracksHover()) {
        return;
    }
    const bool inside = contains(x, y);
    if (inside != m_hovered) {
        m_hovered = inside;
        repaint();
    }
}

void tcGuiObject::wheel(int, int) {}

void tcGuiObject::doubleClick(int, int) {}

bool tcGuiObject::takesLeft() const
{
    return true;
}

bool tcGuiObject::takesRight() const
{
    return false;
}

bool tcGuiObject::takesWheel() const
{
    return false;
}

bool tcGuiObject::takesDoubleClick() const
{
    return false;
}

bool tcGuiObject::tracksHover() const
{
    return false;
}

bool tcGuiObject::singleClickSelects() const
{
    return m_singleClick;
}

int tcGuiObject::minimum() const
{
    return m_minimum;
}

int tcGuiObject::maximum() const
{
    return m_maximum;
}

void tcGuiObject::setModeFlag(bool on)
{
    m_modeFlag = on;
}

void tcGuiObject::tick() {}

bool tcGuiObject::animating() const
{
    return false;
}

void tcGuiObject::requestAnimation()
{
    if (m_bench) {
        m_bench->requestAnimation();
    }
}

bool tcGuiObject::isMarked() const
{
    return m_focus.marked;
}

void tcGuiObject::setMarked(bool on)
{
    m_focus.marked = on;
    repaint();
}

bool tcGuiObject::isNavigable() const
{
    return false;
}

void tcGuiObject::navStep(int) {}

void tcGuiObject::setCoarse(bool) {}

bool tcGuiObject::takesKeySteps() const
{
    return takesWheel();
}

void tcGuiObject::keyStep(int steps, int modifiers)
{
    wheel(steps, modifiers);
}

bool tcGuiObject::keyActivate()
{
    return false;
}

// Moves to the position of the range's end as a drag would; for a range of 0 to 127, End moves to
// 127. A blocked control or a kind with no value of its own leaves the key unused.
bool tcGuiObject::keyHomeEnd(bool end)
{
    int value = 0;
    int minimum = 0;
    int maximum = 0;
    if (inputBlocked() || !ownValue(value, minimum, maximum)) {
        return false;
    }
    moveTo(end ? maximum : minimum);
    return true;
}

bool tcGuiObject::openEditor(const QString &)
{
    return false;
}

bool tcGuiObject::takesFocus() const
{
    switch (m_kind) {
    case tcGuiKind::Button:
    case tcGuiKind::NavButton:
    case tcGuiKind::CheckBox:
    case tcGuiKind::Knob:
    case tcGuiKind::NavKnob:
    case tcGuiKind::NavKnombo:
    case tcGuiKind::Slider:
    case tcGuiKind::Combo:
    case tcGuiKind::Listbox:
    case tcGuiKind::RadioItem:
    case tcGuiKind::Meter:
        return true;
    case tcGuiKind::Display:
        // A display that only shows a value is read, not operated.
        return takesDoubleClick();
    default:
        return false;
    }
}

// Every kind has a role here; NoRole is left for codes outside the kinds.
QAccessible::Role tcGuiObject::accessRole() const
{
    switch (m_kind) {
    case tcGuiKind::Label:
    case tcGuiKind::Display:
    case tcGuiKind::Lamp: // read as a text ("Limiting"): readers know no lamps
        return QAccessible::StaticText;
    case tcGuiKind::Frame:
        return QAccessible::Grouping;
    case tcGuiKind::Image:
    case tcGuiKind::ApGraph:
    case tcGuiKind::DynGraph:
        return QAccessible::Graphic;
    case tcGuiKind::Button:
    case tcGuiKind::NavButton:
        return QAccessible::Button;
    case tcGuiKind::CheckBox:
        return QAccessible::CheckBox;
    case tcGuiKind::Knob:
    case tcGuiKind::NavKnob:
    case tcGuiKind::NavKnombo:
        return QAccessible::Dial;
    case tcGuiKind::Slider:
        return QAccessible::Slider;
    case tcGuiKind::Combo:
        return QAccessible::ComboBox;
    case tcGuiKind::Listbox:
        return QAccessible::List;
    case tcGuiKind::RadioGroup:
        return QAccessible::Grouping;
    case tcGuiKind::RadioItem:
        return QAccessible::RadioButton;
    case tcGuiKind::Meter:
        return QAccessible::ProgressBar;
    case tcGuiKind::GrHistory:
        return QAccessible::Chart;
    }
    return QAccessible::NoRole;
}

bool tcGuiObject::ownValue(int &, int &, int &) const
{
    return false;
}

void tcGuiObject::moveTo(int) {}

int tcGuiObject::checkState() const
{
    return -1;
}

void tcGuiObject::changed(tcObjectChange what)
{
    if (m_bench) {
        m_bench->objectChanged(*this, what);
    }
}

bool tcGuiObject::inputBlocked() const
{
    return m_bench && m_bench->inputBlocked(m_controlId);
}

void tcGuiObject::paint(QPainter &painter)
{
    drawFocusMark(painter);
}

QStringList tcGuiObject::captionLines() const
{
    return QString::fromUtf8(m_caption.text(), m_caption.length()).split(QLatin1Char('\n'));
}

// Keeps the remainder of a division by 90, with the C++ sign of the dividend: 135 gives 45, -100
// gives -10, and 180 or 270 give 0. Only 90 and -90 survive whole.
int tcGuiObject::reducedAngle(int angle)
{
    if (angle == 0 || angle == 90 || angle == -90) {
        return angle;
    }
    return angle % 90;
}

// Three cases: an empty caption covers the object rectangle; a caption given both a width and a
// height uses that fixed box; any other caption is the union of each line's bounding box, one line
// spacing apart, turned about the caption origin by the font angle.
void tcGuiObject::measureCaption(int alignment)
{
    if (m_caption.isEmpty()) {
        m_captionRect = m_objectRect;
        return;
    }
    if (m_captionWidth != 0 && m_captionHeight != 0) {
        m_captionRect = QRect(m_x + m_captionX, m_y + m_captionY, m_captionWidth, m_captionHeight);
        return;
    }
    const QFontMetrics metrics(fontOf(m_font));
    const int lineSpacing = m_font ? m_font->lineSpacing : metrics.lineSpacing();
    const int originX = m_x + m_captionX;
    const int originY = m_y + m_captionY;
    QRect united;
    int offset = 0;
    for (const QString &line : captionLines()) {
        const QRect box(originX, originY + offset, m_width, m_height);
        // Each line is measured as a single line in a box the size of the object, matching how
        // drawCaption draws lines one by one.
        united |= metrics.boundingRect(box, alignment | TextSingleLineFlag, line);
        offset += lineSpacing;
    }
    const int angle = reducedAngle(m_font ? m_font->angle : 0);
    if (angle != 0) {
        QTransform turn;
        turn.translate(originX, originY);
        // The turn is the reverse of the font angle: 90 turns by 270, -90 by 90.
        turn.rotate((360 - angle) % 360);
        united = turn.mapRect(united.translated(-originX, -originY));
    }
    m_captionRect = united;
}

// dip is added to both axes together with the offsets dx and dy, so the caption and its debug
// outline shift as one.
void tcGuiObject::drawCaption(QPainter &painter, int alignment, int dip, int dx, int dy)
{
    if (m_caption.isEmpty()) {
        return;
    }
    const int angle = reducedAngle(m_font ? m_font->angle : 0);
    painter.save();
    painter.setPen(QColor::fromRgba(m_captionColour));
    painter.setFont(fontOf(m_font));
    painter.setBackgroundMode(Qt::TransparentMode);
    // A fixed box with no angle is drawn in one call with the alignment alone; every other caption
    // is drawn line by line from the turned origin, with the text flags added to each line.
    if (angle == 0 && m_captionWidth != 0 && m_captionHeight != 0) {
        painter.drawText(m_captionRect.translated(dip + dx, dip + dy), alignment,
                         QString::fromUtf8(m_caption.text(), m_caption.length()));
    } else {
        const int lineSpacing = m_font ? m_font->lineSpacing : painter.fontMetrics().lineSpacing();
        painter.translate(m_x + m_captionX + dip + dx, m_y + m_captionY + dip + dy);
        painter.rotate((360 - angle) % 360);
        int offset = 0;
        for (const QString &line : captionLines()) {
            painter.drawText(QRect(0, offset, m_width, m_height), alignment | m_textFlags, line);
            offset += lineSpacing;
        }
    }
    painter.restore();
    if (g_debugCaptions.load()) {
        painter.save();
        painter.setPen(Qt::cyan);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_captionRect.translated(dip + dx, dip + dy));
        painter.restore();
    }
}

void tcGuiObject::drawFocusMark(QPainter &painter)
{
    if (!m_focus.marked || !m_focus.enabled) {
        return;
    }
    const QRect mark(m_x + m_focus.x, m_y + m_focus.y, m_focus.width, m_focus.height);
    if (m_focus.image) {
        m_focus.image->drawScaled(painter, mark);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor::fromRgba(m_focus.colour), m_focus.lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(mark, m_focus.radius, m_focus.radius);
    painter.restore();
}

// Decorations are placed relative to this object's position plus the offset, and each frame or
// label drawn takes one unit of the budget.
void tcGuiObject::drawDecorations(QPainter &painter, int dx, int dy)
{
    // A skin can make decorations refer to each other through "inherit": drawing stops at the
    // first repetition, below a fixed depth and when the paint's budget is spent, so that shared
    // or chained decorations cannot multiply the work or exhaust the stack.
    if (m_drawingDecorations || t_decorationDepth >= tcDecorationPass::MaxDepth) {
        return;
    }
    // An object painted on its own opens its own pass here so that it too has a budget; within a
    // bench paint the open pass is reused.
    std::optional<tcDecorationPass> ownPass;
    if (t_passes == 0) {
        ownPass.emplace();
    }
    m_drawingDecorations = true;
    ++t_decorationDepth;
    if (m_frame && takeDecoration()) {
        m_frame->paintAt(painter, dx + m_x, dy + m_y);
    }
    for (tcGuiLabel *label : m_labels) {
        if (!takeDecoration()) {
            break;
        }
        label->paintAt(painter, dx + m_x, dy + m_y);
    }
    --t_decorationDepth;
    m_drawingDecorations = false;
}

// Copying onto itself does nothing. The font, frame, labels and focus image are pointers, so both
// objects then share them. The name, visibility, control id, owner and bench are not copied.
void tcGuiObject::copyAppearance(const tcGuiObject &from)
{
    if (&from == this) {
        return;
    }
    m_x = from.m_x;
    m_y = from.m_y;
    m_width = from.m_width;
    m_height = from.m_height;
    m_caption = from.m_caption;
    m_captionX = from.m_captionX;
    m_captionY = from.m_captionY;
    m_captionWidth = from.m_captionWidth;
    m_captionHeight = from.m_captionHeight;
    m_captionColour = from.m_captionColour;
    m_font = from.m_font;
    m_alignment = from.m_alignment;
    m_modeFlag = from.m_modeFlag;
    m_focus = from.m_focus;
    m_frame = from.m_frame;
    m_labels = from.m_labels;
    m_dip = from.m_dip;
}

bool tcGuiObject::showsText() const
{
    return true;
}

const char *tcGuiObject::defaultFontName() const
{
    return "KWGUI_HFONT";
}

// The focus mark counts even when it is not shown, so that clearing the mark repaints where it
// was. The mark grows by half its pen width plus one: a line width of 2 widens it by 2 on each
// side.
QRect tcGuiObject::repaintRect() const
{
    QRect area = m_objectRect | m_captionRect;
    if (m_focus.enabled) {
        const int pen = m_focus.lineWidth / 2 + 1;
        area |= QRect(m_x + m_focus.x, m_y + m_focus.y, m_focus.width, m_focus.height)
                    .adjusted(-pen, -pen, pen, pen);
    }
    return area;
}

// Without a bench there is nowhere to send the area, and nothing is repainted.
void tcGuiObject::repaint()
{
    if (m_bench) {
        m_bench->invalidate(repaintRect());
    }
}

void tcGuiObject::setDebugCaptions(bool on)
{
    g_debugCaptions.store(on);
}

bool tcGuiObject::debugCaptions()
{
    return g_debugCaptions.load();
}
