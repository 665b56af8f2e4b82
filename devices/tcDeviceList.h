#pragma once

#include "tcDeviceInfo.h"

#include <QString>

#include <memory>
#include <vector>

// The known processors, one device file each in the maps folder, and the selected one.
class tcDeviceList
{
public:
    explicit tcDeviceList(const QString &mapsFolder);
    ~tcDeviceList();
    tcDeviceList(const tcDeviceList &) = delete;
    tcDeviceList &operator=(const tcDeviceList &) = delete;

    // Reads every "*.cfg" of the maps folder in listing order. Files whose base name is not a
    // valid device name are skipped, and so is anything that is not a plain file (a symbolic
    // link, a folder): a device file is never read or written through a link. Nothing is
    // selected afterwards.
    void load();

    const QString &mapsFolder() const { return m_mapsFolder; }
    int count() const { return int(m_devices.size()); }
    QString name(int i) const;
    tcDeviceInfo *item(int i) const;
    tcDeviceInfo *selected() const { return item(m_selected); }
    int selectedIndex() const { return m_selected; }
    tcDeviceInfo *find(const QString &name) const;
    int indexOf(const QString &name) const;

    // Selects the first device of that exact name, or none; returns the new index.
    int select(const QString &name);
    // Selects index i, or none when i is out of range; returns the new index.
    int selectIndex(int i);

    // Saves the device and appends it; returns its index. A device whose name is invalid or
    // already in the list is refused (-1): two devices sharing one file would lose each
    // other's data. A device whose file cannot be written is refused too (-1, with the reason
    // in errorText()), so the list never shows a device that is not on disk.
    // With keepUnsaved, a device whose file cannot be written yet is listed all the same (the
    // command line asks for it for this run); the failure is still returned as -2.
    int add(std::unique_ptr<tcDeviceInfo> device, bool keepUnsaved = false);
    // Deletes the device's file, takes the device out of the list and releases it. When the
    // file cannot be deleted the device stays (false, the reason in errorText()): it would come
    // back at the next start.
    bool remove(tcDeviceInfo *device);
    QString errorText() const { return m_error; }
    void releaseAll();

private:
    QString m_mapsFolder;
    std::vector<std::unique_ptr<tcDeviceInfo>> m_devices;
    int m_selected = -1;
    QString m_error;
};
