/*
 * Encodes and decodes parameter values in their two byte layouts, and moves values between a
 * container and wire bits according to the catalogue's kind for each identifier.
 */
#include "tcParamValue.h"

#include "tcLittleEndian.h"

#include <cmath>

void PARAM_VALUE::write_wire(uint8_t *out) const
{
    le_put_u16(out, id);
    // Bytes 2 and 3 are reserved and written as zero, and read_wire skips them; this is why the
    // value starts at offset 4 here but at offset 2 in the six-byte file record.
    out[2] = 0;
    out[3] = 0;
    le_put_u32(out + 4, value);
}

PARAM_VALUE PARAM_VALUE::read_wire(const uint8_t *in)
{
    return {le_get_u16(in), le_get_u32(in + 4)};
}

void PARAM_VALUE::write_file(uint8_t *out) const
{
    le_put_u16(out, id);
    le_put_u32(out + 2, value);
}

PARAM_VALUE PARAM_VALUE::read_file(const uint8_t *in)
{
    return {le_get_u16(in), le_get_u32(in + 2)};
}

PARAM_VALUE param_value_of(const tcParamContainer &container, uint16_t id)
{
    PARAM_VALUE item{id, 0};
    switch (container.catalogue().kind(id)) {
    case tcParamKind::Float:
        item.value = bits_of_float(container.value(id));
        break;
    case tcParamKind::Int:
        item.value = container.int_value(id);
        break;
    case tcParamKind::Bool:
        item.value = container.bool_value(id) ? 1 : 0;
        break;
    default:
        break;
    }
    return item;
}

int param_value_apply(tcParamContainer &container, const PARAM_VALUE &item, uint8_t origin)
{
    switch (container.catalogue().kind(item.id)) {
    case tcParamKind::Float:
        // Not a row of any table: the nearest row of a NaN would be the lowest one ("OFF").
        if (!std::isfinite(float_of_bits(item.value))) {
            return ParamValueNotANumber;
        }
        // The setter's change flag is not passed on: 0 means the item was stored, whether or not
        // the value differed.
        container.set_value(item.id, float_of_bits(item.value), origin);
        return 0;
    case tcParamKind::Int:
        container.set_int(item.id, item.value, origin);
        return 0;
    case tcParamKind::Bool:
        container.set_bool(item.id, item.value ? 1 : 0, origin);
        return 0;
    default:
        return -1;
    }
}
