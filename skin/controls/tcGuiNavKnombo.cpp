/*
 * Implements a knob whose range is the indexes of a list of texts. It keeps two positions: a
 * committed index reported to the owner, and a preview index that navigation steps move. Each
 * moving step restarts a time-out; tick polls it, and once it expires revertPreview puts the
 * preview back on the committed index. setCoarse(true) commits the preview, and unmarking reverts
 * it. The ring mask follows the preview, and painting always shows the preview.
 */
#include "tcGuiNavKnombo.h"

#include "tcBench.h"

#include <algorithm>

tcGuiNavKnombo::tcGuiNavKnombo(tcBench *bench, const tcString &name)
    : tcGuiKnob(bench, name, tcGuiKind::NavKnombo)
{
    // No items yet: the highest index is -1.
    m_minimum = 0;
    m_maximum = -1;
}

std::unique_ptr<tcGuiObject> tcGuiNavKnombo::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiNavKnombo::copyAppearance(const tcGuiObject &from)
{
    tcGuiKnob::copyAppearance(from);
    if (&from != this && from.kind() == m_kind) {
        m_wrap = static_cast<const tcGuiNavKnombo &>(from).m_wrap;
    }
}

void tcGuiNavKnombo::postLoad()
{
    tcGuiKnob::postLoad();
    m_ringMask = ringMaskOf(ringStyle(), m_preview, 0, maximum());
}

void tcGuiNavKnombo::setItems(std::vector<tcString> items)
{
    m_items = std::move(items);
    m_maximum = itemCount() - 1;
    const int last = std::max(itemCount() - 1, 0);
    // Keeps both indexes inside the new list, and an empty list leaves them at 0. For example, a
    // committed index of 7 with three items becomes 2.
    m_committed = std::min(m_committed, last);
    m_preview = std::min(m_preview, last);
    m_ringMask = ringMaskOf(ringStyle(), m_preview, 0, m_maximum);
    repaintIfVisible();
}

tcString tcGuiNavKnombo::itemText(int i) const
{
    return i >= 0 && i < itemCount() ? m_items[size_t(i)] : tcString();
}

int tcGuiNavKnombo::maximum() const
{
    return itemCount() - 1;
}

void tcGuiNavKnombo::setIndex(int n, bool notify)
{
    if (m_items.empty()) {
        return;
    }
    n = std::clamp(n, 0, itemCount() - 1);
    // Committing the current index changes nothing and reports nothing, even with notify set.
    if (n == m_committed) {
        return;
    }
    m_committed = n;
    m_preview = n;
    // A commit ends any pending preview, so tick will not revert it.
    m_timeout.stop();
    m_ringMask = ringMaskOf(ringStyle(), m_preview, 0, maximum());
    if (m_previewChanged) {
        m_previewChanged(m_owner, m_controlId, m_preview);
    }
    if (notify && m_committedFn) {
        m_committedFn(m_owner, m_controlId, m_committed);
    }
    repaintIfVisible();
}

void tcGuiNavKnombo::navStep(int steps)
{
    const int count = itemCount();
    if (count == 0) {
        return;
    }
    // The step is reduced first so that no sum can overflow.
    const long long target = (long long)m_preview + steps % count;
    int next;
    if (m_wrap) {
        // Wrapping example: with five items, preview 1 and steps -3, the target is -2, which maps
        // to 3. Without wrapping, the sum -2 is clamped to 0.
        next = int(((target % count) + count) % count);
    } else {
        next = int(std::clamp<long long>((long long)m_preview + steps, 0, count - 1));
    }
    // The ring is updated before the no-change check, so a step against a clamped end still
    // refreshes it.
    m_ringMask = ringMaskOf(ringStyle(), next, 0, count - 1);
    if (next == m_preview) {
        return;
    }
    m_preview = next;
    // Each step that moves the preview restarts the time-out from its full length.
    m_timeout.start(PreviewTimeoutMs);
    requestAnimation();
    repaint();
    if (m_previewChanged) {
        m_previewChanged(m_owner, m_controlId, m_preview);
    }
}

void tcGuiNavKnombo::revertPreview()
{
    m_timeout.stop();
    if (m_preview == m_committed) {
        return;
    }
    m_preview = m_committed;
    m_ringMask = ringMaskOf(ringStyle(), m_preview, 0, maximum());
    if (m_previewChanged) {
        m_previewChanged(m_owner, m_controlId, m_committed);
    }
    repaint();
}

bool tcGuiNavKnombo::animating() const
{
    // The preview waits for its time-out.
    return m_timeout.running();
}

void tcGuiNavKnombo::tick()
{
    if (m_timeout.running() && m_timeout.expired()) {
        revertPreview();
    }
}

void tcGuiNavKnombo::setCoarse(bool on)
{
    if (on) {
        // The commit reports through the committed callback; when the preview already equals the
        // committed index, setIndex returns without a report.
        setIndex(m_preview, true);
    }
}

void tcGuiNavKnombo::setMarked(bool on)
{
    if (!on) {
        revertPreview();
    }
    tcGuiKnob::setMarked(on);
}

bool tcGuiNavKnombo::pressLeft(int, int)
{
    if (inputBlocked()) {
        return false;
    }
    m_pressed = true;
    return true;
}

void tcGuiNavKnombo::release(int, int)
{
    m_pressed = false;
    if (m_bench) {
        m_bench->selectNavigation(m_name);
    }
}

void tcGuiNavKnombo::drag(int, int, int) {}

void tcGuiNavKnombo::wheel(int, int) {}

bool tcGuiNavKnombo::takesWheel() const
{
    return false;
}

bool tcGuiNavKnombo::tracksHover() const
{
    return false;
}

bool tcGuiNavKnombo::isNavigable() const
{
    return true;
}

bool tcGuiNavKnombo::takesKeySteps() const
{
    return true;
}

void tcGuiNavKnombo::keyStep(int steps, int)
{
    if (!inputBlocked()) {
        navStep(steps);
    }
}

void tcGuiNavKnombo::paint(QPainter &painter)
{
    if (m_visible) {
        paintKnob(painter, m_preview, 0, maximum());
    }
}
