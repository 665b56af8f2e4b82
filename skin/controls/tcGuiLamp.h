#pragma once

#include "tcGuiStripObject.h"

// A lamp showing a state as a frame of its image strip; it takes no input.
class tcGuiLamp : public tcGuiStripObject
{
public:
    tcGuiLamp(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void paint(QPainter &painter) override;
    void drawFocusMark(QPainter &painter) override;

    // Owner operation: the frame of the strip to show.
    void setState(int n);
    int state() const { return m_state; }
    // The frame drawn: the state, or 0 outside the strip.
    int shownFrame() const;

private:
    int m_state = 0;
};
