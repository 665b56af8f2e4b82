#include "ZR5Widget.h"

#include "tcGlobalsDirty.h"
#include "tcLiveSettingsDirty.h"
#include "tcParamCatalogue.h"
#include "tcZR5Bench.h"

namespace {
constexpr int UserEditVersion = 0xFFFE;
}

ZR5Widget::ZR5Widget(QWidget *parent) : tcApWidget(parent)
{
    connect(this, &tcApWidget::sig_recv_macaddr, this, &tcApWidget::slot_recv_macaddr);
    connect(this, &tcApWidget::sig_install_factory_presets, this,
            &tcApWidget::slot_install_factory_presets);
}

void ZR5Widget::initialise(const tcStartOptions &options)
{
    tcApWidget::initialise(options);
    loadStartupSkin();
}

void ZR5Widget::settingsChanged(uint16_t id, uint16_t channel, uint8_t origin)
{
    if (origin == 2) {
        // A user edit leaves whatever map version the preset came from.
        emit sig_sgmap_version_update(channel, UserEditVersion);
    }
    tcApWidget::settingsChanged(id, channel, origin);
}

void ZR5Widget::slot_gui_settings_dirty(int channel)
{
    tcLiveSettingsDirty *dirty = settingsDirtyToScreen();
    if (!dirty || channel < 0 || channel >= int(dirty->record_count())) {
        return;
    }
    const tcParamCatalogue &catalogue = tcParamCatalogue::settings();
    for (uint16_t id = catalogue.first_id(); id != ParamIdNone; id = catalogue.next_id(id)) {
        // Cleared before it is shown, so a change landing meanwhile marks it again.
        if (dirty->take_mark(uint16_t(channel), id) && bench()) {
            bench()->settingChanged(id, channel);
        }
    }
}

void ZR5Widget::slot_gui_globals_dirty()
{
    tcGlobalsDirty *dirty = globalsDirtyToScreen();
    if (!dirty) {
        return;
    }
    const tcParamCatalogue &catalogue = tcParamCatalogue::globals();
    for (uint16_t id = catalogue.first_id(); id != ParamIdNone; id = catalogue.next_id(id)) {
        if (dirty->take_mark(id) && bench()) {
            bench()->globalChanged(id);
        }
    }
}
