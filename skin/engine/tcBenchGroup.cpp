/*
 * Empty defaults for the optional bench notifications, so a group overrides only the ones it
 * handles; coarse_focused reports -1.
 */
#include "tcBenchGroup.h"

tcBenchGroup::~tcBenchGroup() = default;

void tcBenchGroup::activate(bool) {}

void tcBenchGroup::refresh_all() {}

void tcBenchGroup::setting_changed(int, int) {}

void tcBenchGroup::global_changed(int) {}

void tcBenchGroup::reset_meters() {}

void tcBenchGroup::show_meters(const uint8_t *) {}

void tcBenchGroup::step_focused(int) {}

int tcBenchGroup::coarse_focused(bool)
{
    return -1;
}
