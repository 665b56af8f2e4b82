#pragma once

#include "tcApWidget.h"

// The Q9 main window.
class ZR5Widget : public tcApWidget
{
    Q_OBJECT

public:
    explicit ZR5Widget(QWidget *parent = nullptr);

    void initialise(const tcStartOptions &options) override;
};
