#pragma once

#include <QByteArray>
#include <QDialog>

class QLabel;
class QLineEdit;
class QSpinBox;
class tcPresetTable;

// Asks for the name of a preset to save and, in processor mode, the slot number (1 to 80). In
// processor mode the name proposed is the slot's preset name, or "PSET %03d" for an empty slot,
// and a line under it says which preset the save replaces.
class tcPresetSaveDlg : public QDialog
{
    Q_OBJECT

public:
    enum Mode { Processor = 0, Favorites = 1 };

    // table: the processor preset table the names are proposed from (processor mode).
    tcPresetSaveDlg(int mode, int slotNumber, QWidget *parent = nullptr,
                    const tcPresetTable *table = nullptr);

    // After OK: the slot number (1 to 80) and the name as 8-bit text.
    int slotNumber() const { return m_slotNumber; }
    QByteArray name() const { return m_name; }

    QSpinBox *spinBox() const { return m_spin; }
    QLineEdit *lineEdit() const { return m_edit; }
    // Processor mode: what the save does to the chosen slot, such as
    // 'This replaces preset 005 "Vocal".' or "Preset 005 is empty.".
    QString replacesText() const;

public slots:
    void slot_IndexChanged(int value);
    void OkClicked();

private:
    const tcPresetTable *m_table;
    int m_mode;
    int m_slotNumber;
    QByteArray m_name;
    QSpinBox *m_spin;
    QLabel *m_spinLabel;
    QLineEdit *m_edit;
    QLabel *m_replaces;
};
