#pragma once

#include <QWidget>

// Host widget of a skin: a frameless window whose whole face is painted by the loaded skin.
class tcKWGuiWidget : public QWidget
{
    Q_OBJECT

public:
    explicit tcKWGuiWidget(QWidget *parent = nullptr);
    ~tcKWGuiWidget() override;

    // Moves the widget so that its centre lies at the centre of the primary screen.
    virtual void centreOnScreen();
    // Right click on empty skin, in global coordinates; the base does nothing.
    virtual void contextMenu(int x, int y);
};
