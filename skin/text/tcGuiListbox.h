#pragma once

#include "tcGuiObject.h"
#include "tcListColours.h"

// A list of text rows, selecting one ("SINGLE") or switching each on and off ("MULTI").
class tcGuiListbox : public tcGuiObject
{
public:
    enum Mode : int { Single, Multi };

    tcGuiListbox(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;
    void setImage(tcGuiImage *image) override;

    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }
    void setSingleClick(bool on) { m_singleClick = on; }
    tcGuiImage *railImage() const { return m_railImage; }
    const tcSkinFont *itemFont() const { return m_itemFont; }
    void setItemFont(const tcSkinFont *font) { m_itemFont = font; }
    tcListColours &colours() { return m_colours; }
    const tcListColours &colours() const { return m_colours; }

    // The mode named by a skin keyword ("SINGLE", "MULTI"); -1 for any other text.
    static int modeOf(const char *keyword);

private:
    int m_mode = Single;
    tcGuiImage *m_railImage = nullptr;
    const tcSkinFont *m_itemFont = nullptr;
    tcListColours m_colours;
};
