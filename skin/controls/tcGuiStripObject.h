#pragma once

#include "tcGuiObject.h"

// An object drawn from the frames of one image strip, sized by a frame once loaded. Objects of
// the same kind share the strip when one inherits another's appearance.
class tcGuiStripObject : public tcGuiObject
{
public:
    void copyAppearance(const tcGuiObject &from) override;
    void setImage(tcGuiImage *image) override;
    void postLoad() override;

    tcGuiImage *image() const { return m_image; }

protected:
    using tcGuiObject::tcGuiObject;

    tcGuiImage *m_image = nullptr;
};
