#pragma once

#include "tcGuiObject.h"

// A lamp showing a state as a frame of its image strip; it takes no input.
class tcGuiLamp : public tcGuiObject
{
public:
    tcGuiLamp(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;
    void setImage(tcGuiImage *image) override;

    tcGuiImage *image() const { return m_image; }

private:
    tcGuiImage *m_image = nullptr;
};
