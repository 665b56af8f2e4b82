#pragma once

#include "tcGuiObject.h"

#include <vector>

class tcGuiRadioItem;

// A group of radio items of which at most one is selected. The items are objects of their own;
// the group draws its decorations, caption and focus mark.
class tcGuiRadioGroup : public tcGuiObject
{
public:
    tcGuiRadioGroup(tcBench *bench, const tcString &name);
    ~tcGuiRadioGroup() override;

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;
    void postLoad() override;
    void paint(QPainter &painter) override;
    void show(bool on) override;
    void hide() override;
    // Presses on the group's area belong to its items, which lie inside it.
    bool takesLeft() const override;

    // Owner operation, while the group is visible: the item becomes the selected one; no
    // notification.
    void setSelected(tcGuiRadioItem *item);
    // A click on an item: selects it and notifies the owner when the selection changed.
    void selectItem(tcGuiRadioItem *item);
    tcGuiRadioItem *selectedItem() const;
    void setSelectionChanged(tcValueFn fn) { m_selectionChanged = fn; }

    tcGuiImage *defaultItemImage() const { return m_defaultItemImage; }
    void setDefaultItemImage(tcGuiImage *image) { m_defaultItemImage = image; }
    const tcString &selectedName() const { return m_selectedName; }

    // Items in definition order; an item belongs to one group at a time.
    const std::vector<tcGuiRadioItem *> &items() const { return m_items; }
    void addItem(tcGuiRadioItem *item);
    void removeItem(tcGuiRadioItem *item);

private:
    tcString m_selectedName;
    tcGuiImage *m_defaultItemImage = nullptr;
    std::vector<tcGuiRadioItem *> m_items;
    tcValueFn m_selectionChanged = nullptr;
};
