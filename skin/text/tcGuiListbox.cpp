/*
 * Implements a skinned list box of text rows that the owner fills with setItems and that reports
 * choices through the selection-changed or item-toggled callbacks. postLoad derives the row height
 * from the item font, the number of whole rows shown and the width of the text column left of the
 * scroll rail, using the size the box has when it runs; hit tests, scrolling and painting all rely
 * on those derived values. A press on the rail starts a thumb drag that drag turns into a new
 * first row through tcListRail. With single-click set, a press on a row is held until release,
 * which passes it to doubleClick; doubleClick then selects the row or switches it, depending on
 * the mode.
 */
#include "tcGuiListbox.h"

#include "tcBench.h"
#include "tcGuiImage.h"
#include "tcListRail.h"
#include "tcSkinTables.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

tcGuiListbox::tcGuiListbox(tcBench *bench, const tcString &name)
    : tcGuiObject(bench, name, tcGuiKind::Listbox)
{
    m_width = 50;
    m_height = 20;
}

std::unique_ptr<tcGuiObject> tcGuiListbox::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiListbox::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    // The base class copies the shared look first; the list-specific parts are copied only from
    // another list box, and copying from itself does nothing.
    if (&from == this || from.kind() != m_kind) {
        return;
    }
    const auto &other = static_cast<const tcGuiListbox &>(from);
    m_mode = other.m_mode;
    m_singleClick = other.m_singleClick;
    m_itemFont = other.m_itemFont;
    // The inherited look covers the eight text and row colours; the scroll rail keeps its own.
    for (int i = 0; i < tcListColours::BgRail; ++i) {
        m_colours.value[i] = other.m_colours.value[i];
    }
    // Both list boxes then point at the same rail image object.
    m_railImage = other.m_railImage;
}

void tcGuiListbox::setImage(tcGuiImage *image)
{
    m_railImage = image;
}

int tcGuiListbox::modeOf(const char *keyword)
{
    if (std::strcmp(keyword, "SINGLE") == 0) {
        return Single;
    }
    if (std::strcmp(keyword, "MULTI") == 0) {
        return Multi;
    }
    // Unknown keywords give -1, so callers can tell a bad skin value from Single, which is 0.
    return -1;
}

void tcGuiListbox::setCaptionX(int n)
{
    tcGuiObject::setCaptionX(n);
    // Records that the skin gave a position, so postLoad does not replace it with the default.
    m_captionXGiven = true;
}

void tcGuiListbox::setCaptionY(int n)
{
    tcGuiObject::setCaptionY(n);
    m_captionYGiven = true;
}

void tcGuiListbox::postLoad()
{
    tcGuiObject::postLoad();
    // Without a skin font, the bench's KWGUI_HFONT is looked up; if there is still no font, rows
    // are 10 pixels high.
    if (!m_itemFont && m_bench) {
        m_itemFont = m_bench->findFont("KWGUI_HFONT");
    }
    if (m_railImage) {
        // The rail image is loaded first so that its frame width is known; the text column is the
        // box width minus that width.
        m_railImage->postLoad();
        m_railWidth = m_railImage->frameWidth();
    }
    // The row height is at least 1, so the divisions here and in rowAt never divide by zero.
    // Partial rows are not counted: a 20-pixel box with 10-pixel rows shows 2 rows, and a 15-pixel
    // box shows 1.
    m_rowHeight = std::max(m_itemFont ? m_itemFont->lineSpacing : 10, 1);
    m_rowsShown = std::max(m_height / m_rowHeight, 0);
    m_textWidth = std::max(m_width - m_railWidth, 0);
    // The default caption sits at the left edge, 12 pixels above the box, unless the skin set a
    // position.
    if (!m_captionXGiven) {
        m_captionX = 0;
    }
    if (!m_captionYGiven) {
        m_captionY = -12;
    }
    computeObjectRect();
    measureCaption(AlignLeftFlag | AlignTopFlag);
}

void tcGuiListbox::setItems(const std::vector<tcString> &texts)
{
    // Every new item starts switched off, so Multi states are not carried over from the old list.
    m_items.clear();
    for (const tcString &text : texts) {
        m_items.push_back(Item{text, false});
    }
    // The single selection is kept by index, so it survives only if that index still exists: with
    // item 5 selected, a new list of 3 items gives -1. No callback reports this change.
    if (m_selected >= itemCount()) {
        m_selected = -1;
    }
    m_hoverRow = -1;
    // The first shown row is clamped so that the last page stays full: 10 items with 4 rows shown
    // allow a first row of at most 6, and fewer items than rows give 0. The thumb is recomputed
    // from the clamped value.
    m_first = std::clamp(m_first, 0, std::max(itemCount() - m_rowsShown, 0));
    m_thumb = tcListRail::thumbOf(m_first, itemCount(), m_rowsShown, m_rowHeight);
    repaintIfVisible();
}

bool tcGuiListbox::isScrollable() const
{
    // More than one shown row is also required, because the thumb travel of
    // rowHeight*(rowsShown-1) is zero for a single row.
    return m_railImage && m_railWidth > 0 && itemCount() > m_rowsShown && m_rowsShown > 1;
}

bool tcGuiListbox::onRail(int x, int y) const
{
    // The rail is the strip from the end of the text column to the right edge, with both edges
    // included.
    return isScrollable() && x >= m_x + m_textWidth && x <= m_x + m_width && y >= m_y &&
           y <= m_y + m_height;
}

int tcGuiListbox::rowAt(int x, int y) const
{
    if (!contains(x, y) || onRail(x, y)) {
        return -1;
    }
    // Example: a box at y 100 with 10-pixel rows, clicked at y 125, gives row 2, which is item
    // m_first+2. The partial row below the shown rows, and rows past the last item, give -1.
    const int row = (y - m_y) / m_rowHeight;
    if (row >= m_rowsShown) {
        return -1;
    }
    const int item = row + m_first;
    return item < itemCount() ? item : -1;
}

void tcGuiListbox::hover(int x, int y, int)
{
    // Moving over the rail leaves the hover state unchanged.
    if (onRail(x, y)) {
        return;
    }
    const int row = rowAt(x, y);
    const bool inside = contains(x, y);
    // Repaints only when the hovered row or the inside flag changes, not on every move.
    if (row != m_hoverRow || inside != m_hovered) {
        m_hoverRow = row;
        m_hovered = inside;
        repaint();
    }
}

bool tcGuiListbox::pressLeft(int x, int y)
{
    if (inputBlocked()) {
        return false;
    }
    // A press on the rail starts a thumb drag that drag and release follow. m_dragY is the point
    // the next move is measured from.
    if (onRail(x, y)) {
        m_railDrag = true;
        m_dragY = y;
        repaint();
        return true;
    }
    // With single-click set, the press is only remembered; release acts on the row under the
    // release point.
    if (m_singleClick) {
        m_hoverRow = rowAt(x, y);
        m_pendingClick = true;
        return true;
    }
    return false;
}

void tcGuiListbox::drag(int, int y, int)
{
    if (!m_railDrag) {
        return;
    }
    // The thumb moves by the pointer's vertical change and is clamped to its travel: 10-pixel rows
    // with 5 rows shown allow 0 to 40. Updating m_dragY keeps each move relative to the last one,
    // and the first shown item is derived from the new thumb.
    const int travel = m_rowHeight * (m_rowsShown - 1);
    m_thumb = std::clamp(m_thumb + y - m_dragY, 0, std::max(travel, 0));
    m_dragY = y;
    m_first = tcListRail::firstOf(m_thumb, itemCount(), m_rowsShown, m_rowHeight);
    repaint();
}

void tcGuiListbox::release(int x, int y)
{
    // Ending a rail drag consumes the release, so a drag never selects a row.
    if (m_railDrag) {
        m_railDrag = false;
        repaint();
        return;
    }
    if (m_pendingClick) {
        m_pendingClick = false;
        // The held single click acts here, on the row under the release point.
        doubleClick(x, y);
    }
}

bool tcGuiListbox::takesDoubleClick() const
{
    return true;
}

bool tcGuiListbox::tracksHover() const
{
    return true;
}

void tcGuiListbox::doubleClick(int x, int y)
{
    if (inputBlocked()) {
        return;
    }
    // The hover row follows the clicked row so that its highlight matches; a click outside the
    // item rows does nothing.
    m_hoverRow = rowAt(x, y);
    if (m_hoverRow < 0) {
        return;
    }
    // In Single mode a click always selects, and clicking the selected row keeps it. In Multi mode
    // a click flips the item's state. The owner is notified either way.
    if (m_mode == Single) {
        select(m_hoverRow, true, true);
    } else {
        select(m_hoverRow, !m_items[size_t(m_hoverRow)].on, true);
    }
}

void tcGuiListbox::select(int n, bool on, bool notify)
{
    // Out-of-range indices, including -1, are ignored without a callback.
    if (n < 0 || n >= itemCount()) {
        return;
    }
    if (m_mode == Multi) {
        Item &item = m_items[size_t(n)];
        // An unchanged state gives no callback and no repaint.
        if (item.on == on) {
            return;
        }
        item.on = on;
        if (notify && m_itemToggled) {
            m_itemToggled(m_owner, m_controlId, n, on);
        }
    } else {
        // Works out the new single selection. Take row 2 as selected: select(2,true) changes
        // nothing, select(2,false) gives -1, select(4,false) keeps 2, and select(4,true) gives 4.
        int next = m_selected;
        if (n == m_selected) {
            if (on) {
                return;
            }
            next = -1;
        } else if (on) {
            next = n;
        }
        if (next == m_selected) {
            return;
        }
        m_selected = next;
        // The callback receives the new index, which is -1 when the selection is cleared.
        if (notify && m_selectionChanged) {
            m_selectionChanged(m_owner, m_controlId, m_selected);
        }
    }
    repaintIfVisible();
}

void tcGuiListbox::paint(QPainter &painter)
{
    if (!m_visible) {
        return;
    }
    painter.save();
    // The clip keeps long labels and the rail inside the object rectangle. save and restore undo
    // the clip and the font before the caption, which lies outside the box, is drawn.
    painter.setClipRect(m_objectRect);
    if (m_itemFont) {
        painter.setFont(m_itemFont->font);
    }
    const tcListColours &c = m_colours;
    // The whole text column is filled first, so the area below the last item shows the list
    // background.
    painter.fillRect(QRect(m_x, m_y, m_textWidth, m_height),
                     QColor::fromRgba(c.value[tcListColours::BgList]));
    for (int row = 0; row < m_rowsShown; ++row) {
        const int item = m_first + row;
        if (item >= itemCount()) {
            break;
        }
        // Selection colours take precedence over hover colours.
        const bool selected = m_mode == Multi ? m_items[size_t(item)].on : item == m_selected;
        QRgb back = c.value[tcListColours::BgList];
        QRgb text = c.value[tcListColours::FgList];
        if (selected) {
            back = c.value[tcListColours::BgSelect];
            text = c.value[tcListColours::FgSelect];
        } else if (item == m_hoverRow) {
            back = c.value[tcListColours::BgHilite];
            text = c.value[tcListColours::FgHilite];
        }
        const QRect area(m_x, m_y + row * m_rowHeight, m_textWidth, m_rowHeight);
        painter.fillRect(area, QColor::fromRgba(back));
        painter.setPen(QColor::fromRgba(text));
        const tcString &label = m_items[size_t(item)].text;
        // Labels are inset 3 pixels from the left and centred vertically in their row.
        painter.drawText(area.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromUtf8(label.text(), label.length()));
    }
    if (isScrollable()) {
        tcListRail::paint(painter, QRect(m_x + m_textWidth, m_y, m_railWidth, m_height), c,
                          m_railImage, m_thumb, m_rowHeight, m_railDrag);
    }
    painter.restore();
    // The caption is drawn in the list's Fg colour for this paint only; the object's own caption
    // colour is put back afterwards.
    const QRgb captionColour = m_captionColour;
    m_captionColour = c.value[tcListColours::Fg];
    drawCaption(painter, AlignLeftFlag | AlignTopFlag, 0, 0, 0);
    m_captionColour = captionColour;
    drawFocusMark(painter);
}
