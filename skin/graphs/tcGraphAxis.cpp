/*
 * Maps values to pixel offsets along one axis and back, in three modes: linear with the minimum at
 * offset 0, linear with the minimum at offset length, and logarithmic using log10(maximum /
 * minimum), which the constructor computes once. The constructor also places each mark at
 * pixelOf() of its value and clears the style of marks that land outside 0 .. length. pixelOf()
 * rounds and clamps to ±OffsetLimit, positionOf() gives the unrounded offset and falls back to
 * pixelOf() when the double arithmetic is not finite, and valueAt() inverts the mapping in single
 * precision.
 */
#include "tcGraphAxis.h"

#include <algorithm>
#include <cmath>

namespace {
// Truncation toward zero that stays defined for any double: NaN gives 0, values beyond the
// limit give the limit.
int truncated(double v)
{
    if (std::isnan(v)) {
        return 0;
    }
    if (v > tcGraphAxis::OffsetLimit) {
        return tcGraphAxis::OffsetLimit;
    }
    if (v < -tcGraphAxis::OffsetLimit) {
        return -tcGraphAxis::OffsetLimit;
    }
    return int(v);
}
} // namespace

tcGraphAxis::tcGraphAxis(const QString &title, int mode, int length, float minimum, float maximum,
                         const std::vector<MarkSpec> &marks)
    : m_title(title), m_mode(mode), m_length(length), m_minimum(minimum), m_maximum(maximum),
      m_logSpan(0.0f)
{
    // m_logSpan stays 0 when a bound is not positive, and it is also 0 when minimum equals
    // maximum, since log10(1) = 0.
    if (m_mode == Logarithmic && m_minimum > 0.0f && m_maximum > 0.0f) {
        m_logSpan = std::log10(m_maximum / m_minimum);
    }
    m_marks.reserve(marks.size());
    for (const MarkSpec &given : marks) {
        Mark mark;
        mark.value = given.value;
        mark.offset = pixelOf(given.value);
        // Example: on a logarithmic 20 .. 20000 axis, a mark at 10 gets a negative offset and so
        // style 0, which means it is never drawn.
        mark.style = mark.offset < 0 || mark.offset > m_length ? 0 : given.style;
        mark.label = given.label;
        m_marks.push_back(mark);
    }
}

int tcGraphAxis::pixelOf(double value) const
{
    const double lo = m_minimum;
    const double hi = m_maximum;
    const double length = m_length;
    switch (m_mode) {
    case LinearDown:
        // Example: LinearDown from -15 to 15 with length 200 puts 0 at 200 - trunc(100.5) = 100
        // and 15 at 200 - 200 = 0. When minimum equals maximum the division gives infinity or NaN,
        // which truncated() turns into ±OffsetLimit or 0.
        return m_length - truncated((value - lo) / (hi - lo) * length + 0.5);
    case Logarithmic:
        if (value <= 0.0 || lo <= 0.0 || m_logSpan == 0.0f) {
            // Not on a logarithmic scale: far to the left of it.
            return value <= 0.0 || lo <= 0.0 ? -OffsetLimit : 0;
        }
        // Example: 20 .. 20000 (span 3) with length 300 puts 200 at trunc(1 * 300 / 3 + 0.5) =
        // 100.
        return truncated(std::log10(value / lo) * length / double(m_logSpan) + 0.5);
    case Linear:
        return truncated((value - lo) / (hi - lo) * length + 0.5);
    default:
        return 0;
    }
}

double tcGraphAxis::positionOf(double value) const
{
    const double lo = m_minimum;
    const double hi = m_maximum;
    double position = 0.0;
    switch (m_mode) {
    case LinearDown:
        // The equal-bounds guard gives 0 where pixelOf() would produce an infinite or NaN
        // quotient.
        position = hi == lo ? 0.0 : m_length - (value - lo) / (hi - lo) * m_length;
        break;
    case Logarithmic:
        if (value <= 0.0 || lo <= 0.0 || m_logSpan == 0.0f) {
            return pixelOf(value);
        }
        position = std::log10(value / lo) * m_length / double(m_logSpan);
        break;
    case Linear:
        position = hi == lo ? 0.0 : (value - lo) / (hi - lo) * m_length;
        break;
    default:
        return 0.0;
    }
    // A NaN or infinite value leads here, and pixelOf() maps it to 0 or the limit.
    if (!std::isfinite(position)) {
        return pixelOf(value);
    }
    return std::clamp(position, -double(OffsetLimit), double(OffsetLimit));
}

float tcGraphAxis::valueAt(int pixel) const
{
    // A zero or negative length would divide by zero below, so every pixel reads as the minimum.
    if (m_length <= 0) {
        return m_minimum;
    }
    const float lo = m_minimum;
    const float hi = m_maximum;
    const float length = float(m_length);
    switch (m_mode) {
    case LinearDown:
        return lo + (length - float(pixel)) / length * (hi - lo);
    case Logarithmic:
        // Inverse of the pixelOf() example: pixel 100 gives 20 * 10^(100 * 3 / 300) = 200. With a
        // zero span every pixel gives the minimum.
        return lo * std::pow(10.0f, float(pixel) * m_logSpan / length);
    case Linear:
        return lo + float(pixel) / length * (hi - lo);
    default:
        return 0.0f;
    }
}
