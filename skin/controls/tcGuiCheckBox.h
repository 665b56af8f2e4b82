#pragma once

#include "tcGuiObject.h"

// A check box drawn from an image strip: three unchecked frames (normal, pointer over, down), then
// the same three checked.
class tcGuiCheckBox : public tcGuiObject
{
public:
    tcGuiCheckBox(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;
    void setImage(tcGuiImage *image) override;

    tcGuiImage *image() const { return m_image; }

private:
    tcGuiImage *m_image = nullptr;
};
