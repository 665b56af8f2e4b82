#pragma once

#include <memory>

class GLOBALS;
class QWidget;
class tcChangeRouter;
class tcDeviceInfo;
class tcDeviceList;
class tcFolders;
class tcLiveSettings;
class tcMeterStore;
class tcPanelHistory;
class tcPresetGrabber;
class tcPresetPusher;
class tcPresetTable;
class tcQuickSaveStore;

// The application-wide objects the main window owns: the processor's model (live settings and
// globals, reporting their changes to the router; the preset table with the transfer's grabber
// and pusher; the meters), the processor list, the quick-save slots and undo with the change
// log. Made in the order they depend on each other.
struct tcAppObjects
{
    // window: the main window, parent of the history's window and owner of the meter store.
    tcAppObjects(const tcFolders &folders, tcChangeRouter *router, QWidget *window);
    ~tcAppObjects();

    // Teardown, in the reverse order of their dependencies: the change log writes what it still
    // holds, the processors' files are let go. The quick-save slots stay until destruction:
    // the skin's front panel uses them until it goes.
    void release();

    // The processor selected in the list; none without one or once released.
    tcDeviceInfo *selectedDevice() const;

    std::unique_ptr<tcPresetGrabber> grabber;
    std::unique_ptr<tcPresetPusher> pusher;
    std::unique_ptr<GLOBALS> globals;
    std::unique_ptr<tcLiveSettings> live;
    std::unique_ptr<tcQuickSaveStore> quickSave;
    std::unique_ptr<tcMeterStore> meterStore;
    std::unique_ptr<tcDeviceList> devices;
    std::unique_ptr<tcPresetTable> presetTable;
    std::unique_ptr<tcPanelHistory> history;
};
