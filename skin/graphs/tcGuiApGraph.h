#pragma once

#include "tcGuiGraph.h"

// The response graph: a logarithmic frequency axis from 20 Hz to 20 kHz under the equaliser
// response, an audio spectrum or gain reduction.
class tcGuiApGraph : public tcGuiGraph
{
public:
    enum : int { Audio = BaseColourCount };

    tcGuiApGraph(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;
    void setGraphColour(int which, QRgb value) override;
    QRgb graphColour(int which) const override;

private:
    QRgb m_audio = 0xFFFFFFFF;
};
