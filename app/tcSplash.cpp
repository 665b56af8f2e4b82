/*
 * Draws the picture with three centred lines (title, version with build stamp, notice) and gives
 * the same lines to screen readers as the widget's accessible name. The About box is one such
 * splash that deletes itself on close and takes the focus so that keys reach it.
 */
#include "tcSplash.h"

#include "tcVersion.h"

#include <QKeyEvent>
#include <QPainter>

tcSplash::tcSplash(const QPixmap &picture) : QSplashScreen(picture)
{
    // The version line loses its trailing newline and its tab becomes ", ", so it reads as
    // "Version: a.b.c, Built: <date>, <time>" between the other two lines.
    setAccessibleName(titleLine() + QStringLiteral(". ") +
                      versionLine().trimmed().replace(QLatin1Char('\t'), QStringLiteral(", ")) +
                      QStringLiteral(". ") + noticeLine());
}

tcSplash *tcSplash::showAbout()
{
    auto *about = new tcSplash(QPixmap(QStringLiteral(":/Resources/splash.bmp")));
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
    // Paints the picture and lines at once, before control goes back to the event loop.
    about->repaint();
    about->activateWindow();
    about->setFocus(Qt::OtherFocusReason);
    return about;
}

void tcSplash::keyPressEvent(QKeyEvent *)
{
    close();
}

QString tcSplash::titleLine()
{
    return QStringLiteral("Q9 with Tarvex Technology");
}

QString tcSplash::versionLine()
{
    // The tab separates the version from the build stamp of this compile; the tab and the trailing
    // newline are replaced or trimmed wherever the line is shown.
    return QString::asprintf("Version: %d.%d.%d\tBuilt: %s, %s\n", Q9_VERSION_MAJOR,
                             Q9_VERSION_MINOR, Q9_VERSION_PATCH, __DATE__, __TIME__);
}

QString tcSplash::noticeLine()
{
    return QStringLiteral("Remote control for Q9 microphone processors");
}

void tcSplash::drawContents(QPainter *painter)
{
    const int width = pixmap().width();
    // A light blue: the darker one (0, 128, 255) reads at about 4:1 on the splash's near-black,
    // too faint for the small lines.
    painter->setPen(QColor(0x66, 0xB3, 0xFF));
    // Each line: its top in pixels from the picture's top, its point size and weight. Each is
    // drawn in a band 50 pixels high across the picture's full width, with its tab widened to four
    // spaces.
    const struct
    {
        int top;
        QString text;
        int points;
        bool bold;
    } lines[] = {{58, titleLine(), 11, true}, {76, versionLine(), 8, false}, {88, noticeLine(), 8, false}};
    for (const auto &line : lines) {
        QFont font(QStringLiteral("Lato"), line.points, line.bold ? QFont::Bold : QFont::Normal);
        painter->setFont(font);
        painter->drawText(QRect(0, line.top, width, 50), Qt::AlignHCenter | Qt::AlignTop,
                          line.text.trimmed().replace(QLatin1Char('\t'), QStringLiteral("    ")));
    }
}
