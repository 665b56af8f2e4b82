#pragma once

#include "tcString.h"

#include <QFont>
#include <QRect>
#include <QRgb>
#include <QString>

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Named definitions of a skin and the records the skin reader keeps. The tables are plain data
// owned by the bench; objects keep pointers into them, so no table ever moves an entry.

struct tcSkinColour
{
    tcString name;
    QRgb value = 0xFF000000;
};

struct tcSkinGradient
{
    tcString name;
    tcString stops{"0.0,000000;1.0,FFFFFF"};
};

struct tcSkinFont
{
    tcSkinFont();

    tcString name;
    QString face{QStringLiteral("Lato")};
    QFont font;
    int angle = 0;        // degrees, for turned captions
    int lineSpacing = 10; // pixels between the lines of a multi-line caption
};

struct tcSkinOffset
{
    tcString name;
    int value = 0;
};

struct tcSkinRegion
{
    tcString name;
    QRect rect{0, 0, 100, 100};
};

struct tcSkinContainer
{
    tcString name;
    std::vector<tcString> members;
};

struct tcSkinTabList
{
    tcString name;
    std::vector<tcString> objects;
};

// The tab list that gives the order of the keyboard focus when a skin names one.
inline constexpr const char *tcFocusOrderList = "TAB_ORDER";

// The mark the engine draws round the object that has the keyboard focus ("focusring"): an
// unfilled rounded rectangle in skin pixels, so that it scales with the skin. Objects with a
// focus mark of their own draw that instead.
struct tcFocusStyle
{
    QRgb colour = 0xFF3CC8DC;
    int lineWidth = 2;
    int radius = 4;
    int margin = 3; // space between the object and the ring
};

// "setting" record: id, str, min, max, default, step, fmt, type.
struct tcSkinSetting
{
    static constexpr int TextCount = 8;
    tcString name;
    tcString texts[TextCount];
};

// "control_knob", "control_cbox", "control_combo" record: id, display_id, setting, units, type,
// page.
struct tcSkinControl
{
    static constexpr int TextCount = 6;
    tcString name;
    tcString texts[TextCount];
};

// Hashing of names that finds std::string keys from plain texts without copying them.
struct tcNameHash
{
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};

inline std::string_view tcNameView(const tcString &name)
{
    return std::string_view(name.text(), size_t(name.length()));
}

// A table of named entries with a capacity. Entries keep their address for the life of the
// table; lookups are exact, case-sensitive comparisons of the full name.
template <class T>
class tcSkinTable
{
public:
    explicit tcSkinTable(int capacity) : m_capacity(capacity) {}

    int capacity() const { return m_capacity; }
    int count() const { return int(m_entries.size()); }
    T &at(int i) { return m_entries[size_t(i)]; }
    const T &at(int i) const { return m_entries[size_t(i)]; }

    T *find(std::string_view name)
    {
        const auto it = m_index.find(name);
        return it == m_index.end() ? nullptr : &m_entries[size_t(it->second)];
    }
    const T *find(std::string_view name) const
    {
        const auto it = m_index.find(name);
        return it == m_index.end() ? nullptr : &m_entries[size_t(it->second)];
    }
    T *find(const tcString &name) { return find(tcNameView(name)); }
    const T *find(const tcString &name) const { return find(tcNameView(name)); }

    // A new entry with its defaults, or nullptr when the table is full.
    T *add(const tcString &name)
    {
        if (count() >= m_capacity) {
            return nullptr;
        }
        m_entries.emplace_back();
        m_entries.back().name = name;
        m_index.emplace(std::string(tcNameView(name)), count() - 1);
        return &m_entries.back();
    }

    void clear()
    {
        m_entries.clear();
        m_index.clear();
    }

private:
    int m_capacity;
    std::deque<T> m_entries;
    std::unordered_map<std::string, int, tcNameHash, std::equal_to<>> m_index;
};

// Hexadecimal colour text: up to six digits are RRGGBB (opaque), seven or more RRGGBBAA. Only
// leading hexadecimal digits count, so text that is not hexadecimal reads as 0; an empty text is
// opaque black.
QRgb tcHexColour(const char *text);
