#include "tcGuiNavKnob.h"

tcGuiNavKnob::tcGuiNavKnob(tcBench *bench, const tcString &name)
    : tcGuiKnob(bench, name, tcGuiKind::NavKnob)
{}

std::unique_ptr<tcGuiObject> tcGuiNavKnob::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}
