// Preset files (".q9") in both forms, binary and the older text form: the bytes go through the
// full reader and the summary reader. Whatever reads as a preset must survive being written and
// read again with the same settings and blocks.

#include "fuzzSupport.h"
#include "tcParamCatalogue.h"
#include "tcPresetFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);

    PSET_SUMMARY header;
    pset_decode(input, header, nullptr);

    PSET_SUMMARY summary;
    SETTINGS settings;
    if (pset_decode(input, summary, &settings) != tcPsetCode::Ok) {
        return 0;
    }
    const QByteArray again = pset_encode(summary, settings, 0x5A5A5A5A);
    PSET_SUMMARY summary2;
    SETTINGS settings2;
    if (pset_decode(again, summary2, &settings2) != tcPsetCode::Ok) {
        __builtin_trap();
    }
    const tcParamCatalogue &table = tcParamCatalogue::settings();
    for (int i = 0; i < table.count(); ++i) {
        if (settings.pos(table.at(i).id) != settings2.pos(table.at(i).id)) {
            __builtin_trap();
        }
    }
    if (std::memcmp(summary.block_a, summary2.block_a, sizeof summary.block_a) != 0 ||
        std::memcmp(summary.block_b, summary2.block_b, sizeof summary.block_b) != 0) {
        __builtin_trap();
    }
    return 0;
}
