/*
 * Drives one printout through a QPainter. begin shows the print dialog or a test hook, picks the
 * paint device, sets up the font, line height and margins, and draws the first page header. line
 * draws one text line and starts a new page with a fresh header when the line would reach the
 * bottom margin. When the output is a PDF file, painting goes to a QPdfWriter over an in-memory
 * buffer, and end writes those bytes through tcSafeFile and warns the user when that fails. The
 * destructor calls end, so a job left open is still finished.
 */
#include "tcPrintJob.h"

#include "tcPresetReports.h"
#include "tcSafeFile.h"

#include <QBuffer>
#include <QDir>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>

namespace {
// A function-local static shared by every job; while it is empty, begin shows the real
// QPrintDialog.
tcPrintJob::DialogHook &dialogHook()
{
    static tcPrintJob::DialogHook hook;
    return hook;
}
} // namespace

void tcPrintJob::setDialogHook(DialogHook hook)
{
    dialogHook() = std::move(hook);
}

tcPrintJob::tcPrintJob() : m_printer(std::make_unique<QPrinter>()) {}

tcPrintJob::~tcPrintJob()
{
    end();
}

int tcPrintJob::begin(const QString &title, const QString &subtitle, QWidget *parent)
{
    m_printer->setCopyCount(1);
    bool accepted;
    if (dialogHook()) {
        accepted = dialogHook()(*m_printer, parent);
    } else {
        QPrintDialog dialog(m_printer.get(), parent);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (!accepted) {
        return -1;
    }
    m_title = title;
    m_subtitle = subtitle;
    m_parent = parent;
    const QString docName = title + QStringLiteral(" - ") + subtitle;
    m_printer->setDocName(docName);
    // Painting goes straight to the printer unless the PDF branch below swaps the device.
    m_device = m_printer.get();
    m_pdfFile.clear();
    if (m_printer->outputFormat() == QPrinter::PdfFormat &&
        !m_printer->outputFileName().isEmpty()) {
        // The printer would write the file itself and say nothing when the disk fills up,
        // leaving half a PDF behind.
        m_pdfFile = m_printer->outputFileName();
        // The writer takes the printer's resolution and page layout, so the page geometry computed
        // below from m_printer also fits the PDF's pages.
        m_pdfBuffer = std::make_unique<QBuffer>();
        m_pdfBuffer->open(QIODevice::WriteOnly);
        m_pdf = std::make_unique<QPdfWriter>(m_pdfBuffer.get());
        m_pdf->setResolution(m_printer->resolution());
        m_pdf->setPageLayout(m_printer->pageLayout());
        m_pdf->setTitle(docName);
        m_device = m_pdf.get();
    }
    // On failure the PDF objects are dropped and m_printing stays false, so line ignores its calls
    // and end returns 0.
    if (!m_painter.begin(m_device)) {
        m_pdf.reset();
        m_pdfBuffer.reset();
        return -1;
    }
    m_printing = true;
    // The page size comes from m_printer even when drawing to the PDF writer, since both use its
    // layout and resolution.
    const QRect page = m_printer->pageLayout().paintRectPixels(m_printer->resolution());
    m_pageHeight = page.height();
    m_pageWidth = page.width();
    m_font = QFont(QStringLiteral("Lucida Console"), 8);
    m_font.setStyleHint(QFont::TypeWriter);
    m_painter.setFont(m_font);
    const QFontMetrics metrics(m_painter.font(), m_device);
    // The text form of the bounding box: its height is the font's line height, not the glyph's.
    const int x = metrics.boundingRect(QStringLiteral("X")).height();
    // Lines are spaced at the text height plus a tenth: a height of 40 pixels gives 44.
    m_lineHeight = x + x / 10;
    // The left margin is five character widths plus 5 pixels; the top margin is three lines, and
    // line keeps the same distance free at the bottom.
    m_leftMargin = 5 * metrics.horizontalAdvance(QLatin1Char('X')) + 5;
    m_top = 3 * m_lineHeight;
    m_page = 1;
    // The first page's header is drawn here, so m_y is ready for the first line.
    pageHeader();
    return 0;
}

void tcPrintJob::pageHeader()
{
    // The header's texts stand on the first line of the band from the left margin to the page
    // width minus the left margin; the rule goes one line below them.
    m_y = m_top;
    const QFontMetrics metrics(m_painter.font(), m_device);
    const int right = m_pageWidth - m_leftMargin;
    // The page number is right-aligned by starting it its own width before the band's right edge.
    const QString pageText = QStringLiteral("Page %1").arg(m_page);
    m_painter.setPen(QColor::fromRgba(HeaderColour));
    m_painter.drawText(m_leftMargin, m_y, m_subtitle);
    m_painter.drawText(right - metrics.horizontalAdvance(pageText), m_y, pageText);
    m_painter.setPen(QColor::fromRgba(TitleColour));
    // The title is centred in the band: with margin 50, right edge 950 and a title 200 wide, x =
    // (50 + 950 - 200) / 2 = 400.
    m_painter.drawText((m_leftMargin + right - metrics.horizontalAdvance(m_title)) / 2, m_y,
                       m_title);
    m_y += m_lineHeight;
    m_painter.setPen(QColor::fromRgba(HeaderColour));
    m_painter.drawLine(m_leftMargin, m_y, right, m_y);
    m_y += m_lineHeight;
}

void tcPrintJob::line(const QByteArray &text)
{
    if (!m_printing) {
        return;
    }
    // A new page starts when m_y comes within m_top of the page height; pageHeader puts m_y back
    // to m_top and moves it two lines down.
    if (m_y + m_top >= m_pageHeight) {
        m_device->newPage();
        ++m_page;
        pageHeader();
    }
    m_painter.setPen(m_textColour);
    // Each byte of the text is read as one Latin-1 character.
    m_painter.drawText(m_leftMargin, m_y, QString::fromLatin1(text));
    m_y += m_lineHeight;
}

void tcPrintJob::line_tabbed(const QByteArray &text, const QList<int> &stops)
{
    line(expand_tabs(text, stops));
}

int tcPrintJob::end()
{
    if (!m_printing) {
        return 0;
    }
    // After this, m_printing is false, so a later call such as the destructor's returns 0 at once.
    m_painter.end();
    m_printing = false;
    if (!m_pdf) {
        return 0;
    }
    // The writer is released before the buffer it paints into; the bytes are then copied out and
    // the buffer freed.
    m_pdf.reset();
    const QByteArray pdf = m_pdfBuffer->data();
    m_pdfBuffer.reset();
    QString error;
    // On failure the warning names the file in the platform's separators, followed by the reason
    // tcSafeFile returned.
    if (tcSafeFile::writeFile(m_pdfFile, pdf, tcSafeFile::DefaultPermissions, &error) != 0) {
        QMessageBox::warning(m_parent, QStringLiteral("Print"),
                             QStringLiteral("The printout could not be written:\n%1\n%2")
                                 .arg(QDir::toNativeSeparators(m_pdfFile), error),
                             QMessageBox::Ok);
        return -1;
    }
    return 0;
}
