// The bench's keyboard focus: which objects the keyboard stops on, in what order, and the ring
// that shows where it is.

#include "tcAccessSource.h"
#include "tcBench.h"
#include "tcGuiRadioGroup.h"
#include "tcGuiRadioItem.h"

#include <QPainter>

#include <algorithm>
#include <unordered_set>

namespace {

// Sorts items into rows from the top, then each row from the left. An item joins the row of the
// item that opened it when its top lies within half the height of the lower of the two below that
// item's top, so that a switch a few pixels lower than the knobs beside it stays in their row.
template <class T, class RectOf>
void sortInRows(std::vector<T> &items, RectOf rectOf)
{
    std::stable_sort(items.begin(), items.end(),
                     [&](const T &a, const T &b) { return rectOf(a).top() < rectOf(b).top(); });
    size_t first = 0;
    while (first < items.size()) {
        const QRect opener = rectOf(items[first]);
        size_t end = first + 1;
        while (end < items.size()) {
            const QRect r = rectOf(items[end]);
            const int reach = std::max(1, std::min(opener.height(), r.height()) / 2);
            if (r.top() >= opener.top() + reach) {
                break;
            }
            ++end;
        }
        std::stable_sort(
            items.begin() + long(first), items.begin() + long(end), [&](const T &a, const T &b) {
                const QRect ra = rectOf(a);
                const QRect rb = rectOf(b);
                return ra.left() != rb.left() ? ra.left() < rb.left() : ra.top() < rb.top();
            });
        first = end;
    }
}

long long areaOf(const QRect &rect)
{
    return (long long)rect.width() * rect.height();
}

} // namespace

tcGuiObject *tcBench::chainMember(tcGuiObject *object) const
{
    if (!object) {
        return nullptr;
    }
    const tcGuiRadioGroup *group = nullptr;
    if (object->kind() == tcGuiKind::RadioItem) {
        group = static_cast<tcGuiRadioItem *>(object)->group();
    } else if (object->kind() == tcGuiKind::RadioGroup) {
        group = static_cast<tcGuiRadioGroup *>(object);
    }
    if (!group) {
        return object;
    }
    // The keyboard enters a group of choices at the chosen one.
    if (tcGuiRadioItem *chosen = group->selectedItem()) {
        return chosen;
    }
    return group->items().empty() ? object : group->items().front();
}

bool tcBench::isTabStop(const tcGuiObject &object) const
{
    if (!object.isVisible() || object.isDecoration()) {
        return false;
    }
    const int stop = object.accessSource() ? object.accessSource()->tabStop(object) : -1;
    if (stop == 0 || (stop < 0 && !object.takesFocus())) {
        return false;
    }
    if (object.kind() == tcGuiKind::RadioItem) {
        return chainMember(const_cast<tcGuiObject *>(&object)) == &object;
    }
    return true;
}

std::vector<tcGuiObject *> tcBench::readingOrder(std::vector<tcGuiObject *> objects) const
{
    // Panels: the frames shown on the panel. An object belongs to the largest one that holds its
    // centre; an object outside every frame is an area of its own.
    std::vector<const tcGuiObject *> frames;
    for (const auto &object : m_objects) {
        if (object->kind() == tcGuiKind::Frame && object->isVisible() && !object->isDecoration()) {
            frames.push_back(object.get());
        }
    }
    struct Placed
    {
        tcGuiObject *object;
        QRect area;
    };
    std::vector<Placed> placed;
    placed.reserve(objects.size());
    for (tcGuiObject *object : objects) {
        const QPoint centre = object->objectRect().center();
        QRect area = object->objectRect();
        long long largest = -1;
        for (const tcGuiObject *frame : frames) {
            if (frame != object && frame->objectRect().contains(centre) &&
                areaOf(frame->objectRect()) > largest) {
                largest = areaOf(frame->objectRect());
                area = frame->objectRect();
            }
        }
        placed.push_back({object, area});
    }
    std::vector<QRect> areas;
    for (const Placed &p : placed) {
        if (std::find(areas.begin(), areas.end(), p.area) == areas.end()) {
            areas.push_back(p.area);
        }
    }
    sortInRows(areas, [](const QRect &r) { return r; });
    std::vector<tcGuiObject *> ordered;
    ordered.reserve(objects.size());
    for (const QRect &area : areas) {
        std::vector<tcGuiObject *> inside;
        for (const Placed &p : placed) {
            if (p.area == area) {
                inside.push_back(p.object);
            }
        }
        sortInRows(inside, [](const tcGuiObject *o) { return o->objectRect(); });
        ordered.insert(ordered.end(), inside.begin(), inside.end());
    }
    return ordered;
}

std::vector<tcGuiObject *> tcBench::focusChain() const
{
    std::vector<tcGuiObject *> chain;
    std::unordered_set<const tcGuiObject *> taken;
    const auto take = [&](tcGuiObject *object) {
        if (object && isTabStop(*object) && taken.insert(object).second) {
            chain.push_back(object);
        }
    };
    const auto list = m_tabListIndex.find(std::string_view(tcFocusOrderList));
    if (list != m_tabListIndex.end()) {
        for (const tcString &name : list->second->objects) {
            take(chainMember(findObject(name)));
        }
    }
    std::vector<tcGuiObject *> rest;
    for (const auto &object : m_objects) {
        if (!taken.count(object.get()) && isTabStop(*object)) {
            rest.push_back(object.get());
        }
    }
    rest = readingOrder(std::move(rest));
    std::vector<tcGuiObject *> numbered;
    for (tcGuiObject *object : rest) {
        if (object->tabOrder() >= 0) {
            numbered.push_back(object);
        }
    }
    std::stable_sort(
        numbered.begin(), numbered.end(),
        [](const tcGuiObject *a, const tcGuiObject *b) { return a->tabOrder() < b->tabOrder(); });
    for (tcGuiObject *object : numbered) {
        take(object);
    }
    for (tcGuiObject *object : rest) {
        take(object);
    }
    return chain;
}

void tcBench::setFocusedObject(tcGuiObject *object)
{
    if (object == m_focused) {
        return;
    }
    tcGuiObject *previous = m_focused;
    m_focused = object;
    if (previous) {
        invalidate(focusRingRect(*previous));
        previous->setMarked(false);
    }
    if (object) {
        object->setMarked(true);
        invalidate(focusRingRect(*object));
    }
    if (m_observer) {
        m_observer->focusChanged(previous, object);
    }
}

tcGuiObject *tcBench::moveFocus(int direction)
{
    const std::vector<tcGuiObject *> chain = focusChain();
    if (chain.empty()) {
        setFocusedObject(nullptr);
        return nullptr;
    }
    const int count = int(chain.size());
    const auto at = std::find(chain.begin(), chain.end(), chainMember(m_focused));
    int index = at == chain.end() ? (direction > 0 ? -1 : count) : int(at - chain.begin());
    index = ((index + (direction > 0 ? 1 : -1)) % count + count) % count;
    setFocusedObject(chain[size_t(index)]);
    return m_focused;
}

QRect tcBench::focusRingRect(const tcGuiObject &object) const
{
    QRect rect = object.objectRect();
    if (!object.caption().isEmpty()) {
        rect |= object.captionRect();
    }
    const int reach = std::max(0, m_focusStyle.margin) + std::max(1, m_focusStyle.lineWidth) + 1;
    return rect.adjusted(-reach, -reach, reach, reach);
}

void tcBench::paintFocusRing(QPainter &painter, const QRect &area) const
{
    if (!m_focused || !m_focused->isVisible() || m_focused->focusMark().enabled) {
        return;
    }
    const QRect reach = focusRingRect(*m_focused);
    if (!reach.intersects(area)) {
        return;
    }
    QRect rect = m_focused->objectRect();
    if (!m_focused->caption().isEmpty()) {
        rect |= m_focused->captionRect();
    }
    // The pen's inner edge keeps the margin from the object; the ring is a path, so a scaled
    // painter draws it at the screen's own resolution.
    const double width = std::max(1, m_focusStyle.lineWidth);
    const double out = std::max(0, m_focusStyle.margin) + width / 2.0;
    const QRectF ring = QRectF(rect).adjusted(-out, -out, out, out);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor::fromRgba(m_focusStyle.colour), width));
    painter.setBrush(Qt::NoBrush);
    // Round corners stay concentric with the object's; square ones stay square.
    const double radius = m_focusStyle.radius > 0 ? m_focusStyle.radius + out : 0.0;
    painter.drawRoundedRect(ring, radius, radius);
    painter.restore();
}

void tcBench::objectChanged(tcGuiObject &object, tcObjectChange what)
{
    if (m_focused) {
        if (what == tcObjectChange::Visible && &object == m_focused && !object.isVisible()) {
            setFocusedObject(nullptr);
        } else if (what == tcObjectChange::State && object.kind() == tcGuiKind::RadioItem &&
                   m_focused->kind() == tcGuiKind::RadioItem) {
            // The focus stays on the chosen item of a group when the choice moves.
            tcGuiObject *chosen = chainMember(m_focused);
            if (chosen != m_focused && chosen->isVisible()) {
                setFocusedObject(chosen);
            }
        }
    }
    if (m_observer) {
        m_observer->objectChanged(object, what);
    }
}
