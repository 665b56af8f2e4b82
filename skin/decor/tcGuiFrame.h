#pragma once

#include "tcGuiObject.h"

#include <QGradient>

#include <optional>

// A decoration: a rounded rectangle that is outlined, filled with a colour or a gradient, or
// covered by an image. Frames stand on their own or serve as another object's frame.
class tcGuiFrame : public tcGuiObject
{
public:
    tcGuiFrame(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void postLoad() override;
    void paint(QPainter &painter) override;
    void setImage(tcGuiImage *image) override;
    bool takesLeft() const override;
    bool showsText() const override;
    void copyAppearance(const tcGuiObject &from) override;

    // Draws the frame moved by (dx, dy); 0, 0 when it is painted as an object of its own.
    void paintAt(QPainter &painter, int dx, int dy);

    void setFill(bool on) { m_fill = on; }
    bool fill() const { return m_fill; }
    void setRadius(int n) { m_radius = n; }
    int radius() const { return m_radius; }
    void setBorder(int n) { m_border = n; }
    int border() const { return m_border; }
    void setVerticalStops(const tcString &stops) { m_vgrad = stops; }
    const tcString &verticalStops() const { return m_vgrad; }
    void setHorizontalStops(const tcString &stops) { m_hgrad = stops; }
    const tcString &horizontalStops() const { return m_hgrad; }
    tcGuiImage *image() const { return m_image; }
    // The gradient built at post-load, if any.
    const QGradient *gradient() const { return m_gradient ? &*m_gradient : nullptr; }

    // Stops of a stops text: "position,RRGGBB[AA]" pieces separated by ";". Pieces that are not
    // exactly two comma-separated parts, or whose position is not a number from 0 to 1, are
    // skipped; a text made only of separators gives the default five stops.
    static QGradientStops parseStops(const char *text);
    static QGradientStops defaultStops();

private:
    bool m_fill = false;
    int m_radius = 0;
    int m_border = 0;
    tcString m_vgrad;
    tcString m_hgrad;
    std::optional<QLinearGradient> m_gradient;
    tcGuiImage *m_image = nullptr;
};
