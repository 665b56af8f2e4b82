#pragma once

#include <QSplashScreen>

// Start-up splash screen and About box: the picture with the title, version and notice lines.
// A click or a key closes it; a screen reader reads its lines as its name.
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
    void keyPressEvent(QKeyEvent *event) override;
};
