#pragma once

#include <cstdint>
#include <string>

// Millisecond deadline timer on the monotonic tick count.
class tcTimer
{
public:
    static constexpr uint32_t MaxSpan = 86400000; // 24 hours

    tcTimer();

    void start(uint32_t ms);
    void stop() { m_running = false; }
    bool running() const { return m_running; }
    // True when the deadline is reached or passed; remaining gets deadline - now (0 when stopped).
    bool check(uint32_t &remaining) const;
    bool expired() const
    {
        uint32_t remaining;
        return check(remaining);
    }

    int serial() const { return m_serial; }
    std::string serialText() const;
    std::string stateText() const;

    // The tick count in milliseconds; wraps like a 32-bit counter.
    static uint32_t tick();
    // Tests can replace the tick source.
    using TickSource = uint32_t (*)();
    static void setTickSource(TickSource source);

private:
    bool m_running = false;
    uint32_t m_deadline = 0;
    int m_serial;
};
