#include "tcGuiMeter.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {
std::atomic<int> g_maxChans{2};
}

tcGuiMeter::tcGuiMeter(tcBench *bench, const tcString &name)
    : tcGuiObject(bench, name, tcGuiKind::Meter), m_capacity(g_maxChans.load()),
      m_channels(std::min(1, m_capacity))
{
    m_width = 15;
    m_height = 250;
    for (int i = 0; i < m_capacity; ++i) {
        m_barX.push_back(10 * i);
        m_barY.push_back(0);
        m_lampX.push_back(10 * i);
        m_lampY.push_back(0);
    }
}

std::unique_ptr<tcGuiObject> tcGuiMeter::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiMeter::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    if (&from == this || from.kind() != m_kind) {
        return;
    }
    const auto &other = static_cast<const tcGuiMeter &>(from);
    m_style = other.m_style;
    m_clip = other.m_clip;
    m_vertical = other.m_vertical;
    m_ticks = other.m_ticks;
    m_channels = std::min(other.m_channels, m_capacity);
    const int bars = std::min(m_capacity, other.m_capacity);
    for (int i = 0; i < bars; ++i) {
        m_barX[size_t(i)] = other.m_barX[size_t(i)];
        m_barY[size_t(i)] = other.m_barY[size_t(i)];
        m_lampX[size_t(i)] = other.m_lampX[size_t(i)];
        m_lampY[size_t(i)] = other.m_lampY[size_t(i)];
    }
    m_textEnabled = other.m_textEnabled;
    m_textX = other.m_textX;
    m_textY = other.m_textY;
    m_textColour = other.m_textColour;
    m_backgroundImage = other.m_backgroundImage;
    m_barImage = other.m_barImage;
    m_overloadImage = other.m_overloadImage;
}

void tcGuiMeter::set_max_chans(int n)
{
    g_maxChans.store(std::max(0, n));
}

int tcGuiMeter::maxChans()
{
    return g_maxChans.load();
}

int tcGuiMeter::styleOf(const char *keyword)
{
    static const char *const names[] = {"VU30", "VU40", "VU60", "VUFS30", "VUFS40", "VUFS60",
                                        "GR15", "GR20", "GR30", "MOD150", "VU30D4"};
    for (int i = 0; i < int(std::size(names)); ++i) {
        if (std::strcmp(keyword, names[i]) == 0) {
            return i;
        }
    }
    return -1;
}

int tcGuiMeter::setChannels(int n)
{
    if (n > m_capacity) {
        m_channels = m_capacity;
        return -1;
    }
    m_channels = std::max(0, n);
    return 0;
}

void tcGuiMeter::setBarPosition(int bar, int x, int y)
{
    if (bar >= 0 && bar < m_capacity) {
        m_barX[size_t(bar)] = x;
        m_barY[size_t(bar)] = y;
    }
}

void tcGuiMeter::setLampPosition(int bar, int x, int y)
{
    if (bar >= 0 && bar < m_capacity) {
        m_lampX[size_t(bar)] = x;
        m_lampY[size_t(bar)] = y;
    }
}
