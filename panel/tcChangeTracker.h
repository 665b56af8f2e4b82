#pragma once

#include "tcChangeRecord.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

class tcLiveSettings;
class tcParamContainer;

// One value of a panel edit or an undo step: a setting of the step's channel or a global.
struct tcStepItem
{
    uint16_t id = 0;
    bool global = false;
    uint32_t oldPos = 0;
    uint32_t newPos = 0;
};

// Sits where the change router sees every real change of the live settings and the globals,
// keeps the last value of each so every change has its value before, and tells who made it:
// the user's moves and typed values on this panel (origins 2 and 4, on the user-interface
// thread), a whole channel reported by the processor (a preset recall), or a few values reported
// after another panel changed them. The values the processor sends after a login are the
// state of the unit, not changes, and an echo of this panel's own change is not a second one.
//
// The change callbacks and the link calls come from any thread; they store under a lock and post
// one queued call, which turns what was collected into history records and edits on the thread
// that created the tracker. Changes made in one pass of the event loop form one edit.
class tcChangeTracker : public QObject
{
public:
    enum class Tag : uint8_t { None, Undo, Redo, Step };
    // Change origins as the containers report them.
    using RecordSink = std::function<int64_t(tcChangeRecord)>;
    // A panel edit of one channel (-1: processor-wide globals) with the sequence numbers of its
    // history records; a recall this panel asked for has its words ("Took preset ...") and can
    // only be undone through the processor.
    struct Edit
    {
        int channel = -1;
        QString recall;
        std::vector<tcStepItem> items;
        std::vector<int64_t> seqs;
    };
    using EditSink = std::function<void(const Edit &edit)>;
    // A value of this processor changed by someone else.
    using ExternalSink =
        std::function<void(int channel, const tcStepItem &item, tcChangeRecord::Source source)>;

    // An echo of this panel's own value arrives within this time, or is taken as a new change.
    static constexpr int EchoMs = 3000;
    // The processor reports a recall this panel asked for within this time.
    static constexpr int RecallMs = 5000;

    tcChangeTracker(tcLiveSettings *live, tcParamContainer *globals, QObject *parent = nullptr);
    ~tcChangeTracker() override;

    void setRecordSink(RecordSink sink) { m_recordSink = std::move(sink); }
    void setEditSink(EditSink sink) { m_editSink = std::move(sink); }
    void setExternalSink(ExternalSink sink) { m_externalSink = std::move(sink); }

    // Change router hooks, any thread, called by the change callbacks (under the container's
    // lock, which is recursive, so the new value is read here).
    void settingChanged(uint16_t id, uint16_t channel, uint8_t origin);
    void globalChanged(uint16_t id, uint8_t origin);
    // User-interface thread: while on, the changes made on it at the current event loop level
    // post no drain; turned off, it posts the one they call for. The router holds it while a
    // user's input is handled, so that the input's frame leaves before anything is posted.
    // The changes are kept as always; only the call that collects them comes later.
    void deferDrain(bool on);
    // Link hooks, link worker thread: a login was accepted (the unit's state follows); a value
    // list with this many items begins and ends.
    void loginAccepted();
    void valuesBegin(int channel, int items);
    void valuesEnd();
    // This panel is about to ask the processor to recall a preset into a channel: the whole
    // channel the processor reports next is this panel's recall (user-interface thread).
    void expectRecall(int channel, const QString &what);

    // An event or preset action for the history (user-interface thread).
    void logEvent(tcChangeRecord::Kind kind, tcChangeRecord::Source source, int channel,
                  const QString &note);
    // Changes made while a tag is set are undo or redo steps being applied, or a step the undo
    // stack builds itself (Tag::Step, noted in the history with the step's words): recorded,
    // but not new edits. User-interface thread.
    void setTag(Tag tag, const QString &note = QString())
    {
        m_tag = tag;
        m_tagNote = note;
    }
    // Turns what was collected into records and edits now (tests; the queued call does it too).
    void drain();

private:
    enum class Report : uint8_t { None, Partial, Whole, Sync, OwnRecall };
    struct Raw
    {
        uint16_t id;
        int16_t channel;
        bool global;
        uint8_t origin;
        Report report;
        Tag tag;
        uint32_t oldPos;
        uint32_t newPos;
        QString recall; // the words of this panel's recall being reported, or of a Tag::Step
    };
    struct PendingRecall
    {
        QString what;
        int64_t ms = 0;
    };

    void changed(tcParamContainer &container, uint16_t id, int channel, bool global,
                 uint8_t origin);
    static uint32_t keyOf(int channel, uint16_t id, bool global);
    tcParamContainer *containerOf(int channel, bool global) const;

    tcLiveSettings *m_live;
    tcParamContainer *m_globals;
    RecordSink m_recordSink;
    EditSink m_editSink;
    ExternalSink m_externalSink;
    Tag m_tag = Tag::None;
    QString m_tagNote;

    std::mutex m_lock; // guards everything below
    std::unordered_map<uint32_t, uint32_t> m_shadow;
    std::vector<Raw> m_queue;
    bool m_drainPosted = false;
    // deferDrain(): the event loop level whose changes on this thread wait for the drain to be
    // posted (-1: none), and whether one is waiting.
    int m_drainDeferLevel = -1;
    bool m_drainWanted = false;
    Report m_report = Report::None; // of the value list being applied (worker thread)
    uint32_t m_synced = 0;          // channels (bits 0 to 15) and globals (bit 16) since login
    QString m_reportRecall;         // with Report::OwnRecall
    std::unordered_map<int, PendingRecall> m_recalls;

    // This panel's last values sent per parameter, to know their echoes (user-interface
    // thread); an echo may come back while a drag has moved on.
    static constexpr size_t SentKept = 8;
    struct Sent
    {
        uint32_t pos;
        int64_t ms;
    };
    std::unordered_map<uint32_t, std::vector<Sent>> m_sent;

    // The words of the records (user-interface thread): a parameter's name never changes, and
    // the value before a change is the value after the one before it, so each value is put in
    // words once.
    struct Shown
    {
        uint32_t pos;
        QString text;
    };
    std::unordered_map<uint32_t, QString> m_names; // by global and identifier
    std::unordered_map<uint32_t, Shown> m_shown;   // by channel, global and identifier
    const QString &nameOf(const tcParamContainer &container, uint16_t id, bool global);
};
