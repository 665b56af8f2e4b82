#pragma once

#include <QString>

#include <vector>

// One axis of a graph: a linear or logarithmic mapping between values and pixel offsets along
// the axis, with the marks drawn as grid lines and labels.
class tcGraphAxis
{
public:
    enum Mode : int {
        LinearDown = 0, // linear, the minimum at the far end (vertical axes growing upwards)
        Logarithmic = 1,
        Linear = 2, // linear, the minimum at the origin
    };
    // Mark style flags; 13 (major, line, label), 14 (minor, line, label) and 6 (minor line
    // only) are the usual combinations.
    enum MarkStyle : int { Major = 1, Minor = 2, GridLine = 4, LabelText = 8 };

    struct Mark
    {
        int offset = 0; // pixel offset along the axis, computed at creation
        float value = 0.0f;
        int style = 0; // 0: outside the axis, never drawn
        QString label;
    };
    // A mark as its creator gives it.
    struct MarkSpec
    {
        float value;
        int style;
        QString label;
    };

    // Offsets beyond this distance are reported as this distance, so that a value far outside
    // the axis (or an empty axis) never overflows the pixel arithmetic of its users.
    static constexpr int OffsetLimit = 1 << 20;

    tcGraphAxis(const QString &title, int mode, int length, float minimum, float maximum,
                const std::vector<MarkSpec> &marks);

    // Pixel offset of a value along the axis; values outside give offsets beyond 0 .. length.
    int pixelOf(double value) const;
    // The same offset unrounded, for drawing between pixels (antialiased curves at a scale
    // above 1); kept within the same limits.
    double positionOf(double value) const;
    // Value at a pixel offset (single precision).
    float valueAt(int pixel) const;

    const QString &title() const { return m_title; }
    int mode() const { return m_mode; }
    int length() const { return m_length; }
    float minimum() const { return m_minimum; }
    float maximum() const { return m_maximum; }
    const std::vector<Mark> &marks() const { return m_marks; }
    bool labelsShown() const { return m_labelsShown; }
    void setLabelsShown(bool on) { m_labelsShown = on; }

private:
    QString m_title;
    int m_mode;
    int m_length;
    float m_minimum;
    float m_maximum;
    float m_logSpan; // log10(maximum / minimum) for the logarithmic mode
    std::vector<Mark> m_marks;
    bool m_labelsShown = true;
};
