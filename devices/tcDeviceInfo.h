#pragma once

#include <QString>

#include <memory>

class tcIniStore;

// One known processor, kept in its own device file "<name>.cfg" in the maps folder.
class tcDeviceInfo
{
public:
    static constexpr int MaxNameLength = 40;
    static constexpr int MaxLabelLength = 8;
    static constexpr int ChannelCount = 4;

    // A device name doubles as a file name, so only this safe set is accepted: 1 to 40 letters,
    // digits, blanks and underscores.
    static bool isValidName(const QString &name);
    // A dotted IPv4 address (four decimal numbers 0 to 255, nothing else) where a processor can
    // be: not 0.0.0.0, which is what a device without an address holds (connecting to it would
    // reach this machine), nor any other of 0.0.0.0/8, nor multicast or broadcast
    // (tcProcessorAddress::isUnicast).
    static bool isValidAddress(const QString &address);
    // A valid address that this build connects to (tcProcessorAddress: only 127.0.0.0/8 in a
    // build with the loopback guard). Any valid address may be stored.
    static bool isPermittedAddress(const QString &address);
    static QString defaultLabel(int channel);

    // Opens (but does not yet write) the device file of the name in the maps folder. A name that
    // is not valid gives a device without a file: nothing is read, written or removed for it.
    tcDeviceInfo(const QString &mapsFolder, const QString &name);
    ~tcDeviceInfo();
    tcDeviceInfo(const tcDeviceInfo &) = delete;
    tcDeviceInfo &operator=(const tcDeviceInfo &) = delete;

    const QString &name() const { return m_name; }
    bool hasFile() const { return m_store != nullptr; }
    QString filePath() const;

    const QString &ipAddress() const { return m_ipAddress; }
    void setIpAddress(const QString &address) { m_ipAddress = address; }

    uint32_t loginPasswordNumber() const { return m_passwordNumber; }
    // Stores the number in the device file at once: 0, or -1 when it could not be written (the
    // number kept is then the one still in the file).
    int setLoginPasswordNumber(uint32_t number);
    // Whether a login password number is remembered for this device (0 is none).
    bool remembersPassword() const { return m_passwordNumber != 0; }

    // The quick-save slot (0 A, 1 B) that was current when the panel last worked with this
    // device; 0 when none is stored.
    int quickSaveSlot() const;
    // Stores it at once: 0, or -1 when the file could not be written.
    int setQuickSaveSlot(int slot);

    // The stored label cut to 8 characters; a missing or empty one reads as the default.
    QString label(int channel) const;
    // Each empty text becomes the channel's default; each text is cut to 8 characters. Labels are
    // user text and are kept as UTF-8. They reach the file with the next save (0), at the
    // latest when the device is released; -1 for a device without a file.
    int setLabels(const QString labels[ChannelCount]);

    // Writes the address (and the default labels for a device whose file has none) and flushes:
    // 0, or -1 when the file could not be written.
    int save();
    // Flushes and closes the device file.
    void release();
    // Deletes the device file; false (and the device keeps its file) when that failed.
    bool removeFile();
    // Why the last write or removal failed.
    QString errorText() const { return m_error; }

private:
    int flushOrForget();

    QString m_mapsFolder;
    QString m_name;
    QString m_ipAddress;
    uint32_t m_passwordNumber = 0;
    QString m_error;
    std::unique_ptr<tcIniStore> m_store;
};
