/*
 * Owns a heap buffer that always holds a terminating NUL after m_length characters, with
 * m_checksum kept equal to the signed sum of those characters. Every change first goes through
 * reserveFor, which grows the buffer when needed. append then adds to the checksum, while assign
 * and truncate recompute it. A move leaves the source as a fresh empty string with its own buffer,
 * so text() stays usable afterwards.
 */
#include "tcString.h"

#include <cstdio>
#include <cstring>

tcString::tcString()
{
    reserveFor(0, false);
}

tcString::tcString(const char *text) : tcString()
{
    if (text) {
        assign(text, int(std::strlen(text)));
    }
}

tcString::tcString(const char *text, int length) : tcString()
{
    assign(text, length);
}

tcString::tcString(const tcString &other) : tcString()
{
    assign(other.text(), other.length());
}

tcString::tcString(tcString &&other) noexcept
    : m_text(std::move(other.m_text)), m_length(other.m_length), m_capacity(other.m_capacity),
      m_checksum(other.m_checksum)
{
    other.reserveFor(0, false);
    other.m_length = 0;
    other.m_checksum = 0;
}

tcString::~tcString() = default;

tcString &tcString::operator=(const tcString &other)
{
    if (this != &other) {
        assign(other.text(), other.length());
    }
    return *this;
}

tcString &tcString::operator=(tcString &&other) noexcept
{
    if (this != &other) {
        m_text = std::move(other.m_text);
        m_length = other.m_length;
        m_capacity = other.m_capacity;
        m_checksum = other.m_checksum;
        other.reserveFor(0, false);
        other.m_length = 0;
        other.m_checksum = 0;
    }
    return *this;
}

tcString &tcString::operator=(const char *text)
{
    assign(text, text ? int(std::strlen(text)) : 0);
    return *this;
}

void tcString::reserveFor(int length, bool keepText)
{
    if (m_text && length < m_capacity) {
        return;
    }
    // Room for length characters plus the terminator and some spare: length 0 gives 32 bytes and
    // length 10 gives 42. The early return above keeps a buffer only while length is below its
    // capacity, which leaves a byte for the terminator.
    const int capacity = length + MinCapacity > MinCapacity ? length + MinCapacity : MinCapacity;
    auto buffer = std::make_unique<char[]>(size_t(capacity));
    if (keepText && m_text) {
        std::memcpy(buffer.get(), m_text.get(), size_t(m_length) + 1);
    } else {
        buffer[0] = '\0';
    }
    m_text = std::move(buffer);
    m_capacity = capacity;
}

void tcString::recompute()
{
    int sum = 0;
    for (int i = 0; i < m_length; ++i) {
        // Bytes count as signed: "AB" sums to 131, and a byte 0xFF adds -1.
        sum += static_cast<signed char>(m_text[i]);
    }
    m_checksum = sum;
}

void tcString::clear()
{
    // The buffer is released first, so reserveFor allocates a fresh minimum-size buffer instead of
    // keeping a large old one.
    m_text.reset();
    m_length = 0;
    m_checksum = 0;
    reserveFor(0, false);
}

void tcString::assign(const char *text, int length)
{
    if (!text || length <= 0) {
        clear();
        return;
    }
    // reserveFor may free the buffer that text points into, so a piece of this string is copied
    // out first.
    if (text >= m_text.get() && text < m_text.get() + m_capacity) {
        // Assigning a piece of ourselves: copy first.
        tcString copy(text, length);
        *this = std::move(copy);
        return;
    }
    reserveFor(length, false);
    std::memcpy(m_text.get(), text, size_t(length));
    m_text[length] = '\0';
    m_length = length;
    recompute();
}

void tcString::append(const char *text)
{
    if (text) {
        append(text, int(std::strlen(text)));
    }
}

void tcString::append(const char *text, int length)
{
    if (!text || length <= 0) {
        return;
    }
    if (text >= m_text.get() && text < m_text.get() + m_capacity) {
        tcString copy(text, length);
        append(copy.text(), copy.length());
        return;
    }
    reserveFor(m_length + length, true);
    std::memcpy(m_text.get() + m_length, text, size_t(length));
    // The checksum grows by the added bytes only, which gives the same result as recompute.
    for (int i = 0; i < length; ++i) {
        m_checksum += static_cast<signed char>(text[i]);
    }
    m_length += length;
    m_text[m_length] = '\0';
}

void tcString::append(char c)
{
    append(&c, 1);
}

tcString &tcString::format(const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    vformat(fmt, args);
    va_end(args);
    return *this;
}

tcString &tcString::vformat(const char *fmt, va_list args)
{
    // vsnprintf returns the length it needed. When the text does not fit, the scratch size doubles
    // and formatting runs again: 500 characters fail at 400 and fit at 800.
    int size = 400;
    for (;;) {
        std::vector<char> scratch(size_t(size), '\0');
        va_list copy;
        // Each attempt uses up a va_list, so every try formats from a fresh copy.
        va_copy(copy, args);
        const int needed = std::vsnprintf(scratch.data(), size_t(size), fmt ? fmt : "", copy);
        va_end(copy);
        if (needed < 0) {
            clear();
            return *this;
        }
        if (needed < size) {
            assign(scratch.data(), needed);
            return *this;
        }
        size *= 2;
    }
}

std::vector<tcString> tcString::split(const char *separator, bool dropEmpty) const
{
    std::vector<tcString> pieces;
    const int sepLength = separator ? int(std::strlen(separator)) : 0;
    // Without a separator, the whole string is the only piece.
    if (sepLength == 0) {
        if (!(dropEmpty && isEmpty())) {
            pieces.push_back(*this);
        }
        return pieces;
    }
    const char *start = text();
    const char *end = text() + m_length;
    for (;;) {
        const char *hit = nullptr;
        for (const char *p = start; p + sepLength <= end; ++p) {
            if (std::memcmp(p, separator, size_t(sepLength)) == 0) {
                hit = p;
                break;
            }
        }
        const char *pieceEnd = hit ? hit : end;
        // Example: "a,,b" split at "," gives "a", "", "b", or just "a", "b" with dropEmpty. A
        // trailing separator adds an empty last piece.
        if (!(dropEmpty && pieceEnd == start)) {
            pieces.emplace_back(start, int(pieceEnd - start));
        }
        if (!hit) {
            break;
        }
        // The search resumes after the match, so matches never overlap: "aaa" split at "aa" gives
        // "" and "a".
        start = hit + sepLength;
    }
    return pieces;
}

tcString tcString::join(const std::vector<tcString> &pieces, const char *separator)
{
    tcString result;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            result.append(separator);
        }
        result.append(pieces[i].text(), pieces[i].length());
    }
    return result;
}

tcString &tcString::replaceAll(const char *what, const char *with)
{
    // The replacement is a split followed by a join, so replacing "aa" with "b" in "aaa" gives
    // "ba".
    if (what && *what) {
        *this = join(split(what), with ? with : "");
    }
    return *this;
}

void tcString::truncate(int position)
{
    if (position < 0) {
        position = 0;
    }
    if (position < m_length) {
        m_length = position;
        m_text[m_length] = '\0';
        recompute();
    }
}

bool tcString::operator==(const tcString &other) const
{
    // Length and checksum are compared first, so most unequal strings are rejected without reading
    // their text, and memcmp settles the rest.
    return m_length == other.m_length && m_checksum == other.m_checksum &&
           std::memcmp(text(), other.text(), size_t(m_length)) == 0;
}

bool tcString::operator==(const char *other) const
{
    return std::strcmp(text(), other ? other : "") == 0;
}

bool tcString::operator<(const tcString &other) const
{
    return std::strcmp(text(), other.text()) < 0;
}
