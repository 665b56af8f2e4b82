#pragma once

#include "tcParamContainer.h"

#include <cstdint>

// Called after every real change made through a settings container's setters, inside the
// settings lock, on the thread that made the change.
using tcSettingsChangeHandler = void (*)(void *user, uint16_t id, uint16_t channel, uint8_t origin);

// The three preset checksums of a settings container with the number of parameters in each.
struct tcSettingsChecksums
{
    uint32_t crc_plain = 0;
    uint32_t crc_follow = 0;
    uint32_t crc_secret = 0;
    uint16_t count_plain = 0;
    uint16_t count_follow = 0;
    uint16_t count_secret = 0;
};

// The settings of one channel or one preset. This base has no entries (every lookup answers
// none); SETTINGS builds them. All settings containers share one lock.
class tcSettings : public tcParamContainer
{
public:
    tcSettings(tcSettingsChangeHandler handler, void *user, uint16_t channel);
    ~tcSettings() override;

    uint16_t channel() const { return m_channel; }

    // Checksums over the positions of a parameter group, each parameter fed as four bytes,
    // most significant first. follow: follow-in or follow-out and not secret; secret: secret;
    // plain: none of the three flags.
    uint32_t crc_plain(uint16_t *count = nullptr) const;
    uint32_t crc_follow(uint16_t *count = nullptr) const;
    uint32_t crc_secret(uint16_t *count = nullptr) const;
    // All three in one pass under one hold of the lock.
    tcSettingsChecksums checksums() const;
    // Whether the follow group agrees with a preset's follow checksum in what the channel's
    // follow switches take from a preset: the parameters of a switch that is off are the
    // channel's own and may stand anywhere. With both switches on this is the plain comparison
    // of the checksums; with neither, true.
    bool follow_matches(uint32_t presetCrcFollow, bool inputFollows, bool outputFollows) const;

    // Resets every parameter that passes the filter, without reporting changes.
    void reset_defaults(uint32_t flags);
    // Takes every value of the source without reporting changes; assigning to itself does nothing.
    void assign(const tcSettings &source);

    static tcMutex &settings_lock();

protected:
    void changed(uint16_t id, uint8_t origin) override;

private:
    tcSettingsChangeHandler m_handler;
    void *m_user;
    uint16_t m_channel;
};

// The concrete settings container: one entry per settings descriptor, at its default.
class SETTINGS : public tcSettings
{
public:
    explicit SETTINGS(tcSettingsChangeHandler handler = nullptr, void *user = nullptr,
                      uint16_t channel = 0);
    ~SETTINGS() override;

    // Output Gain at its lowest row reads "OFF     ", as wide as every other text.
    tcString value_text(uint16_t id, uint32_t pos) const override;

    static constexpr const char *OffText = "OFF     ";
};

// Copies every settings parameter that passes the filter from source to destination through
// the destination's setters (origin 4), so each real change reaches its change handler.
// -1 when a container is missing or the filter has bit 0 set; 0 otherwise.
int copy_settings(tcSettings *destination, const tcSettings *source, uint32_t flags);
