#pragma once

#include <QSplashScreen>

// Start-up splash screen and About box: the picture with the title, version and notice lines.
class tcSplash : public QSplashScreen
{
    Q_OBJECT

public:
    explicit tcSplash(const QPixmap &picture);

    static QString titleLine();
    static QString versionLine();
    static QString noticeLine();

protected:
    void drawContents(QPainter *painter) override;
};
