#pragma once

#include "tcDifference.h"

#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

// What the user chose to do with the edits that were not sent once the processor is back.
enum class tcSyncChoice { SendMine, KeepProcessor, Postpone };

// The question asked once after a reconnection while edits made off line differ from the
// processor's values: Send my changes, Keep the processor's, or Show differences, which opens
// the table with a choice per row. Nothing is sent here; the caller acts on the answer.
// chosen gets the differences whose panel value is to be sent: all of them for SendMine, none
// for KeepProcessor, the rows the user picked when the table was used. Postpone (the table was
// cancelled and then the question closed from the window manager) keeps the edits pending.
tcSyncChoice tcAskSync(QWidget *parent, const QString &device,
                       const std::vector<tcDifference> &differences,
                       std::vector<tcDifference> &chosen);

// The question asked before phantom power is switched on several channels at once (edits made
// off line sent, a snapshot restored), as the 48 V switch asks for one: on and off name the
// channels ("Mic 1"). True for Ok, and without asking when both are empty; Cancel is the default.
bool tcAskPhantomPower(QWidget *parent, const QStringList &on, const QStringList &off);

namespace tcSyncText {
inline constexpr const char *Title = "Changes not sent";
inline constexpr const char *SendMine = "Send my changes";
inline constexpr const char *KeepProcessor = "Keep the processor's";
inline constexpr const char *ShowDifferences = "Show differences";
} // namespace tcSyncText
