/*
 * Keeps the known devices in folder listing order, each owned through a unique_ptr, plus the index
 * of the selected one, where -1 means none. Every lookup goes through item(), which returns null
 * for any out-of-range index, so -1 reads as no device. add() and remove() change the disk first
 * and the list second, so a refused change leaves the list as it was. remove() also moves the
 * selected index so that it keeps pointing at the same device.
 */
#include "tcDeviceList.h"

#include <QDir>
#include <QFileInfo>

tcDeviceList::tcDeviceList(const QString &mapsFolder) : m_mapsFolder(mapsFolder) {}

tcDeviceList::~tcDeviceList()
{
    // Flushes each device file before the unique_ptrs destroy the devices.
    releaseAll();
}

void tcDeviceList::load()
{
    m_devices.clear();
    m_selected = -1;
    const QDir dir(m_mapsFolder);
    const QFileInfoList files = dir.entryInfoList(
        {QStringLiteral("*.cfg")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo &file : files) {
        if (file.isSymLink() || !file.isFile()) {
            continue;
        }
        // chopped(4) strips ".cfg": "Stage 1.cfg" gives the name "Stage 1".
        const QString name = file.fileName().chopped(4);
        // A name that is already loaded is skipped, so no two entries share one file.
        if (!tcDeviceInfo::isValidName(name) || find(name)) {
            continue;
        }
        m_devices.push_back(std::make_unique<tcDeviceInfo>(m_mapsFolder, name));
    }
}

QString tcDeviceList::name(int i) const
{
    const tcDeviceInfo *device = item(i);
    return device ? device->name() : QString();
}

tcDeviceInfo *tcDeviceList::item(int i) const
{
    return i >= 0 && i < count() ? m_devices[size_t(i)].get() : nullptr;
}

tcDeviceInfo *tcDeviceList::find(const QString &name) const
{
    return item(indexOf(name));
}

// A linear scan that returns the first exact, case-sensitive match, or -1.
int tcDeviceList::indexOf(const QString &name) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_devices[size_t(i)]->name() == name) {
            return i;
        }
    }
    return -1;
}

int tcDeviceList::select(const QString &name)
{
    m_selected = indexOf(name);
    return m_selected;
}

int tcDeviceList::selectIndex(int i)
{
    m_selected = item(i) ? i : -1;
    return m_selected;
}

int tcDeviceList::add(std::unique_ptr<tcDeviceInfo> device, bool keepUnsaved)
{
    m_error.clear();
    if (!device || !device->hasFile()) {
        m_error = QStringLiteral("The name is not a valid device name.");
        return -1;
    }
    if (find(device->name())) {
        m_error = QStringLiteral("A device named \"%1\" already exists.").arg(device->name());
        return -1;
    }
    // Saved before it is appended, so a failed write normally keeps the device out of the list.
    if (device->save() != 0) {
        m_error = device->errorText();
        if (!keepUnsaved) {
            return -1;
        }
        m_devices.push_back(std::move(device));
        return -2;
    }
    m_devices.push_back(std::move(device));
    return count() - 1;
}

bool tcDeviceList::remove(tcDeviceInfo *device)
{
    m_error.clear();
    for (size_t i = 0; i < m_devices.size(); ++i) {
        if (m_devices[i].get() != device) {
            continue;
        }
        // The file goes first; if it cannot be deleted, the list and the selection are left
        // untouched.
        if (!device->removeFile()) {
            m_error = device->errorText();
            return false;
        }
        m_devices.erase(m_devices.begin() + std::ptrdiff_t(i));
        // The selection follows its device: with device 3 selected, removing device 1 leaves the
        // selection at 2.
        if (m_selected == int(i)) {
            m_selected = -1;
        } else if (m_selected > int(i)) {
            --m_selected;
        }
        return true;
    }
    return false;
}

void tcDeviceList::releaseAll()
{
    for (auto &device : m_devices) {
        device->release();
    }
}
