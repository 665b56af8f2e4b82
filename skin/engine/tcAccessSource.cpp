/*
 * Builds the default tooltip text of a skin object from what its access source says.
 */
#include "tcAccessSource.h"

tcAccessSource::~tcAccessSource() = default;

QString tcAccessSource::accessToolTip(const tcGuiObject &object) const
{
    QString tip = accessName(object);
    const QString value = accessValueText(object);
    // With name "Gain" and value "56.0 dB" this gives "Gain: 56.0 dB"; an empty name leaves just
    // the value.
    if (!value.isEmpty()) {
        tip += tip.isEmpty() ? value : QStringLiteral(": ") + value;
    }
    const QString description = accessDescription(object);
    if (!description.isEmpty()) {
        tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + description;
    }
    return tip;
}
