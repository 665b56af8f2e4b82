#pragma once

#include <QDialog>

#include <vector>

class QCheckBox;
class QListWidget;
class tcSnapshot;

// What a restore sends: channels, globals and preset slots.
struct tcRestoreChoice
{
    bool channels[4] = {};
    bool globals = false;
    std::vector<int> presetSlots; // 0-based, ascending
};

// Chooses what of a snapshot goes to the unit: each channel's settings, the globals, and the
// preset slots (every slot that differs from the unit is checked at first).
class tcSnapshotRestoreDlg : public QDialog
{
    Q_OBJECT

public:
    tcSnapshotRestoreDlg(const tcSnapshot &snapshot, const std::vector<int> &differingSlots,
                         QWidget *parent = nullptr);

    tcRestoreChoice choice() const;
    QCheckBox *channelBox(int channel) const { return m_channels[channel]; }
    QCheckBox *globalsBox() const { return m_globals; }
    QListWidget *slotList() const { return m_slots; }

private:
    QCheckBox *m_channels[4] = {};
    QCheckBox *m_globals = nullptr;
    QListWidget *m_slots = nullptr;
};
