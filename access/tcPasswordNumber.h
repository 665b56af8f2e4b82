#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Passwords never travel or get stored as text: only their number, the CRC-32 of the text's
// 8-bit bytes, is sent to the processor or remembered for a device.
uint32_t tcPasswordNumber(const QByteArray &text);
uint32_t tcPasswordNumber(const QString &text);
