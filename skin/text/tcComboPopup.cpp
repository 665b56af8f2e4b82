/*
 * Shows a combo's list as a pop-up window. open() works out the rows shown, the first item in view
 * and the rail thumb from the settings, then sizes the window to fit those rows. paintEvent draws
 * the visible rows and the rail. The mouse handlers track the hovered row, drag the thumb, or pick
 * an item and pass its index to the combo. Every handler relies on the state that open() sets, so
 * open() must run before the pop-up is used.
 */
#include "tcComboPopup.h"

#include "tcGuiCombo.h"
#include "tcListRail.h"
#include "tcSkinTables.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

tcComboPopup::tcComboPopup(QWidget *host, tcGuiCombo *combo)
    : QWidget(host, Qt::Popup | Qt::FramelessWindowHint), m_combo(combo)
{
    setObjectName(QStringLiteral("tcComboPopup"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void tcComboPopup::open(const Settings &settings)
{
    m_settings = settings;
    // rowAt and the thumb arithmetic use the row height, so it is kept at 1 or more.
    m_settings.rowHeight = std::max(m_settings.rowHeight, 1);
    const int count = int(m_settings.items.size());
    // Example: 10 items with 2 rows asked for needs scrolling, so rows rise to MinScrollRows (3)
    // and the list stays scrollable. With 3 items the same rise to 3 rows makes the rail
    // unnecessary.
    m_rows = std::clamp(m_settings.rows, 1, 256);
    m_scrollable = count > m_rows;
    if (m_scrollable) {
        m_rows = std::max(m_rows, MinScrollRows);
        m_scrollable = count > m_rows;
    }
    // The selected item is in view when the list opens.
    m_first = 0;
    // Example: with 10 items, 3 rows and item 7 selected, the first item is min(5, 7) = 5, so rows
    // 5 to 7 show with the selection on the last row.
    if (m_scrollable && m_settings.selected >= m_rows) {
        m_first = std::min(m_settings.selected - m_rows + 1, count - m_rows);
    }
    // The thumb is derived from the first item shown, so the rail and the rows agree from the
    // start.
    m_thumb = tcListRail::thumbOf(m_first, count, m_rows, m_settings.rowHeight);
    m_hoverRow = -1;
    m_dragging = false;
    QWidget *host = parentWidget();
    const QPoint at = host ? host->mapToGlobal(QPoint(m_settings.x, m_settings.y))
                           : QPoint(m_settings.x, m_settings.y);
    // The height is exactly rows times row height (3 rows of 18 give 54), so every y inside the
    // window maps to a row below m_rows.
    setGeometry(at.x(), at.y(), std::max(m_settings.width, 1), m_rows * m_settings.rowHeight);
    show();
    update();
}

bool tcComboPopup::onRail(int x) const
{
    return m_scrollable && x >= width() - m_settings.buttonWidth;
}

int tcComboPopup::rowAt(int y) const
{
    return y < 0 ? -1 : y / m_settings.rowHeight;
}

void tcComboPopup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_settings.font) {
        painter.setFont(m_settings.font->font);
    }
    const tcListColours &c = m_settings.colours;
    const int count = int(m_settings.items.size());
    // Rows stop where the rail begins, but only when the rail is shown.
    const int textWidth = width() - (m_scrollable ? m_settings.buttonWidth : 0);
    for (int row = 0; row < m_rows; ++row) {
        const int item = m_first + row;
        QRgb back = c.value[tcListColours::BgList];
        QRgb text = c.value[tcListColours::FgList];
        // The hovered row wins over the selected item's colours.
        if (row == m_hoverRow) {
            back = c.value[tcListColours::BgHilite];
            text = c.value[tcListColours::FgHilite];
        } else if (item == m_settings.selected) {
            back = c.value[tcListColours::BgSelect];
            text = c.value[tcListColours::FgSelect];
        }
        const QRect area(0, row * m_settings.rowHeight, textWidth, m_settings.rowHeight);
        painter.fillRect(area, QColor::fromRgba(back));
        // With fewer items than rows (2 items in 4 rows), the extra rows are filled with the list
        // background and get no text.
        if (item < count) {
            painter.setPen(QColor::fromRgba(text));
            const tcString &label = m_settings.items[size_t(item)];
            painter.drawText(area.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             QString::fromUtf8(label.text(), label.length()));
        }
    }
    if (m_scrollable) {
        tcListRail::paint(
            painter, QRect(width() - m_settings.buttonWidth, 0, m_settings.buttonWidth, height()),
            c, m_settings.buttonImage, m_thumb, m_settings.rowHeight, m_dragging);
    }
}

void tcComboPopup::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (m_dragging) {
        // The thumb follows the pointer's vertical movement, kept within 0 to row height times
        // (rows minus 1). tcListRail turns the thumb position back into the first item shown.
        const int travel = m_settings.rowHeight * (m_rows - 1);
        m_thumb = std::clamp(m_thumb + at.y() - m_dragY, 0, travel);
        m_dragY = at.y();
        m_first = tcListRail::firstOf(m_thumb, int(m_settings.items.size()), m_rows,
                                      m_settings.rowHeight);
        update();
        return;
    }
    // Over the rail, the hover row keeps its last value.
    if (onRail(at.x())) {
        return;
    }
    const int row = rect().contains(at) ? rowAt(at.y()) : -1;
    if (row != m_hoverRow) {
        m_hoverRow = row;
        update();
    }
}

void tcComboPopup::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (!rect().contains(at)) {
        // A press outside the pop-up closes it.
        hide();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (onRail(at.x())) {
        m_dragging = true;
        m_dragY = at.y();
        update();
        return;
    }
    // Any left press on the rows hides the list first, so a press on an empty row closes it
    // without choosing anything.
    const int row = rowAt(at.y());
    const int item = m_first + row;
    hide();
    if (row >= 0 && row < m_rows && item < int(m_settings.items.size())) {
        m_settings.selected = item;
        // The combo receives the item index, not the row number.
        m_combo->setIndex(item, true);
    }
}

void tcComboPopup::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        if (m_dragging) {
            m_dragging = false;
            update();
        }
    } else if (event->button() == Qt::RightButton) {
        hide();
    }
}
