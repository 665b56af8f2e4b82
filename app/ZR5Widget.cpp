#include "ZR5Widget.h"

ZR5Widget::ZR5Widget(QWidget *parent) : tcApWidget(parent)
{
    // Until a skin is loaded the window keeps the size of the smallest panel.
    resize(640, 240);
}

void ZR5Widget::initialise(const tcStartOptions &options)
{
    tcApWidget::initialise(options);
}
