#pragma once

#include "tcGuiObject.h"

// A caption with an optional picture behind it; stands on its own or decorates another object.
class tcGuiLabel : public tcGuiObject
{
public:
    tcGuiLabel(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void postLoad() override;
    void paint(QPainter &painter) override;
    void setImage(tcGuiImage *image) override;
    bool takesLeft() const override;
    void copyAppearance(const tcGuiObject &from) override;

    // Draws the label moved by (dx, dy); 0, 0 when it is painted as an object of its own.
    void paintAt(QPainter &painter, int dx, int dy);

    tcGuiImage *image() const { return m_image; }

private:
    tcGuiImage *m_image = nullptr;
};
