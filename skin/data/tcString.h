#pragma once

#include <cstdarg>
#include <memory>
#include <vector>

// The program's own 8-bit string. It keeps a running checksum of its characters so that the
// skin engine's name lookups can reject most mismatches by comparing two integers.
class tcString
{
public:
    static constexpr int MinCapacity = 32;

    tcString();
    tcString(const char *text);
    tcString(const char *text, int length);
    tcString(const tcString &other);
    tcString(tcString &&other) noexcept;
    ~tcString();

    tcString &operator=(const tcString &other);
    tcString &operator=(tcString &&other) noexcept;
    tcString &operator=(const char *text);

    const char *text() const { return m_text.get(); }
    const char *c_str() const { return m_text.get(); }
    int length() const { return m_length; }
    int capacity() const { return m_capacity; }
    int checksum() const { return m_checksum; }
    bool isEmpty() const { return m_length == 0; }
    char at(int i) const { return m_text[i]; }

    void clear();
    void assign(const char *text, int length);
    void append(const char *text);
    void append(const char *text, int length);
    void append(char c);
    tcString &operator+=(const char *text)
    {
        append(text);
        return *this;
    }
    tcString &operator+=(const tcString &other)
    {
        append(other.text(), other.length());
        return *this;
    }

    // printf-style assignment; returns *this.
    tcString &format(const char *fmt, ...) __attribute__((format(printf, 2, 3)));
    tcString &vformat(const char *fmt, va_list args);

    // Pieces in order; with dropEmpty set, empty pieces are left out.
    std::vector<tcString> split(const char *separator, bool dropEmpty = false) const;
    static tcString join(const std::vector<tcString> &pieces, const char *separator);
    tcString &replaceAll(const char *what, const char *with);
    void truncate(int position);

    bool operator==(const tcString &other) const;
    bool operator!=(const tcString &other) const { return !(*this == other); }
    bool operator==(const char *text) const;
    bool operator!=(const char *text) const { return !(*this == text); }
    bool operator<(const tcString &other) const;

private:
    void reserveFor(int length, bool keepText);
    void recompute();

    std::unique_ptr<char[]> m_text;
    int m_length = 0;
    int m_capacity = 0;
    int m_checksum = 0;
};
