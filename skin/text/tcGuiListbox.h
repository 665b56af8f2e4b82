#pragma once

#include "tcGuiObject.h"
#include "tcListColours.h"

#include <vector>

// A list of text rows, selecting one ("SINGLE") or switching each on and off ("MULTI").
class tcGuiListbox : public tcGuiObject
{
public:
    enum Mode : int { Single, Multi };

    tcGuiListbox(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;
    void setImage(tcGuiImage *image) override;
    void setCaptionX(int n) override;
    void setCaptionY(int n) override;
    void postLoad() override;
    void paint(QPainter &painter) override;
    bool pressLeft(int x, int y) override;
    void drag(int x, int y, int modifiers) override;
    void release(int x, int y) override;
    void hover(int x, int y, int modifiers) override;
    void doubleClick(int x, int y) override;
    bool takesDoubleClick() const override;
    bool tracksHover() const override;

    struct Item
    {
        tcString text;
        bool on = false;
    };

    // Owner operations.
    void setItems(const std::vector<tcString> &texts);
    const std::vector<Item> &items() const { return m_items; }
    int itemCount() const { return int(m_items.size()); }
    // "SINGLE": selects n (or clears the selection when on is false); "MULTI": switches item n.
    void select(int n, bool on, bool notify);
    int selectedIndex() const { return m_selected; }
    void setSelectionChanged(tcValueFn fn) { m_selectionChanged = fn; }
    void setItemToggled(tcItemSwitchFn fn) { m_itemToggled = fn; }

    int rowHeight() const { return m_rowHeight; }
    int rowsShown() const { return m_rowsShown; }
    int firstShown() const { return m_first; }
    int hoverRow() const { return m_hoverRow; }
    // A list box scrolls when it has a rail image and more items than rows.
    bool isScrollable() const;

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
    std::vector<Item> m_items;
    int m_selected = -1;
    int m_hoverRow = -1;
    int m_first = 0;
    int m_rowHeight = 10;
    int m_rowsShown = 2;
    int m_textWidth = 50;
    int m_railWidth = 0;
    int m_thumb = 0;
    bool m_railDrag = false;
    int m_dragY = 0;
    bool m_pendingClick = false;
    bool m_captionXGiven = false;
    bool m_captionYGiven = false;
    tcValueFn m_selectionChanged = nullptr;
    tcItemSwitchFn m_itemToggled = nullptr;

    bool onRail(int x, int y) const;
    int rowAt(int x, int y) const;
};
