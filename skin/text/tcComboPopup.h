#pragma once

#include "tcListColours.h"
#include "tcString.h"

#include <QWidget>

#include <vector>

class tcGuiCombo;
class tcGuiImage;
struct tcSkinFont;

// The list a "DROP" combo opens below itself: a pop-up window (a click outside closes it) with
// one row per item and, when there are more items than rows, a rail with a thumb to scroll.
class tcComboPopup : public QWidget
{
    Q_OBJECT

public:
    // A scrollable list shows at least this many rows.
    static constexpr int MinScrollRows = 3;

    // What the combo hands over when it opens the list; positions and sizes in host pixels.
    struct Settings
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int rowHeight = 1;
        int rows = 4;
        std::vector<tcString> items;
        int selected = 0;
        int buttonWidth = 0;
        const tcSkinFont *font = nullptr;
        tcListColours colours;
        const tcGuiImage *buttonImage = nullptr;
    };

    tcComboPopup(QWidget *host, tcGuiCombo *combo);

    void open(const Settings &settings);

    bool isScrollable() const { return m_scrollable; }
    int rows() const { return m_rows; }
    int firstShown() const { return m_first; }
    int hoverRow() const { return m_hoverRow; }
    int thumb() const { return m_thumb; }
    bool isDraggingThumb() const { return m_dragging; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool onRail(int x) const;
    int rowAt(int y) const;

    tcGuiCombo *m_combo;
    Settings m_settings;
    bool m_scrollable = false;
    int m_rows = 1;
    int m_first = 0;
    int m_hoverRow = -1;
    int m_thumb = 0;
    bool m_dragging = false;
    int m_dragY = 0;
};
