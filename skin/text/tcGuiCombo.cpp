/*
 * Runs a combo: loading, mouse and key handling for its two-half button, the auto-roll that tick
 * drives while a press is held, the drop-down list, and painting. A press on the button arms it
 * and records the half it is on. Dragging off the button disarms it and coming back rearms it.
 * Release steps once (ROLL, USER) or opens the pop-up (DROP). While armed with the mode flag on,
 * tick raises m_roll and steps by rollStep. A ROLL index change goes to the owner through
 * m_selected with m_owner and m_controlId. USER never moves the index; it only reports the step.
 */
#include "tcGuiCombo.h"

#include "tcBench.h"
#include "tcComboPopup.h"
#include "tcDisplayEditDlg.h"
#include "tcGuiImage.h"
#include "tcSkinTables.h"

#include <QPainter>

#include <algorithm>
#include <climits>
#include <cstring>

tcGuiCombo::tcGuiCombo(tcBench *bench, const tcString &name)
    : tcGuiObject(bench, name, tcGuiKind::Combo)
{
    // Default size before loading; postLoad replaces the height with the button image's frame
    // height when there is an image.
    m_width = 50;
    m_height = 20;
}

tcGuiCombo::~tcGuiCombo()
{
    // The pop-up is a window of the host; it goes with the combo that fills it.
    delete m_popup.data();
}

std::unique_ptr<tcGuiObject> tcGuiCombo::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiCombo::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    // The base copies the shared appearance first. The kind check makes the static_cast below
    // valid, and copying from itself is skipped.
    if (&from == this || from.kind() != m_kind) {
        return;
    }
    const auto &other = static_cast<const tcGuiCombo &>(from);
    m_type = other.m_type;
    m_listFont = other.m_listFont;
    m_colours = other.m_colours;
    m_rows = other.m_rows;
    m_reverse = other.m_reverse;
    m_edit = other.m_edit;
    m_buttonImage = other.m_buttonImage;
}

void tcGuiCombo::setImage(tcGuiImage *image)
{
    m_buttonImage = image;
}

void tcGuiCombo::setCaptionX(int n)
{
    tcGuiObject::setCaptionX(n);
    // Marks the position as given by the skin, so that postLoad keeps it instead of putting the
    // default (0, -12).
    m_captionXGiven = true;
}

void tcGuiCombo::setCaptionY(int n)
{
    tcGuiObject::setCaptionY(n);
    m_captionYGiven = true;
}

int tcGuiCombo::typeOf(const char *keyword)
{
    // The index of the keyword is the Type value (DROP 0, ROLL 1, USER 2), in the enum's order;
    // the match is exact and case-sensitive.
    static const char *const names[] = {"DROP", "ROLL", "USER"};
    for (int i = 0; i < int(std::size(names)); ++i) {
        if (std::strcmp(keyword, names[i]) == 0) {
            return i;
        }
    }
    return -1;
}

void tcGuiCombo::postLoad()
{
    tcGuiObject::postLoad();
    // Without a list font from the skin, the bench's named font is used.
    if (!m_listFont && m_bench) {
        m_listFont = m_bench->findFont("KWGUI_HFONT");
    }
    if (m_buttonImage) {
        m_buttonImage->postLoad();
        // Without an image m_buttonWidth stays 0, and onButton then accepts only the column x ==
        // m_x + m_width.
        m_buttonWidth = m_buttonImage->frameWidth();
        m_height = m_buttonImage->frameHeight();
    }
    if (!m_captionXGiven) {
        m_captionX = 0;
    }
    if (!m_captionYGiven) {
        m_captionY = -12;
    }
    // Runs after the height is taken from the image, so that the object rectangle and the caption
    // follow it.
    computeObjectRect();
    // Measured as it is drawn (top left), so that a repaint covers the drawn caption.
    measureCaption(AlignLeftFlag | AlignTopFlag);
}

void tcGuiCombo::setItems(std::vector<tcString> items)
{
    m_items = std::move(items);
    // Keeps the index inside the new list without telling the owner: index 7 with 3 items becomes
    // 2; an empty list gives max(-1, 0) = 0.
    m_index = std::clamp(m_index, 0, std::max(itemCount() - 1, 0));
    repaintIfVisible();
}

void tcGuiCombo::setIndex(int n, bool notify)
{
    if (m_items.empty()) {
        return;
    }
    n = std::clamp(n, 0, itemCount() - 1);
    // The same index sends no notification and no repaint, so a repeated selection is not echoed
    // to the owner.
    if (n == m_index) {
        return;
    }
    m_index = n;
    // With notify false the owner can set the index without being called back.
    if (notify && m_selected) {
        m_selected(m_owner, m_controlId, n);
    }
    repaintIfVisible();
}

void tcGuiCombo::setUserText(const tcString &text)
{
    // Only a USER combo shows this text; other types ignore it.
    if (m_type != User || text == m_userText) {
        return;
    }
    m_userText = text;
    repaintIfVisible();
}

bool tcGuiCombo::onButton(int x, int y) const
{
    // Every bound is inclusive, so the right and bottom edge pixels count as on the button.
    return m_visible && x >= m_x + m_width - m_buttonWidth && x <= m_x + m_width && y >= m_y &&
           y <= m_y + m_height;
}

int tcGuiCombo::halfOf(int x, int y) const
{
    if (!onButton(x, y)) {
        return 0;
    }
    // The middle row belongs to both halves; the upper one is tested first.
    return y <= m_y + m_height / 2 ? -1 : 1;
}

void tcGuiCombo::hover(int x, int y, int)
{
    if (!m_visible) {
        return;
    }
    const int half = halfOf(x, y);
    const bool hovered = half != 0;
    const bool upper = half < 0;
    const bool lower = half > 0;
    // Repaints only when the hover state changes, not on every move.
    if (hovered != m_hovered || upper != m_upper || lower != m_lower) {
        m_hovered = hovered;
        m_upper = upper;
        m_lower = lower;
        repaint();
    }
}

bool tcGuiCombo::pressLeft(int x, int y)
{
    const int half = halfOf(x, y);
    if (half == 0 || inputBlocked()) {
        return false;
    }
    m_upper = half < 0;
    m_lower = half > 0;
    // A new press restarts the roll counter, so the auto-roll delay begins again.
    m_roll = 0;
    m_armed = true;
    m_pressed = true;
    m_hovered = true;
    repaint();
    // Animation is requested only when tick would act: armed, mode flag on, and type ROLL or USER.
    if (animating()) {
        requestAnimation();
    }
    return true;
}

void tcGuiCombo::drag(int x, int y, int)
{
    if (!m_pressed) {
        return;
    }
    const bool on = onButton(x, y);
    // Leaving the button disarms it, which stops tick rolling. Coming back rearms it with the
    // counter at 0, so the delay starts over.
    if (m_armed && !on) {
        m_armed = false;
        repaint();
    } else if (!m_armed && on) {
        m_armed = true;
        m_roll = 0;
        repaint();
        if (animating()) {
            requestAnimation();
        }
    }
}

// Counter 1 to 4 gives 0, 5 to 14 gives 1, 15 to 24 gives 5, and 25 on gives 10.
int tcGuiCombo::rollStep(int counter)
{
    if (counter < RollStartTicks) {
        return 0;
    }
    if (counter < 15) {
        return 1;
    }
    return counter < 25 ? 5 : 10;
}

void tcGuiCombo::roll(int step)
{
    if (m_type == Roll) {
        if (m_items.empty()) {
            return;
        }
        // Summed in long long and clamped to the list: index 2 of 4 items with step 10 gives 3,
        // with step -10 gives 0. At an end nothing is reported.
        const long long next = std::clamp<long long>((long long)m_index + step, 0, itemCount() - 1);
        if (int(next) != m_index) {
            m_index = int(next);
            repaint();
            if (m_selected) {
                m_selected(m_owner, m_controlId, m_index);
            }
        }
    } else if (m_type == User && step != 0 && m_selected) {
        // The step itself is the reported value (for example -5). A zero step is not reported.
        m_selected(m_owner, m_controlId, step);
    }
}

bool tcGuiCombo::animating() const
{
    return m_armed && m_modeFlag && (m_type == Roll || m_type == User);
}

void tcGuiCombo::tick()
{
    if (!m_armed || !m_modeFlag || (m_type != Roll && m_type != User)) {
        return;
    }
    ++m_roll;
    int step = rollStep(m_roll);
    // The upper half lowers the index and m_reverse flips the sign. For example, upper half, not
    // reversed, counter 16 gives -5.
    if (m_upper) {
        step = -step;
    }
    if (m_reverse) {
        step = -step;
    }
    roll(step);
}

void tcGuiCombo::release(int x, int y)
{
    // Disarming first stops tick from rolling further.
    m_armed = false;
    m_pressed = false;
    if (onButton(x, y)) {
        // One step on release when the mode flag is off or the hold lasted at most RollStartTicks
        // ticks. A longer ROLL or USER hold ends with the steps tick has already made.
        if ((m_type == Roll || m_type == User) && (!m_modeFlag || m_roll <= RollStartTicks)) {
            int step = m_upper ? -1 : 1;
            if (m_reverse) {
                step = -step;
            }
            roll(step);
        } else if (m_type == Drop && hostWidget()) {
            openPopup();
        }
    }
    // Hover is cleared even if the pointer is still on the button; the next hover sets it again.
    m_hovered = false;
    m_upper = false;
    m_lower = false;
    repaint();
}

void tcGuiCombo::openPopup()
{
    QWidget *host = hostWidget();
    // The pop-up is made once and reused; QPointer turns null if it is destroyed, and then a new
    // one is made.
    if (!m_popup) {
        m_popup = new tcComboPopup(host, this);
    }
    tcComboPopup::Settings settings;
    // Skin coordinates are scaled to host pixels through the bench; without a bench they are used
    // as they are.
    const auto scaleX = [this](int n) { return m_bench ? m_bench->scaleX(n) : n; };
    const auto scaleY = [this](int n) { return m_bench ? m_bench->scaleY(n) : n; };
    settings.x = scaleX(m_x);
    settings.y = scaleY(m_y + m_height);
    // The width and row height are differences of scaled edges, so they match the drawn combo. The
    // row height is at least 1.
    settings.width = scaleX(m_x + m_width) - settings.x;
    settings.rowHeight = std::max(scaleY(m_y + m_height) - scaleY(m_y), 1);
    settings.rows = m_rows;
    settings.items = m_items;
    settings.selected = m_index;
    settings.buttonWidth = m_buttonWidth;
    settings.font = m_listFont;
    settings.colours = m_colours;
    settings.buttonImage = m_buttonImage;
    m_popup->open(settings);
}

tcComboPopup *tcGuiCombo::popup() const
{
    return m_popup.data();
}

void tcGuiCombo::hide()
{
    // Hiding the combo also closes its list.
    if (m_popup) {
        m_popup->hide();
    }
    tcGuiObject::hide();
}

bool tcGuiCombo::takesDoubleClick() const
{
    return m_edit.editable || m_edit.doubleClickable;
}

bool tcGuiCombo::tracksHover() const
{
    return true;
}

void tcGuiCombo::doubleClick(int x, int)
{
    // A double click on the button area or right of it is ignored; only the text part opens the
    // edit box.
    if (!m_visible || x >= m_x + m_width - m_buttonWidth) {
        return;
    }
    if (!inputBlocked()) {
        tcDisplayEditDlg::doubleClick(*this, m_edit, m_edited, m_doubleClicked);
    }
}

bool tcGuiCombo::takesKeySteps() const
{
    return true;
}

void tcGuiCombo::keyStep(int steps, int)
{
    // A step up is a click on the upper half of the button.
    if (inputBlocked() || steps == 0) {
        return;
    }
    // A step up acts as the upper half (-1). DROP goes through setIndex, which clamps and
    // notifies; the others go through roll.
    int step = steps > 0 ? -1 : 1;
    if (m_reverse) {
        step = -step;
    }
    if (m_type == Drop) {
        setIndex(m_index + step, true);
    } else {
        roll(step);
    }
}

void tcGuiCombo::paint(QPainter &painter)
{
    if (!m_visible) {
        return;
    }
    painter.save();
    painter.setClipRect(m_objectRect);
    if (m_listFont) {
        painter.setFont(m_listFont->font);
    }
    painter.fillRect(m_objectRect, QColor::fromRgba(m_colours.value[tcListColours::Bg]));
    painter.setPen(QColor::fromRgba(m_colours.value[tcListColours::Fg]));
    // USER shows its own text. Other types show the selected item, or nothing when the index is
    // out of range, as with an empty list.
    const tcString &text =
        m_type == User
            ? m_userText
            : (m_index >= 0 && m_index < itemCount() ? m_items[size_t(m_index)] : tcString());
    // The text starts 3 pixels in and stops at the button; the width is clamped at 0.
    painter.drawText(QRect(m_x + 3, m_y, std::max(m_width - 3 - m_buttonWidth, 0), m_height),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromUtf8(text.text(), text.length()));
    if (m_buttonImage) {
        // Frame 0 at rest, 1 or 2 when hovered on the upper or lower half, and 3 or 4 when armed.
        int frame = 0;
        if (m_armed) {
            frame = m_upper ? 3 : 4;
        } else if (m_hovered) {
            frame = m_upper ? 1 : 2;
        }
        m_buttonImage->drawFrame(painter, frame, m_x + m_width - m_buttonWidth, m_y);
    }
    painter.restore();
    // The caption is drawn in the list's foreground colour. The stored caption colour is put back
    // afterwards.
    const QRgb captionColour = m_captionColour;
    m_captionColour = m_colours.value[tcListColours::Fg];
    drawCaption(painter, AlignLeftFlag | AlignTopFlag, 0, 0, 0);
    m_captionColour = captionColour;
    drawFocusMark(painter);
}
