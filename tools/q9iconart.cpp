// Draws the program's built-in pictures: the preset library icons (folders, package folders,
// preset files, locked and factory slots), the window icon, the splash screen and the keyboard
// key. Each icon is written at its own size as "name.png" and at twice its size as
// "name@2x.png" from the same drawing code. The colours follow the default skin. The window
// icon (also on the splash screen) is the program's SVG icon, which the second form renders at
// the given sizes of the desktop's hicolor icon theme, as <folder>/<N>x<N>/apps/<name>.png.
//
//   q9iconart <output folder> <program icon SVG>
//   q9iconart --hicolor <program icon SVG> <folder> <name> <size>...
//
// Change a colour or a shape below and rebuild.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <cstdio>
#include <functional>

namespace {

// The default skin's palette.
const QColor Ink(0x15, 0x1A, 0x20);
const QColor Panel(0x23, 0x2A, 0x31);
const QColor Outline(0x38, 0x42, 0x4C);
const QColor Paper(0xF4, 0xF6, 0xF8);
const QColor PaperEdge(0x7D, 0x8B, 0x98);
const QColor PaperText(0xA9, 0xB6, 0xC2); // text on Ink at 7:1 and more
const QColor Fold(0xC9, 0xD1, 0xD9);
const QColor Accent(0x3C, 0xC8, 0xDC);
const QColor AccentDeep(0x1C, 0x8A, 0x9C);
const QColor Folder(0xE8, 0xB9, 0x4A);
const QColor FolderDeep(0xB9, 0x86, 0x22);
const QColor PackageFolder(0x3C, 0xA8, 0xDC);
const QColor PackageFolderDeep(0x1F, 0x6F, 0x9C);
const QColor Locked(0x00, 0x00, 0xC0);  // the processor pane's text colour for locked slots
const QColor Factory(0xC0, 0x00, 0x00); // factory locked
const QColor Maker(0x80, 0x80, 0x00);   // locked as the processor reports
const QColor Go(0x2E, 0xA0, 0x5A);

using Draw = std::function<void(QPainter &)>;

QString g_out;
bool g_ok = true;
QSvgRenderer *g_programIcon = nullptr;

// Renders a drawing made for a size × size box at the given scale.
QImage render(int width, int height, int scale, const Draw &draw)
{
    QImage image(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    draw(painter);
    painter.end();
    return image;
}

void save(const QImage &image, const QString &name, const char *format = "PNG")
{
    const QString path = QDir(g_out).filePath(name);
    if (!image.save(path, format)) {
        std::fprintf(stderr, "q9iconart: cannot write %s\n", qPrintable(path));
        g_ok = false;
    }
}

void icon(const QString &name, const Draw &draw)
{
    save(render(16, 16, 1, draw), name + ".png");
    save(render(16, 16, 2, draw), name + "@2x.png");
}

// ---- shapes --------------------------------------------------------------------------------

void folder(QPainter &p, const QColor &body, const QColor &deep, bool open)
{
    p.setPen(QPen(deep, 1));
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(14.5, 5);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.setBrush(deep.lighter(130));
    p.drawPath(back);
    QPainterPath front;
    if (open) {
        front.moveTo(1.5, 13.5);
        front.lineTo(3.5, 7.5);
        front.lineTo(15.5, 7.5);
        front.lineTo(13.5, 13.5);
    } else {
        front.addRect(QRectF(1.5, 6.5, 13, 7));
    }
    front.closeSubpath();
    QLinearGradient shade(0, 6, 0, 14);
    shade.setColorAt(0, body.lighter(115));
    shade.setColorAt(1, body);
    p.setBrush(shade);
    p.drawPath(front);
}

void page(QPainter &p, const QColor &paper = Paper, const QColor &edge = PaperEdge)
{
    QPainterPath sheet;
    sheet.moveTo(3.5, 1.5);
    sheet.lineTo(9.5, 1.5);
    sheet.lineTo(12.5, 4.5);
    sheet.lineTo(12.5, 14.5);
    sheet.lineTo(3.5, 14.5);
    sheet.closeSubpath();
    p.setPen(QPen(edge, 1));
    p.setBrush(paper);
    p.drawPath(sheet);
    QPainterPath corner;
    corner.moveTo(9.5, 1.5);
    corner.lineTo(9.5, 4.5);
    corner.lineTo(12.5, 4.5);
    p.setBrush(Fold);
    p.drawPath(corner);
}

// Three short level lines: a preset.
void levels(QPainter &p, const QColor &colour)
{
    p.setPen(QPen(colour, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.5, 7.5), QPointF(10.5, 7.5));
    p.drawLine(QPointF(5.5, 9.8), QPointF(9.0, 9.8));
    p.drawLine(QPointF(5.5, 12.0), QPointF(10.0, 12.0));
}

void padlock(QPainter &p, const QColor &colour)
{
    p.setPen(QPen(colour, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(5.6, 5.2, 4.8, 5.2), 0, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(4.8, 8.0, 6.4, 5.2), 1, 1);
    p.setBrush(Paper);
    p.drawEllipse(QPointF(8, 10.4), 0.8, 0.8);
}

// A small badge in the lower right corner: the package mark.
void packageBadge(QPainter &p)
{
    p.setPen(QPen(Ink, 0.8));
    p.setBrush(Accent);
    p.drawRoundedRect(QRectF(9.5, 9.5, 6, 6), 1.2, 1.2);
    p.setPen(QPen(Ink, 0.9));
    p.drawLine(QPointF(9.5, 12.5), QPointF(15.5, 12.5));
    p.drawLine(QPointF(12.5, 9.5), QPointF(12.5, 12.5));
}

// The program's icon from its SVG source (resources/q9-panel.svg), in a 64 × 64 box.
void windowIcon(QPainter &p)
{
    g_programIcon->render(&p, QRectF(0, 0, 64, 64));
}

void splash(QPainter &p)
{
    QLinearGradient back(0, 0, 0, 160);
    back.setColorAt(0, QColor(0x1C, 0x22, 0x29));
    back.setColorAt(1, Ink);
    p.fillRect(QRectF(0, 0, 460, 160), back);
    p.save();
    p.translate(16, 12);
    p.scale(0.6, 0.6);
    windowIcon(p);
    p.restore();

    QFont title(QStringLiteral("Lato"));
    title.setPixelSize(26);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Paper);
    p.drawText(QRectF(66, 14, 60, 34), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Q9"));
    QFont sub(QStringLiteral("Lato"));
    sub.setPixelSize(13);
    p.setFont(sub);
    p.setPen(PaperText);
    p.drawText(QRectF(110, 14, 300, 34), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Remote Panel"));
    p.setPen(QPen(Outline, 1));
    p.drawLine(QPointF(16, 56.5), QPointF(444, 56.5));
    QFont small(QStringLiteral("Lato"));
    small.setPixelSize(11);
    p.setFont(small);
    p.setPen(PaperText);
    p.drawText(QRectF(16, 124, 428, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Four-channel microphone processor control"));
    p.fillRect(QRectF(0, 154, 460, 6), Accent);
}

void keyboardKey(QPainter &p)
{
    p.setPen(QPen(PaperEdge, 1));
    p.setBrush(Paper);
    p.drawRoundedRect(QRectF(1.5, 2.5, 21, 11), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(Ink);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 6; ++col) {
            p.drawRect(QRectF(4 + col * 2.8, 5 + row * 2.6, 1.8, 1.6));
        }
    }
    p.drawRect(QRectF(7, 10.2, 10, 1.6));
}

void user(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(AccentDeep);
    p.drawEllipse(QPointF(8, 5), 3, 3);
    QPainterPath body;
    body.moveTo(2, 15);
    body.cubicTo(2, 9, 14, 9, 14, 15);
    body.closeSubpath();
    p.drawPath(body);
}

} // namespace

// The icon at each of the sizes, as the hicolor theme lays them out.
int hicolor(const QString &svg, const QString &folder, const QString &name, const QList<int> &sizes)
{
    QSvgRenderer source(svg);
    if (!source.isValid()) {
        std::fprintf(stderr, "q9iconart: cannot read %s\n", qPrintable(svg));
        return 1;
    }
    for (const int size : sizes) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        source.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
        if (!QDir().mkpath(dir) || !image.save(path, "PNG")) {
            std::fprintf(stderr, "q9iconart: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

int main(int argc, char **argv)
{
    // Drawing text needs a GUI application; no window is ever shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc >= 6 && QByteArray(argv[1]) == "--hicolor") {
        QList<int> sizes;
        for (int i = 5; i < argc; ++i) {
            const int size = QByteArray(argv[i]).toInt();
            if (size < 8 || size > 1024) {
                std::fprintf(stderr, "q9iconart: %s is not an icon size\n", argv[i]);
                return 2;
            }
            sizes << size;
        }
        return hicolor(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                       QString::fromLocal8Bit(argv[4]), sizes);
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: q9iconart <output folder> <program icon SVG>\n"
                             "       q9iconart --hicolor <program icon SVG> <folder> <name> "
                             "<size>...\n");
        return 2;
    }
    QSvgRenderer programIcon(QString::fromLocal8Bit(argv[2]));
    if (!programIcon.isValid()) {
        std::fprintf(stderr, "q9iconart: cannot read %s\n", argv[2]);
        return 1;
    }
    g_programIcon = &programIcon;
    g_out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(g_out)) {
        std::fprintf(stderr, "q9iconart: cannot make %s\n", argv[1]);
        return 1;
    }

    icon(QStringLiteral("folder"), [](QPainter &p) { folder(p, Folder, FolderDeep, false); });
    icon(QStringLiteral("ofolder"), [](QPainter &p) { folder(p, Folder, FolderDeep, true); });
    icon(QStringLiteral("pfolder"), [](QPainter &p) {
        folder(p, PackageFolder, PackageFolderDeep, false);
        packageBadge(p);
    });
    icon(QStringLiteral("opfolder"), [](QPainter &p) {
        folder(p, PackageFolder, PackageFolderDeep, true);
        packageBadge(p);
    });
    icon(QStringLiteral("doc"), [](QPainter &p) {
        page(p);
        levels(p, AccentDeep);
    });
    // A preset inside an installed package, and a factory locked slot (shown in dark red text).
    icon(QStringLiteral("pdoc"), [](QPainter &p) {
        page(p);
        padlock(p, Factory);
    });
    icon(QStringLiteral("updoc"), [](QPainter &p) {
        page(p);
        padlock(p, Locked);
    });
    icon(QStringLiteral("mpdoc"), [](QPainter &p) {
        page(p);
        padlock(p, Maker);
    });
    icon(QStringLiteral("ldoc"), [](QPainter &p) {
        page(p);
        p.setPen(Qt::NoPen);
        p.setBrush(Go);
        QPainterPath arrow;
        arrow.moveTo(8, 6);
        arrow.lineTo(11.5, 9.5);
        arrow.lineTo(9.2, 9.5);
        arrow.lineTo(9.2, 13);
        arrow.lineTo(6.8, 13);
        arrow.lineTo(6.8, 9.5);
        arrow.lineTo(4.5, 9.5);
        arrow.closeSubpath();
        p.drawPath(arrow);
    });
    icon(QStringLiteral("pldoc"), [](QPainter &p) {
        page(p);
        padlock(p, Factory);
        packageBadge(p);
    });
    icon(QStringLiteral("user"), user);

    save(render(64, 64, 1, windowIcon), QStringLiteral("tarvex_vee.png"));
    save(render(64, 64, 2, windowIcon), QStringLiteral("tarvex_vee@2x.png"));
    QImage splashImage = render(460, 160, 1, splash).convertToFormat(QImage::Format_RGB32);
    save(splashImage, QStringLiteral("splash.bmp"), "BMP");
    QImage key = render(24, 16, 1, keyboardKey);
    QImage keyOnGrey(key.size(), QImage::Format_RGB32);
    keyOnGrey.fill(QColor(0xD9, 0xDE, 0xE3));
    {
        QPainter p(&keyOnGrey);
        p.drawImage(0, 0, key);
    }
    save(keyOnGrey, QStringLiteral("keybd.bmp"), "BMP");
    return g_ok ? 0 : 1;
}
