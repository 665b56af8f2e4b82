#pragma once

#include <QSplashScreen>

// Start-up splash screen and About box: the picture with the title, version and notice lines.
// A click or a key closes it; a screen reader reads its lines as its name.
class tcSplash : public QSplashScreen
{
    Q_OBJECT

public:
    explicit tcSplash(const QPixmap &picture);
    // The About box: shown with the keyboard's focus, so that a key closes it as a click does;
    // it deletes itself when closed.
    static tcSplash *showAbout();

    static QString titleLine();
    static QString versionLine();
    static QString noticeLine();

protected:
    void drawContents(QPainter *painter) override;
    void keyPressEvent(QKeyEvent *event) override;
};
