#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class tcParamContainer;

// Edits made on the panel that the processor has not taken yet: the link was down, on-line mode
// was off, or the panel had not yet been told which way to bring the two in step after a
// reconnection. Kept per channel (0 to 3) and for the globals, each as the value the wire would
// carry, so that the processor's values arriving meanwhile cannot overwrite them.
//
// The set is saved in a small JSON file per processor, so that a restart offers the edits again
// at the next connection. User-interface thread only.
class tcPendingEdits
{
public:
    static constexpr int Globals = -1;
    static constexpr int ChannelCount = 4;
    static constexpr int FormatVersion = 1;
    static constexpr const char *FormatName = "q9-pending-edits";

    struct Edit
    {
        int channel; // 0 to 3, or Globals
        uint16_t id;
        uint32_t value; // wire bits
    };

    // Keeps the newest value of the parameter; false for a channel or identifier that has no
    // place (a settings identifier on Globals, a global on a channel, a channel above 3).
    bool set(int channel, uint16_t id, uint32_t value);
    // Takes the parameter's current value from the container.
    bool set_from(int channel, const tcParamContainer &container, uint16_t id);
    bool remove(int channel, uint16_t id);
    bool contains(int channel, uint16_t id) const;
    bool value(int channel, uint16_t id, uint32_t &value) const;
    void clear() { m_edits.clear(); }
    bool isEmpty() const { return m_edits.empty(); }
    int count() const { return int(m_edits.size()); }
    // Channels first (0 to 3), then the globals, each in catalogue order.
    std::vector<Edit> edits() const;

    // The file of one processor: the device name and every edit with its parameter's name.
    QByteArray toJson(const QString &device) const;
    // Replaces the set with the file's edits. -1 with the reason for a file that is not this
    // format or of a newer version; edits naming parameters this program does not know are
    // skipped (a file from another version keeps what it can).
    int fromJson(const QByteArray &json, QString *reason = nullptr);

    // An empty set removes the file, so that an old one cannot come back. -1 with the reason when
    // the file cannot be written or removed.
    int save(const QString &path, const QString &device, QString *reason = nullptr) const;
    // A missing file is an empty set. -1 with the reason for a file that cannot be read.
    int load(const QString &path, QString *reason = nullptr);

    // "1 change not sent", "3 changes not sent".
    static QString countText(int count);

private:
    // Ordered by (channel with the globals last, place in the catalogue).
    using Key = std::pair<int, int>;
    static bool key_of(int channel, uint16_t id, Key &key);
    std::map<Key, Edit> m_edits;
};
