/*
 * Shows a fixed HTML page about keys, shortcuts, screen-reader use and the mouse in a read-only
 * text browser with a Close button. The page is built into the program, so the dialog needs no
 * files and reads the same wherever it runs.
 */
#include "tcHelpDlg.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// The keys of the front panel and the window, as a user reads them; a screen reader reads the
// same page.
const char *const HelpText = R"(
<h2>The front panel from the keyboard</h2>
<table cellpadding="3">
<tr><td><b>Tab</b>, <b>Shift+Tab</b></td><td>Move to the next or previous control, in the order
of the signal: input, filters, equaliser, expander, de-esser, compressor, output, preset,
channel, levels, then the processor and the window buttons. A ring shows the control.</td></tr>
<tr><td><b>Up</b>, <b>Right</b> / <b>Down</b>, <b>Left</b></td><td>One step up or down.</td></tr>
<tr><td><b>Page Up</b>, <b>Page Down</b></td><td>A coarse step (ten steps on a knob).</td></tr>
<tr><td><b>Control</b> with a step key</td><td>Exactly one unit.</td></tr>
<tr><td><b>Home</b>, <b>End</b></td><td>The lowest or highest value.</td></tr>
<tr><td><b>Space</b>, <b>Enter</b></td><td>Press a button, switch a switch, choose a
channel.</td></tr>
<tr><td><b>Enter</b> or <b>F2</b> on a knob</td><td>Type its value into the typing box;
<b>Enter</b> sends it, <b>Escape</b> closes the box.</td></tr>
<tr><td>A digit, <b>-</b> or <b>.</b> on a knob</td><td>Starts typing its value at
once.</td></tr>
<tr><td><b>Escape</b></td><td>Leaves the panel's controls: the keys then reach the control
under the pointer, as the mouse wheel does.</td></tr>
</table>
<h2>Shortcuts</h2>
<table cellpadding="3">
<tr><td><b>Alt+1</b> to <b>Alt+4</b></td><td>View Mic 1 to Mic 4.</td></tr>
<tr><td><b>Ctrl+L</b></td><td>Open the preset library.</td></tr>
<tr><td><b>F1</b></td><td>This help.</td></tr>
<tr><td><b>Menu</b>, <b>Shift+F10</b></td><td>The menu that a right click opens; it lists every
shortcut beside its action.</td></tr>
</table>
<h2>With a screen reader</h2>
<p>Every control is named in words (&ldquo;Input gain&rdquo;, &ldquo;Compressor
threshold&rdquo;), with its value as the panel shows it and its range. A screen reader can set a
value directly; the processor receives it as if the knob had been turned. The meters are read
while they have the focus.</p>
<h2>With the mouse</h2>
<p>Drag a knob up or right to raise it; Shift makes the steps five times larger, Control limits
them to one unit. The wheel turns the knob under the pointer. Double-click a value to type it.
Resting the pointer on a control shows its name, value and range.</p>
)";

} // namespace

tcHelpDlg::tcHelpDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Q9 Help"));
    // Removes the question-mark button that Qt dialogs get in the title bar by default on Windows.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(560, 600);
    auto *layout = new QVBoxLayout(this);
    m_text = new QTextBrowser(this);
    // The accessible name lets a screen reader announce the text area as "Help" when it takes the
    // focus.
    m_text->setAccessibleName(QStringLiteral("Help"));
    m_text->setHtml(QString::fromUtf8(HelpText));
    // With link opening off, a click on an anchor only emits anchorClicked and never replaces the
    // page.
    m_text->setOpenLinks(false);
    layout->addWidget(m_text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close carries the reject role, so both the button and Escape end the dialog through
    // reject().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Focus starts in the text, so arrow and page keys scroll the help at once and a screen reader
    // begins with the page rather than the button.
    m_text->setFocus();
}
