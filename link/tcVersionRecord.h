#pragma once

#include <cstdint>

// The processor's answer to a version request, as the VERSION_MSG frame carries it: three
// version numbers (shown "%d.%d.%d"), three texts of at most 32 characters and four values
// whose meaning is the processor's, kept as received.
struct tcVersionRecord
{
    static constexpr int FrameSize = 116;
    static constexpr int TextSize = 32;

    int major = 0;
    int minor = 0;
    int build = 0;
    char text1[TextSize + 1] = {};
    char text2[TextSize + 1] = {};
    char text3[TextSize + 1] = {};
    uint32_t value32 = 0;
    uint8_t value8a = 0;
    uint8_t value8b = 0;
    uint16_t value16 = 0;

    // Reads a whole 116-byte frame image (header included); the texts are cut to 32 characters
    // and terminated.
    static tcVersionRecord from_frame(const uint8_t *frame);
    // Writes bytes 6 to 115 of a frame image; texts are cut to 32 characters and zero-padded.
    void write_frame(uint8_t *frame) const;

    static void set_text(char *field, const char *text);
};
