#pragma once

#include "tcGuiObject.h"

// Common part of the graphs: a plot area framed by gutters, with its colours and the rounding
// of its outer rectangle. The skin never creates a plain graph.
class tcGuiGraph : public tcGuiObject
{
public:
    // Colours in the order of the skin's "color" attributes; kinds add their own after these.
    enum Colour : int { PlotBg, GutterFg, GutterBg, AxisMajor, AxisMinor, BaseColourCount };

    void copyAppearance(const tcGuiObject &from) override;

    // Sets one colour by its index; indexes the kind does not know are ignored.
    virtual void setGraphColour(int which, QRgb value);
    virtual QRgb graphColour(int which) const;

    int cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(int n) { m_cornerRadius = n; }

protected:
    tcGuiGraph(tcBench *bench, const tcString &name, tcGuiKind kind);

private:
    QRgb m_colours[BaseColourCount] = {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFC0C0C0, 0xFF606060};
    int m_cornerRadius = 0;
};
