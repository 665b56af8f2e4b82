#pragma once

#include "tcParamContainer.h"

#include <cstdint>

// Called after every real change made through the globals container's setters, inside the
// globals lock. The user pointer gives the receiver (the main window) its context.
using tcGlobalsChangeHandler = void (*)(void *user, uint16_t id, uint8_t origin);

// The processor-wide parameters. This base has no entries; GLOBALS builds them. All globals
// containers share one lock, separate from the settings lock.
class tcGlobals : public tcParamContainer
{
public:
    explicit tcGlobals(tcGlobalsChangeHandler handler = nullptr, void *user = nullptr);
    ~tcGlobals() override;

    static tcMutex &globals_lock();

protected:
    void changed(uint16_t id, uint8_t origin) override;

private:
    tcGlobalsChangeHandler m_handler;
    void *m_user;
};

// The concrete globals container: "RemotePw" (shown as eight hexadecimal digits) and the
// sixteen switches, all at their defaults.
class GLOBALS : public tcGlobals
{
public:
    explicit GLOBALS(tcGlobalsChangeHandler handler = nullptr, void *user = nullptr);
    ~GLOBALS() override;
};
