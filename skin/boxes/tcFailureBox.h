#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

// A failure told to the user: what could not be done, the file or folder it concerns and why,
// in plain words (the system's own text, such as "No space left on device"). Every failure box
// of the program is made here, so that they all read alike and none outgrows the screen.
struct tcFailure
{
    QString title = QStringLiteral("Error");
    QString what;        // first line: what could not be done, as the user asked for it
    QString file;        // the file or folder concerned, or empty
    QString reason;      // why, in plain words, or empty
    QStringList details; // a list that goes with it (names not written, entries refused...)
    QMessageBox::Icon icon = QMessageBox::Warning;

    // The box's main text: what, the file and the reason on lines of their own, then the first
    // entries of the list. A path too long for one line is shortened in the middle here (it
    // stays whole in the details).
    QString text() const;
    // The text of the details area, empty when there is nothing more to show than the text.
    QString detailsText() const;
};

// Entries of a list shown in the box itself; longer lists show their start and tell how many
// more the details area holds.
inline constexpr int FailureListInBox = 6;
// Characters of a path shown in the box itself.
inline constexpr int FailurePathInBox = 72;

// The box with an OK button, plain text and the details area when there is one. Its text is
// bounded (a few lines, long paths shortened), so the box fits any screen; the details area
// scrolls. The caller may add buttons before exec().
std::unique_ptr<QMessageBox> tcMakeFailureBox(QWidget *parent, const tcFailure &failure);

// A list as a box shows it in its text: its first entries, one per line behind four blanks (a
// line break inside an entry made visible), and how many more the details area holds.
QString tcListInBox(const QStringList &entries);
// The whole list for the details area when tcListInBox does not show all of it; empty otherwise.
QString tcListInDetails(const QStringList &entries);

// Shows the box and waits until the user closes it.
void tcShowFailure(QWidget *parent, const tcFailure &failure);

// The system's text for an errno value, such as "No space left on device".
QString tcSystemErrorText(int error);
