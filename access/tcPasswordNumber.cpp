/*
 * Hashes password text to its number: the finished CRC-32 of its bytes, with QString text
 * converted to Latin-1 first.
 */
#include "tcPasswordNumber.h"

#include "tcCrc32.h"

uint32_t tcPasswordNumber(const QByteArray &text)
{
    return crc_final(crc_block(crc_init(), text.constData(), size_t(text.size())));
}

uint32_t tcPasswordNumber(const QString &text)
{
    return tcPasswordNumber(text.toLatin1());
}
