#pragma once

#include "tcGuiObject.h"

// A push button drawn from an image strip (normal, pointer over, down).
class tcGuiButton : public tcGuiObject
{
public:
    tcGuiButton(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;
    void setImage(tcGuiImage *image) override;
    void setCaptionX(int n) override;
    void setCaptionY(int n) override;

    tcGuiImage *image() const { return m_image; }
    bool captionXGiven() const { return m_captionXGiven; }
    bool captionYGiven() const { return m_captionYGiven; }
    int dipOffset() const { return m_dipOffset; }

private:
    tcGuiImage *m_image = nullptr;
    bool m_captionXGiven = false;
    bool m_captionYGiven = false;
    int m_dipOffset = 2;
};
