/*
 * Turns raw value changes into history records and undoable edits. The constructor copies every
 * current value into a shadow map. Each change callback compares the new value with its shadow,
 * queues a Raw entry under the lock and posts at most one queued drain. The link hooks set how the
 * processor's values are classed while a value list is applied. drain() then drops sync values and
 * echoes, feeds the external, record and edit sinks, and merges this panel's untagged changes of
 * one pass into one edit per channel.
 */
#include "tcChangeTracker.h"

#include "tcLiveSettings.h"
#include "tcParamContainer.h"
#include "tcParamWords.h"

#include <QDateTime>
#include <QThread>

#include <algorithm>

namespace {
// Bits 0 to 15 of m_synced are channels, so the globals take the next bit.
constexpr uint32_t GlobalsSyncedBit = 1u << 16;
} // namespace

tcChangeTracker::tcChangeTracker(tcLiveSettings *live, tcParamContainer *globals, QObject *parent)
    : QObject(parent), m_live(live), m_globals(globals)
{
    // The values before the first change are the containers' values now.
    if (m_live) {
        for (uint16_t c = 0; c < m_live->channel_count(); ++c) {
            const SETTINGS *settings = m_live->settings(c);
            const tcParamCatalogue &catalogue = settings->catalogue();
            for (int i = 0; i < catalogue.count(); ++i) {
                const uint16_t id = catalogue.at(i).id;
                m_shadow[keyOf(c, id, false)] = settings->pos(id);
            }
        }
    }
    if (m_globals) {
        const tcParamCatalogue &catalogue = m_globals->catalogue();
        for (int i = 0; i < catalogue.count(); ++i) {
            const uint16_t id = catalogue.at(i).id;
            m_shadow[keyOf(-1, id, true)] = m_globals->pos(id);
        }
    }
}

tcChangeTracker::~tcChangeTracker() = default;

uint32_t tcChangeTracker::keyOf(int channel, uint16_t id, bool global)
{
    // Globals set the top bit and ignore the channel, while settings put the channel in bits 16 to
    // 30. Example: channel 3 with id 0x12 gives 0x00030012; global id 0x12 gives 0x80000012.
    return (global ? 0x80000000u : uint32_t(channel & 0x7FFF) << 16) | id;
}

tcParamContainer *tcChangeTracker::containerOf(int channel, bool global) const
{
    if (global) {
        return m_globals;
    }
    return m_live && channel >= 0 ? m_live->settings(uint16_t(channel)) : nullptr;
}

void tcChangeTracker::settingChanged(uint16_t id, uint16_t channel, uint8_t origin)
{
    if (tcParamContainer *settings = containerOf(channel, false)) {
        changed(*settings, id, channel, false, origin);
    }
}

void tcChangeTracker::globalChanged(uint16_t id, uint8_t origin)
{
    // Globals for which isSecret answers true are never queued, so they make no record and no
    // edit.
    if (m_globals && !tcParamWords::isSecret(id, true)) {
        changed(*m_globals, id, -1, true, origin);
    }
}

void tcChangeTracker::changed(tcParamContainer &container, uint16_t id, int channel, bool global,
                              uint8_t origin)
{
    const uint32_t pos = container.pos(id);
    const bool onOwnThread = QThread::currentThread() == thread();
    std::lock_guard<std::mutex> hold(m_lock);
    uint32_t &shadow = m_shadow[keyOf(channel, id, global)];
    const uint32_t old = shadow;
    // The shadow is updated before the filter, so a preset-buffer or silent change still becomes
    // the value before the next real one.
    shadow = pos;
    if (origin == tcOrigin::PresetBuffer || origin == tcOrigin::Silent || old == pos) {
        return;
    }
    const bool fromProcessor = origin == tcOrigin::Processor;
    // Only the processor's values take the report mode of the list being applied, and only changes
    // on the tracker's thread carry the tag.
    const Report report = fromProcessor ? m_report : Report::None;
    m_queue.push_back(Raw{id, int16_t(channel), global, origin, report,
                          onOwnThread ? m_tag : Tag::None, old, pos,
                          report == Report::OwnRecall         ? m_reportRecall
                          : onOwnThread && m_tag == Tag::Step ? m_tagNote
                                                              : QString()});
    // One drain takes everything queued, so no second post is needed until drain() clears the
    // flag.
    if (m_drainPosted) {
        return;
    }
    // While deferDrain(true) holds at this loop level, the post waits; a nested event loop runs at
    // another level and still posts.
    if (onOwnThread && m_drainDeferLevel >= 0 && thread()->loopLevel() == m_drainDeferLevel) {
        m_drainWanted = true; // posted by deferDrain(false)
        return;
    }
    m_drainPosted = true;
    QMetaObject::invokeMethod(this, &tcChangeTracker::drain, Qt::QueuedConnection);
}

void tcChangeTracker::deferDrain(bool on)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (on) {
        m_drainDeferLevel = thread()->loopLevel();
        return;
    }
    m_drainDeferLevel = -1;
    if (m_drainWanted && !m_drainPosted) {
        m_drainPosted = true;
        QMetaObject::invokeMethod(this, &tcChangeTracker::drain, Qt::QueuedConnection);
    }
    m_drainWanted = false;
}

const QString &tcChangeTracker::nameOf(const tcParamContainer &container, uint16_t id, bool global)
{
    // Channel 0 for every name: the cache is keyed only by global and id.
    const uint32_t key = keyOf(0, id, global);
    auto found = m_names.find(key);
    if (found == m_names.end()) {
        found = m_names.emplace(key, tcParamWords::name(container, id, global)).first;
    }
    return found->second;
}

void tcChangeTracker::loginAccepted()
{
    std::lock_guard<std::mutex> hold(m_lock);
    // After a login, every channel and the globals count as unsynced, so the next whole list of
    // each is the unit's state.
    m_synced = 0;
}

void tcChangeTracker::valuesBegin(int channel, int items)
{
    const tcParamContainer *container = containerOf(channel, channel < 0);
    const int whole = container ? container->catalogue().count() : 0;
    std::lock_guard<std::mutex> hold(m_lock);
    // A list shorter than the whole catalogue reports a few values changed elsewhere.
    if (whole == 0 || items < whole) {
        m_report = Report::Partial;
        return;
    }
    // Example: channel 2 uses bit 4 (1 << 2); its first whole list after login is Sync, and later
    // ones are Whole.
    const uint32_t bit = channel < 0 ? GlobalsSyncedBit : 1u << (channel & 15);
    m_report = (m_synced & bit) ? Report::Whole : Report::Sync;
    m_synced |= bit;
    if (m_report == Report::Whole) {
        // A pending recall is consumed by its channel's first Whole list. It counts as this
        // panel's only within RecallMs of expectRecall, and it is dropped either way.
        if (auto recall = m_recalls.find(channel); recall != m_recalls.end()) {
            if (QDateTime::currentMSecsSinceEpoch() - recall->second.ms <= RecallMs) {
                m_report = Report::OwnRecall;
                m_reportRecall = recall->second.what;
            }
            m_recalls.erase(recall);
        }
    }
}

void tcChangeTracker::expectRecall(int channel, const QString &what)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_recalls[channel] = PendingRecall{what, QDateTime::currentMSecsSinceEpoch()};
}

void tcChangeTracker::valuesEnd()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_report = Report::None;
    m_reportRecall.clear();
}

void tcChangeTracker::logEvent(tcChangeRecord::Kind kind, tcChangeRecord::Source source,
                               int channel, const QString &note)
{
    if (!m_recordSink) {
        return;
    }
    tcChangeRecord record;
    record.kind = kind;
    record.source = source;
    record.channel = channel;
    record.note = note;
    m_recordSink(std::move(record));
}

void tcChangeTracker::drain()
{
    std::vector<Raw> batch;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Swapping under the lock and releasing it before the sinks run lets changes they cause be
        // queued for the next drain.
        batch.swap(m_queue);
        m_drainPosted = false;
    }
    if (batch.empty()) {
        return;
    }
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    // This pass's panel edits, per channel, in the order they were made.
    std::vector<Edit> edits;
    for (const Raw &raw : batch) {
        const uint32_t key = keyOf(raw.channel, raw.id, raw.global);
        // A global is filed under the channel tcParamWords::globalChannel gives for it.
        const int channel = raw.global ? tcParamWords::globalChannel(raw.id) : raw.channel;
        const tcStepItem item{raw.id, raw.global, raw.oldPos, raw.newPos};
        tcChangeRecord::Source source = tcChangeRecord::Source::ThisPanel;
        if (raw.report == Report::OwnRecall) {
            // This panel's recall, reported by the processor: this panel's change.
        } else if (raw.origin == tcOrigin::Processor) {
            if (raw.report == Report::Sync) {
                // Values sent after a login are the unit's state: no record and no edit.
                continue;
            }
            if (const auto sent = m_sent.find(key); sent != m_sent.end()) {
                std::vector<Sent> &values = sent->second;
                // The first kept value equal to the reported one and sent within EchoMs is the
                // echo; it and every value sent before it are dropped. Example: this panel sent
                // 10, 20 and 30, and 20 comes back, so only 30 stays.
                const auto echo = std::find_if(values.begin(), values.end(), [&](const Sent &s) {
                    return s.pos == raw.newPos && now - s.ms <= EchoMs;
                });
                if (echo != values.end()) {
                    values.erase(values.begin(), echo + 1);
                    continue;
                }
            }
            source = raw.report == Report::Whole ? tcChangeRecord::Source::Processor
                                                 : tcChangeRecord::Source::OtherPanel;
            if (m_externalSink) {
                m_externalSink(channel, item, source);
            }
        } else {
            std::vector<Sent> &values = m_sent[key];
            // Only the last SentKept values per parameter are kept, oldest dropped first.
            if (values.size() >= SentKept) {
                values.erase(values.begin());
            }
            values.push_back(Sent{raw.newPos, now});
        }
        int64_t seq = 0;
        if (m_recordSink) {
            const tcParamContainer *container = containerOf(raw.channel, raw.global);
            tcChangeRecord record;
            record.timeMs = now;
            record.source = source;
            record.channel = channel;
            if (container) {
                record.parameter = nameOf(*container, raw.id, raw.global);
                auto shown = m_shown.find(key);
                // The value before a change is usually the value after the previous one, so its
                // words are reused when the positions match.
                record.oldText =
                    shown != m_shown.end() && shown->second.pos == raw.oldPos
                        ? shown->second.text
                        : tcParamWords::valueText(*container, raw.id, raw.global, raw.oldPos);
                record.newText =
                    tcParamWords::valueText(*container, raw.id, raw.global, raw.newPos);
                m_shown[key] = Shown{raw.newPos, record.newText};
            }
            if (raw.tag == Tag::Undo) {
                record.note = QStringLiteral("undo");
            } else if (raw.tag == Tag::Redo) {
                record.note = QStringLiteral("redo");
            } else {
                record.note = raw.recall;
            }
            seq = m_recordSink(std::move(record));
        }
        // Other sources and tagged changes are recorded but form no edit.
        if (source != tcChangeRecord::Source::ThisPanel || raw.tag != Tag::None) {
            continue;
        }
        // A global of a channel (phantom power) joins that channel's edit of the same pass.
        // A recall is a step of its own, even when a move lands in the same pass.
        auto edit = std::find_if(edits.begin(), edits.end(), [&](const Edit &e) {
            return e.channel == channel && e.recall == raw.recall;
        });
        if (edit == edits.end()) {
            edits.push_back(Edit{channel, raw.recall, {}, {}});
            edit = edits.end() - 1;
        }
        auto same =
            std::find_if(edit->items.begin(), edit->items.end(), [&item](const tcStepItem &i) {
                return i.id == item.id && i.global == item.global;
            });
        // A parameter changed twice in one pass keeps its first oldPos and takes the latest
        // newPos: a drag from 10 to 20 to 30 gives one item, 10 to 30.
        if (same == edit->items.end()) {
            edit->items.push_back(item);
        } else {
            same->newPos = item.newPos;
        }
        // Every record is listed, so seqs can be longer than items; each entry is 0 when there is
        // no record sink.
        edit->seqs.push_back(seq);
    }
    // Edits go out only after the whole batch, so each holds all of its pass's items.
    if (m_editSink) {
        for (const Edit &edit : edits) {
            m_editSink(edit);
        }
    }
}
