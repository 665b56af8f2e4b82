/*
 * Builds the application-wide objects, hands two of them the change router's callbacks, and lets
 * the quick-save store record its slot in the selected processor's file. Fields are initialised in
 * declaration order, which the initialiser list follows: the history takes the live settings and
 * globals already made. release() tears down in dependency order and may run twice, once directly
 * and again from the destructor, because resetting an empty pointer does nothing and the device
 * list is checked first.
 */
#include "tcAppObjects.h"

#include "tcChangeRouter.h"
#include "tcDeviceInfo.h"
#include "tcDeviceList.h"
#include "tcFolders.h"
#include "tcGlobals.h"
#include "tcLiveSettings.h"
#include "tcMeterStore.h"
#include "tcPanelHistory.h"
#include "tcPresetGrabber.h"
#include "tcPresetPusher.h"
#include "tcPresetTable.h"
#include "tcQuickSaveStore.h"

#include <QDir>

tcAppObjects::tcAppObjects(const tcFolders &folders, tcChangeRouter *router, QWidget *window)
    : grabber(std::make_unique<tcPresetGrabber>()),
      pusher(std::make_unique<tcPresetPusher>()),
      globals(std::make_unique<GLOBALS>(&tcChangeRouter::onGlobalsChanged, router)),
      live(std::make_unique<tcLiveSettings>(&tcChangeRouter::onSettingsChanged, router)),
      quickSave(std::make_unique<tcQuickSaveStore>(folders.presets)),
      meterStore(std::make_unique<tcMeterStore>(window)),
      devices(std::make_unique<tcDeviceList>(folders.maps)),
      presetTable(std::make_unique<tcPresetTable>()),
      history(std::make_unique<tcPanelHistory>(
          live.get(), globals.get(), QDir(folders.data).filePath(QStringLiteral("history")),
          window))
{
    devices->load();
    // The current quick-save slot is remembered with the processor it belongs to.
    quickSave->set_remember([this](int slot) -> QString {
        tcDeviceInfo *device = selectedDevice();
        // No processor, no file behind it, or a zero from setQuickSaveSlot gives an empty path.
        if (!device || !device->hasFile() || device->setQuickSaveSlot(slot) == 0) {
            return {};
        }
        return device->filePath();
    });
}

tcAppObjects::~tcAppObjects()
{
    release();
}

void tcAppObjects::release()
{
    // It goes first because it was given pointers to the live settings and globals reset below.
    history.reset(); // writes what the log still holds
    meterStore.reset();
    live.reset();
    globals.reset();
    grabber.reset();
    pusher.reset();
    presetTable.reset();
    // On a second release the list is already gone.
    if (devices) {
        devices->releaseAll();
        devices.reset();
    }
}

tcDeviceInfo *tcAppObjects::selectedDevice() const
{
    return devices ? devices->selected() : nullptr;
}
