#pragma once

#include "tcMeterBlock.h"

#include <cstdint>

// Where the processor link hands each received meter block (tcMeterBlock: the body of a
// METER_MSG from its offset 8). The meter store implements it; offer_block runs on the link's
// worker thread, so an implementation must guard what it keeps and must not block.
class tcMeterSink
{
public:
    static constexpr int BlockSize = tcMeterBlock::Size;

    virtual ~tcMeterSink() = default;

    // The block as received; an implementation keeps it only when meter_block_valid() says so.
    virtual void offer_block(const uint8_t *block) = 0;

    // The tag "88Q9METERMSG_" with three zero bytes (all 16 bytes compared) and type 3.
    static bool meter_block_valid(const uint8_t *block) { return tcMeterBlock::valid(block); }
};
