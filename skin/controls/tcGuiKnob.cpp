/*
 * A rotary value control, with its value held in the range m_minimum to m_maximum. Drag, wheel and
 * moveTo all go through addStep, the only path that calls m_valueChanged, while setValue changes
 * the value without it. Each value change recomputes m_ringMask through ringMaskOf, and paintKnob
 * draws the frame chosen by knobFrameOf, the lit lights, the caption and the focus mark.
 */
#include "tcGuiKnob.h"

#include "tcBench.h"
#include "tcGuiImage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

tcGuiKnob::tcGuiKnob(tcBench *bench, const tcString &name) : tcGuiKnob(bench, name, tcGuiKind::Knob)
{}

tcGuiKnob::tcGuiKnob(tcBench *bench, const tcString &name, tcGuiKind kind)
    : tcGuiObject(bench, name, kind)
{
    m_width = 20;
    m_height = 20;
    m_minimum = 0;
    m_maximum = 255;
}

std::unique_ptr<tcGuiObject> tcGuiKnob::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiKnob::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    if (&from == this || from.kind() != m_kind) {
        return;
    }
    const auto &other = static_cast<const tcGuiKnob &>(from);
    m_ringStyle = other.m_ringStyle;
    m_knobImage = other.m_knobImage;
    m_lightImage = other.m_lightImage;
}

int tcGuiKnob::ringStyleOf(const char *keyword)
{
    // A keyword's index here is its RingStyle value.
    static const char *const names[] = {"SIMPLE",      "RING_DOT", "RING_BAR", "RING_REBAR",
                                        "RING_SPREAD", "RING_Q",   "RING_PAN"};
    for (int i = 0; i < int(std::size(names)); ++i) {
        if (std::strcmp(keyword, names[i]) == 0) {
            return i;
        }
    }
    return -1;
}

namespace {
// x + 0.5 truncated, the product having been taken in single precision.
int roundUp(float x)
{
    return int(x + 0.5f);
}

uint32_t lights(int first, int last)
{
    uint32_t mask = 0;
    // Clips to lights 0 to 20 and gives an empty mask when first is above last.
    for (int i = std::max(first, 0); i <= std::min(last, tcGuiKnob::LightCount - 1); ++i) {
        mask |= 1u << (i + tcGuiKnob::LightFrameOffset);
    }
    return mask;
}
} // namespace

uint32_t tcGuiKnob::ringMaskOf(int style, int value, int minimum, int maximum)
{
    // Ranges are taken in 64 bits: the owner may give any two integers.
    const long long v = (long long)value - minimum;
    const long long r = (long long)maximum - minimum;
    // A value outside the range, or an empty range, lights nothing.
    if (v < 0 || v > r || r == 0) {
        return 0;
    }
    const float share = float(v) / float(r);
    switch (style) {
    case RingDot: {
        // Worked example: 128 on 0 to 255 gives 10.04 + 0.5, truncated to 10, the centre light.
        const int light = roundUp(share * 20.0f);
        return lights(light, light);
    }
    case RingBar:
        // The minimum gives lights(0, -1), which is empty; the maximum gives 21 - 1, which lights
        // all 21.
        return lights(0, roundUp(share * 21.0f) - 1);
    case RingRebar:
        // The mirror of RingBar: all lit at the minimum and none at the maximum.
        return lights(roundUp(share * 21.0f), LightCount - 1);
    case RingSpread: {
        // At the minimum d is 0 (centre light only); at the maximum 21 / 2 is 10, so all 21 lights
        // are lit.
        const int d = int((21 * v / 2) / r);
        return lights(10 - d, 10 + d);
    }
    case RingQ: {
        const int d = int((21 * (r - v) / 2) / r);
        return lights(10 - d, 10 + d);
    }
    case RingPan: {
        // p runs from 0 to 21. At the minimum lights 0 to 10 are lit, at p 10 only the centre, and
        // at the maximum lights 10 to 20.
        const int p = int(21 * v / r);
        return p <= 10 ? lights(p, 10) : lights(10, std::min(p, 20));
    }
    default:
        return 0;
    }
}

int tcGuiKnob::knobFrameOf(int value, int minimum, int maximum, int frames)
{
    const double r = double(maximum) - double(minimum);
    if (r == 0.0 || frames <= 0) {
        return 0;
    }
    // A value outside the range gives a frame outside the strip (the missing-image mark);
    // the position is kept within a few frames of the strip so that it stays a small integer.
    const double share = std::clamp((double(value) - minimum) / r, -1.0, 2.0);
    // Worked example: 128 on 0 to 255 with 64 frames gives 0.502 × 63 = 31.6, and 32 after
    // rounding.
    return int(std::floor(float(share * (frames - 1)) + 0.5f));
}

int tcGuiKnob::clamped(int n) const
{
    if (n < m_minimum) {
        n = m_minimum;
    }
    if (n > m_maximum) {
        n = m_maximum;
    }
    return n;
}

void tcGuiKnob::recomputeRing()
{
    m_ringMask = ringMaskOf(m_ringStyle, m_value, m_minimum, m_maximum);
}

void tcGuiKnob::setValue(int n)
{
    n = clamped(n);
    if (n == m_value) {
        return;
    }
    m_value = n;
    recomputeRing();
    repaintIfVisible();
    changed(tcObjectChange::Value);
}

void tcGuiKnob::addStep(int step)
{
    const int old = m_value;
    const long long sum = (long long)m_value + step;
    // The sum is taken in 64 bits and brought back into int before clamping to the range, so an
    // extreme step cannot overflow.
    m_value = clamped(int(std::clamp<long long>(sum, INT_MIN, INT_MAX)));
    recomputeRing();
    if (m_value != old) {
        repaint();
        if (m_valueChanged) {
            m_valueChanged(m_owner, m_controlId, m_value);
        }
        changed(tcObjectChange::Value);
    }
}

bool tcGuiKnob::ownValue(int &value, int &minimum, int &maximum) const
{
    value = m_value;
    minimum = m_minimum;
    maximum = m_maximum;
    return true;
}

void tcGuiKnob::moveTo(int position)
{
    if (!inputBlocked()) {
        // The absolute position becomes a step so that the move notifies like a user's own.
        addStep(
            int(std::clamp<long long>((long long)clamped(position) - m_value, INT_MIN, INT_MAX)));
    }
}

void tcGuiKnob::postLoad()
{
    tcGuiObject::postLoad();
    // When both images are set, the light strip's frame size is taken last.
    for (tcGuiImage *image : {m_knobImage, m_lightImage}) {
        if (image) {
            image->postLoad();
            m_width = image->frameWidth();
            m_height = image->frameHeight();
        }
    }
    recomputeRing();
    computeObjectRect();
    measureCaption(m_alignment);
}

bool tcGuiKnob::pressLeft(int x, int y)
{
    if (inputBlocked()) {
        return false;
    }
    m_lastX = x;
    m_lastY = y;
    if (!m_pressed) {
        m_pressed = true;
        repaint();
    }
    return true;
}

void tcGuiKnob::release(int x, int y)
{
    m_pressed = false;
    m_hovered = contains(x, y);
    repaint();
}

void tcGuiKnob::drag(int x, int y, int modifiers)
{
    if (inputBlocked()) {
        return;
    }
    const int dx = x - m_lastX;
    // Reversed so that moving up counts as positive, like moving right.
    const int dy = m_lastY - y;
    m_lastX = x;
    m_lastY = y;
    // Left and up together, or right and down together, is no clear direction.
    if ((dx < 0 && dy > 0) || (dx > 0 && dy < 0)) {
        return;
    }
    // The larger movement wins: dx 3 and dy 1 give 3, or 15 with Shift. Control is applied after
    // Shift, so it still limits the step to one.
    int step = std::abs(dy) >= std::abs(dx) ? dy : dx;
    if (modifiers & ModShift) {
        step *= 5;
    }
    if (modifiers & ModControl) {
        step = std::clamp(step, -1, 1);
    }
    addStep(step);
}

void tcGuiKnob::wheel(int steps, int modifiers)
{
    if (inputBlocked()) {
        return;
    }
    if (modifiers & ModShift) {
        // Shift makes each wheel step ten, and Control then limits it to one.
        steps *= 10;
    }
    if (modifiers & ModControl) {
        steps = std::clamp(steps, -1, 1);
    }
    addStep(steps);
}

bool tcGuiKnob::takesWheel() const
{
    return true;
}

bool tcGuiKnob::tracksHover() const
{
    return true;
}

void tcGuiKnob::paintKnob(QPainter &painter, int value, int minimum, int maximum)
{
    if (m_knobImage) {
        m_knobImage->drawFrame(
            painter, knobFrameOf(value, minimum, maximum, m_knobImage->frameCount()), m_x, m_y);
    }
    // The Simple style never draws lights, whatever the mask holds.
    if (m_ringStyle != Simple && m_lightImage) {
        for (int i = 0; i < LightCount; ++i) {
            if (m_ringMask & (1u << (i + LightFrameOffset))) {
                m_lightImage->drawFrame(painter, i + LightFrameOffset, m_x, m_y);
            }
        }
    }
    drawCaption(painter, m_alignment, 0, 0, 0);
    drawFocusMark(painter);
}

void tcGuiKnob::paint(QPainter &painter)
{
    if (m_visible) {
        paintKnob(painter, m_value, m_minimum, m_maximum);
    }
}
