#pragma once

#include "tcPresetReports.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

// The current channel against a stored preset, one row per parameter, the rows that differ in
// white on dark red; it prints the same rows.
class tcPresetsDiffDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr QRgb DifferentBackground = 0xFFC00000;
    static constexpr QRgb DifferentText = 0xFFFFFFFF;

    // The sides' settings must outlive the dialog.
    tcPresetsDiffDlg(const tcDiffSide &a, const tcDiffSide &b, bool guru,
                     QWidget *parent = nullptr);

    QTreeWidget *tree() const { return m_tree; }
    QPushButton *printButton() const { return m_print; }
    const QList<tcDiffRow> &rows() const { return m_rows; }

public slots:
    void print(bool checked = false);

private:
    tcDiffSide m_a;
    tcDiffSide m_b;
    QList<tcDiffRow> m_rows;
    QTreeWidget *m_tree;
    QPushButton *m_print;
};
