#pragma once

#include <QImage>
#include <QSize>

#include <mutex>

// Memory for the decoded pictures of a skin. Every fresh 4 KB page costs a fault when it is first
// touched, and on a virtual machine such a fault costs several microseconds, so the few megabytes
// of a skin's pictures cost milliseconds of start-up in faults alone. Pictures are therefore put
// side by side in blocks of whole 2 MB pages, which the kernel backs with huge pages where it can
// (one fault for 2 MB). A block stays while any picture in it lives, whichever thread drops the
// last one.
class tcPictureMemory
{
public:
    // Pictures smaller than this go to the ordinary heap: they are few pages each.
    static constexpr qsizetype SmallPicture = 16 * 1024;
    static constexpr qsizetype BlockSize = 2 * 1024 * 1024;

    tcPictureMemory() = default;
    tcPictureMemory(const tcPictureMemory &) = delete;
    tcPictureMemory &operator=(const tcPictureMemory &) = delete;
    ~tcPictureMemory();

    // An uninitialised picture of 32 bits a pixel; of the ordinary heap when it is small, of
    // another format or when no block can be had. Null only when there is no memory at all.
    QImage allocate(QSize size, QImage::Format format);
    // Lets go of the block being filled: the pictures in it keep it as long as they live.
    void release();

private:
    struct Block;
    std::mutex m_lock;
    Block *m_block = nullptr;
};
