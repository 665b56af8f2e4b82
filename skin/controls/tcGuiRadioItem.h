#pragma once

#include "tcGuiObject.h"

class tcGuiRadioGroup;

// One choice of a radio group. Its position is given relative to the group.
class tcGuiRadioItem : public tcGuiObject
{
public:
    tcGuiRadioItem(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;
    tcGuiObject *parentObject() const override;
    int parentKind() const override;
    void setImage(tcGuiImage *image) override;
    void postLoad() override;
    void paint(QPainter &painter) override;
    void show(bool on) override;
    bool pressLeft(int x, int y) override;
    void drag(int x, int y, int modifiers) override;
    void release(int x, int y) override;
    bool tracksHover() const override;
    // Space or Enter chooses the item; the arrow keys choose the item before or after it.
    bool keyActivate() override;
    bool takesKeySteps() const override;
    void keyStep(int steps, int modifiers) override;
    int checkState() const override;

    bool isSelected() const { return m_selected; }
    // Sets the selected flag and repaints on a change; the group keeps the one selection.
    void setSelectedFlag(bool on);
    bool isDown() const { return m_down; }
    // The strip frame drawn for the current state.
    int shownFrame() const;

    tcGuiRadioGroup *group() const { return m_group; }
    // Also remembers the group's name.
    void setGroup(tcGuiRadioGroup *group);
    const tcString &groupName() const { return m_groupName; }
    tcGuiImage *image() const { return m_image; }

    void setRelativeX(int n)
    {
        m_relativeX = n;
        m_relativeXGiven = true;
    }
    void setRelativeY(int n)
    {
        m_relativeY = n;
        m_relativeYGiven = true;
    }
    void setTextX(int n)
    {
        m_textX = n;
        m_textXGiven = true;
    }
    void setTextY(int n)
    {
        m_textY = n;
        m_textYGiven = true;
    }
    int relativeX() const { return m_relativeX; }
    int relativeY() const { return m_relativeY; }
    bool relativeXGiven() const { return m_relativeXGiven; }
    bool relativeYGiven() const { return m_relativeYGiven; }
    int textX() const { return m_textX; }
    int textY() const { return m_textY; }
    bool textXGiven() const { return m_textXGiven; }
    bool textYGiven() const { return m_textYGiven; }

private:
    tcGuiRadioGroup *m_group = nullptr;
    tcString m_groupName;
    tcGuiImage *m_image = nullptr;
    int m_relativeX = 0;
    int m_relativeY = 0;
    bool m_relativeXGiven = false;
    bool m_relativeYGiven = false;
    int m_textX = 0;
    int m_textY = 0;
    bool m_textXGiven = false;
    bool m_textYGiven = false;
    bool m_selected = false;
    bool m_down = false;
};
