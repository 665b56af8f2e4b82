#pragma once

#include "tcDifference.h"

#include <QDialog>

#include <vector>

class QLabel;
class QListWidget;
class QTableWidget;

// A table of differences: channel, parameter, the two values side by side, and, when choices
// are offered, a check per row telling whether the left value (the panel's, the snapshot's) is
// to be sent. Used after a reconnection with pending edits and to compare a snapshot with the
// unit.
class tcDifferencesDlg : public QDialog
{
    Q_OBJECT

public:
    struct Texts
    {
        QString title;
        QString intro;
        QString leftHeader;   // "Panel", "Snapshot"
        QString rightHeader;  // "Processor"
        QString choiceHeader; // empty: no choices, only a Close button
        QString acceptText;   // the button that takes the choices
        QString extraTitle;   // a second list below the table (preset slots), when given
        QStringList extraLines;
    };

    tcDifferencesDlg(const std::vector<tcDifference> &differences, const Texts &texts,
                     QWidget *parent = nullptr);

    // The rows whose check is set (all of them at first).
    std::vector<tcDifference> chosen() const;
    void setAllChosen(bool on);
    QTableWidget *table() const { return m_table; }
    QListWidget *extraList() const { return m_extra; }

private:
    void updateSummary();

    std::vector<tcDifference> m_differences;
    bool m_choices;
    QTableWidget *m_table = nullptr;
    QLabel *m_summary = nullptr;
    QListWidget *m_extra = nullptr;
};
