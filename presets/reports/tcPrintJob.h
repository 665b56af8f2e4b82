#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPainter>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QBuffer;
class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;
class QWidget;

// One printout: the platform print dialog, then pages of text lines under a header that shows
// the subtitle, the title and the page number. A printout into a PDF file is made in memory and
// written like every file of this program: whole or not at all, a failure told to the user.
class tcPrintJob
{
public:
    // Shows the print dialog for the printer; true when the user chose to print. Replaced by
    // tests, which print into a PDF file instead of asking.
    using DialogHook = std::function<bool(QPrinter &printer, QWidget *parent)>;
    static void setDialogHook(DialogHook hook);

    static constexpr QRgb HeaderColour = 0xFF0000FF;
    static constexpr QRgb TitleColour = 0xFFFF9600;
    static constexpr QRgb TextColour = 0xFF000000;

    tcPrintJob();
    tcPrintJob(const tcPrintJob &) = delete;
    tcPrintJob &operator=(const tcPrintJob &) = delete;
    // Ends a printout still in progress.
    ~tcPrintJob();

    // The print dialog and the first page's header: 0, or -1 when the user did not print.
    int begin(const QString &title, const QString &subtitle, QWidget *parent);
    void line(const QByteArray &text);
    void line_tabbed(const QByteArray &text, const QList<int> &stops);
    // Ends the printout: 0, or -1 when its PDF file could not be written (the user is told and
    // an old file of that name stays as it was).
    int end();

    void setTextColour(QRgb colour) { m_textColour = QColor::fromRgba(colour); }
    bool printing() const { return m_printing; }
    int page() const { return m_page; }

private:
    void pageHeader();

    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QBuffer> m_pdfBuffer;
    std::unique_ptr<QPdfWriter> m_pdf;
    QPagedPaintDevice *m_device = nullptr; // the printer, or the PDF writer
    QString m_pdfFile;
    QPointer<QWidget> m_parent;
    QPainter m_painter;
    QFont m_font;
    QString m_title;
    QString m_subtitle;
    bool m_printing = false;
    QColor m_textColour = QColor::fromRgba(TextColour);
    int m_lineHeight = 0;
    int m_leftMargin = 0;
    int m_top = 0;
    int m_y = 0;
    int m_page = 1;
    int m_pageHeight = 0;
    int m_pageWidth = 0;
};
