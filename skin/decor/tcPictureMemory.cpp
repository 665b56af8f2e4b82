#include "tcPictureMemory.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <sys/mman.h>

struct tcPictureMemory::Block
{
    char *base = nullptr;
    qsizetype size = 0;
    qsizetype used = 0;
    // The store's hold while it fills the block, and one for each picture in it.
    std::atomic<int> holds{1};

    static Block *create(qsizetype size)
    {
        // Mapped with room to spare and trimmed to a 2 MB boundary: only aligned 2 MB ranges can
        // become huge pages.
        const qsizetype mapped = size + BlockSize;
        void *memory = ::mmap(nullptr, size_t(mapped), PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            return nullptr;
        }
        char *start = static_cast<char *>(memory);
        char *aligned =
            reinterpret_cast<char *>((reinterpret_cast<std::uintptr_t>(start) + BlockSize - 1) &
                                     ~std::uintptr_t(BlockSize - 1));
        if (aligned > start) {
            ::munmap(start, size_t(aligned - start));
        }
        if (start + mapped > aligned + size) {
            ::munmap(aligned + size, size_t(start + mapped - (aligned + size)));
        }
        ::madvise(aligned, size_t(size), MADV_HUGEPAGE);
        auto *block = new Block;
        block->base = aligned;
        block->size = size;
        return block;
    }

    void drop()
    {
        if (holds.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            ::munmap(base, size_t(size));
            delete this;
        }
    }

    static void dropPicture(void *info) { static_cast<Block *>(info)->drop(); }
};

tcPictureMemory::~tcPictureMemory()
{
    if (m_block) {
        m_block->drop();
    }
}

void tcPictureMemory::release()
{
    const std::lock_guard lock(m_lock);
    if (m_block) {
        m_block->drop();
        m_block = nullptr;
    }
}

QImage tcPictureMemory::allocate(QSize size, QImage::Format format)
{
    const bool wide = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                      format == QImage::Format_ARGB32_Premultiplied;
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const qsizetype bytes = bytesPerLine * size.height();
    if (!wide || size.isEmpty() || bytes < SmallPicture || bytes > qsizetype(INT_MAX)) {
        return QImage(size, format);
    }
    const std::lock_guard lock(m_lock);
    // Rows start on cache lines, as the heap's pictures do.
    const qsizetype offset = m_block ? (m_block->used + 63) & ~qsizetype(63) : 0;
    if (!m_block || offset + bytes > m_block->size) {
        Block *block = Block::create((bytes + BlockSize - 1) / BlockSize * BlockSize);
        if (!block) {
            return QImage(size, format);
        }
        // Of the two blocks, the one with more room left after this picture goes on being filled:
        // a large picture in a block of its own leaves the block being filled as it was.
        if (m_block && m_block->size - offset >= block->size - bytes) {
            block->used = bytes;
            block->holds.fetch_add(1, std::memory_order_relaxed);
            QImage picture(reinterpret_cast<uchar *>(block->base), size.width(), size.height(),
                           bytesPerLine, format, &Block::dropPicture, block);
            block->drop();
            return picture;
        }
        if (m_block) {
            m_block->drop();
        }
        m_block = block;
    }
    const qsizetype at = m_block->used ? (m_block->used + 63) & ~qsizetype(63) : 0;
    m_block->used = at + bytes;
    m_block->holds.fetch_add(1, std::memory_order_relaxed);
    return QImage(reinterpret_cast<uchar *>(m_block->base + at), size.width(), size.height(),
                  bytesPerLine, format, &Block::dropPicture, m_block);
}
