/*
 * Implements a slider whose integer value, held between a minimum and a maximum, is kept in step
 * with the pixel position of its thumb centre. positionOfValue and valueOfPosition convert between
 * the two. moveBy changes either the value by one unit or the position by pixels, then converts
 * back and clamps into range. Drags and wheel turns feed moveBy, while setValue and moveTo set the
 * value directly; postLoad takes the rail and thumb sizes from their images before placing the
 * thumb.
 */
#include "tcGuiSlider.h"

#include "tcBench.h"
#include "tcGuiImage.h"

#include <algorithm>
#include <climits>
#include <cmath>

tcGuiSlider::tcGuiSlider(tcBench *bench, const tcString &name)
    : tcGuiObject(bench, name, tcGuiKind::Slider)
{
    m_width = 40;
    m_height = 100;
    m_minimum = 0;
    m_maximum = 255;
}

std::unique_ptr<tcGuiObject> tcGuiSlider::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiSlider::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    if (&from == this || from.kind() != m_kind) {
        return;
    }
    const auto &other = static_cast<const tcGuiSlider &>(from);
    m_horizontal = other.m_horizontal;
    m_railImage = other.m_railImage;
    m_thumbImage = other.m_thumbImage;
}

int tcGuiSlider::clamped(int n) const
{
    if (n < m_minimum) {
        n = m_minimum;
    }
    if (n > m_maximum) {
        n = m_maximum;
    }
    return n;
}

int tcGuiSlider::positionOfValue(int value) const
{
    const double r = double(m_maximum) - m_minimum;
    const float share =
        r == 0.0 ? 0.0f : float(std::clamp((double(value) - m_minimum) / r, -1.0, 2.0));
    // Half a pixel is added with the value's sign before truncation, rounding to the nearest
    // pixel.
    const float half = value < 0 ? -0.5f : 0.5f;
    if (m_horizontal) {
        return int(std::trunc(share * float(m_width - m_thumbWidth) + half)) + m_thumbWidth / 2;
    }
    // Vertical positions count from the top, so the maximum sits near the top: with height 100,
    // thumb height 10 and range 0 to 255, value 255 lands at 5 and value 0 at 95.
    return m_height - m_thumbHeight / 2 -
           int(std::trunc(share * float(m_height - m_thumbHeight) + half));
}

int tcGuiSlider::valueOfPosition(int position) const
{
    const int span = m_horizontal ? m_width - m_thumbWidth : m_height - m_thumbHeight;
    if (span <= 0) {
        return m_minimum;
    }
    const int along =
        m_horizontal ? position - m_thumbWidth / 2 : m_height - m_thumbHeight / 2 - position;
    const float exact =
        float(m_minimum) + float(along) * float(double(m_maximum) - m_minimum) / float(span);
    const double rounded = std::round(double(exact));
    return int(std::clamp(rounded, double(INT_MIN), double(INT_MAX)));
}

void tcGuiSlider::setValue(int n)
{
    n = clamped(n);
    if (n == m_value) {
        return;
    }
    m_value = n;
    m_thumbPosition = positionOfValue(m_value);
    repaintIfVisible();
    changed(tcObjectChange::Value);
}

void tcGuiSlider::postLoad()
{
    // The value is clamped before loading, so a skin value outside the range starts at the nearest
    // end.
    m_value = clamped(m_value);
    tcGuiObject::postLoad();
    if (m_railImage) {
        m_railImage->postLoad();
        m_width = m_railImage->frameWidth();
        m_height = m_railImage->frameHeight();
    }
    if (m_thumbImage) {
        m_thumbImage->postLoad();
        m_thumbWidth = m_thumbImage->frameWidth();
        m_thumbHeight = m_thumbImage->frameHeight();
        // A thumb strip with more than one frame has a lit frame to show on hover and press.
        m_thumbHover = m_thumbImage->frameCount() > 1;
    }
    m_thumbPosition = positionOfValue(m_value);
    computeObjectRect();
    measureCaption(m_alignment);
}

bool tcGuiSlider::pressLeft(int x, int y)
{
    if (inputBlocked()) {
        return false;
    }
    m_lastX = x;
    m_lastY = y;
    if (!m_pressed) {
        m_pressed = true;
        if (m_thumbHover) {
            repaint();
        }
    }
    return true;
}

void tcGuiSlider::release(int x, int y)
{
    m_pressed = false;
    m_hovered = contains(x, y);
    if (m_thumbHover) {
        repaint();
    }
}

void tcGuiSlider::drag(int x, int y, int modifiers)
{
    if (inputBlocked()) {
        return;
    }
    int d = m_horizontal ? x - m_lastX : m_lastY - y;
    m_lastX = x;
    m_lastY = y;
    if (modifiers & ModShift) {
        d *= 5;
    }
    moveBy(d, modifiers);
}

void tcGuiSlider::wheel(int steps, int modifiers)
{
    if (inputBlocked()) {
        return;
    }
    // Each wheel step moves three pixels, or ten with Shift; with Control the move is one value
    // unit whatever the count.
    moveBy(steps * ((modifiers & ModShift) ? 10 : 3), modifiers);
}

void tcGuiSlider::moveBy(int amount, int modifiers)
{
    const int old = m_value;
    if (modifiers & ModControl) {
        // Fine steps of one value unit.
        const long long next = (long long)m_value + std::clamp(amount, -1, 1);
        m_value = int(std::clamp<long long>(next, INT_MIN, INT_MAX));
        m_thumbPosition = positionOfValue(m_value);
    } else {
        // Coarse steps of one pixel; a vertical slider's positions grow downwards.
        const long long next = (long long)m_thumbPosition + (m_horizontal ? amount : -amount);
        m_thumbPosition = int(std::clamp<long long>(next, -(1 << 24), 1 << 24));
        m_value = valueOfPosition(m_thumbPosition);
    }
    // A pixel move past either end, or a fine step from a boundary, is pulled back into range and
    // the thumb is re-placed.
    if (m_value < m_minimum || m_value > m_maximum) {
        m_value = clamped(m_value);
        m_thumbPosition = positionOfValue(m_value);
    }
    if (m_value != old) {
        repaint();
        // The owner is told only once the slider is loaded; the change notice goes out in any
        // case.
        if (m_loaded && m_valueChanged) {
            m_valueChanged(m_owner, m_controlId, m_value);
        }
        changed(tcObjectChange::Value);
    }
}

bool tcGuiSlider::ownValue(int &value, int &minimum, int &maximum) const
{
    value = m_value;
    minimum = m_minimum;
    maximum = m_maximum;
    return true;
}

void tcGuiSlider::moveTo(int position)
{
    // The argument is clamped as a value, not converted from pixels.
    if (inputBlocked() || clamped(position) == m_value) {
        return;
    }
    m_value = clamped(position);
    m_thumbPosition = positionOfValue(m_value);
    repaint();
    if (m_loaded && m_valueChanged) {
        m_valueChanged(m_owner, m_controlId, m_value);
    }
    changed(tcObjectChange::Value);
}

bool tcGuiSlider::takesWheel() const
{
    return true;
}

bool tcGuiSlider::tracksHover() const
{
    return true;
}

void tcGuiSlider::paint(QPainter &painter)
{
    if (!m_visible) {
        return;
    }
    const bool lit = m_pressed || m_hovered;
    if (m_railImage) {
        // The rail shows its second frame when lit, if it has one.
        m_railImage->drawFrame(painter, std::min(lit ? 1 : 0, m_railImage->frameCount() - 1), m_x,
                               m_y);
    }
    if (m_thumbImage) {
        const int frame = m_thumbHover && lit ? 1 : 0;
        if (m_horizontal) {
            m_thumbImage->drawFrame(painter, frame, m_x + m_thumbPosition - m_thumbWidth / 2, m_y);
        } else {
            m_thumbImage->drawFrame(painter, frame, m_x, m_y + m_thumbPosition - m_thumbHeight / 2);
        }
    }
    drawCaption(painter, m_alignment, 0, 0, 0);
    drawFocusMark(painter);
}
