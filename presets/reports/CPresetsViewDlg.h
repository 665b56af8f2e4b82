#pragma once

#include "tcPsetSummary.h"

#include <QDialog>
#include <QTreeWidgetItem>

class QTreeWidget;
class tcGlobals;
class tcSettings;

// A settings view row: sorted by column 2 ("Ord") it compares numbers, otherwise texts, so
// row 10 comes after row 9.
class TreeWidgetItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override;
};

// The settings of one preset (or of the live channel) as a table of names and values; in guru
// mode with the parameters' identifiers, types, limits and flags, and the globals.
class CPresetsViewDlg : public QDialog
{
    Q_OBJECT

public:
    // summary: none for the live settings. globals: shown in guru mode only.
    CPresetsViewDlg(const tcSettings &settings, const PSET_SUMMARY *summary,
                    const tcGlobals *globals, bool guru, QWidget *parent = nullptr);

    QTreeWidget *tree() const { return m_tree; }

private:
    QTreeWidget *m_tree;
};

// Places a dialog so that its centre is its parent's centre.
void centre_on_parent(QWidget *dialog, QWidget *parent);
