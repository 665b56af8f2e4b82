#pragma once

#include "tcGuiObject.h"

// A linear control: a thumb moving along a rail, vertical unless "direction" is "horz".
class tcGuiSlider : public tcGuiObject
{
public:
    tcGuiSlider(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;

    bool isHorizontal() const { return m_horizontal; }
    void setHorizontal(bool on) { m_horizontal = on; }
    tcGuiImage *railImage() const { return m_railImage; }
    void setRailImage(tcGuiImage *image) { m_railImage = image; }
    tcGuiImage *thumbImage() const { return m_thumbImage; }
    void setThumbImage(tcGuiImage *image) { m_thumbImage = image; }

private:
    bool m_horizontal = false;
    tcGuiImage *m_railImage = nullptr;
    tcGuiImage *m_thumbImage = nullptr;
};
