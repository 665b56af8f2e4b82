#pragma once

#include "tcApWidget.h"

// The Q9 main window.
class ZR5Widget : public tcApWidget
{
    Q_OBJECT

public:
    explicit ZR5Widget(QWidget *parent = nullptr);

    // The base start-up, then the skin.
    void initialise(const tcStartOptions &options) override;

protected:
    void afterSkinLoad() override;
    // The built-in skin has no pictures: it shows the connection and preset texts plainly.
    void paintEvent(QPaintEvent *event) override;
};
