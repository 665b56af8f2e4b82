/*
 * Loads and copies the image strip of a strip object. After loading, the object is sized to one
 * frame of the strip.
 */
#include "tcGuiStripObject.h"

#include "tcGuiImage.h"

void tcGuiStripObject::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    // The static_cast relies on this kind check. Copying from itself or from another kind keeps
    // the current image.
    if (&from != this && from.kind() == m_kind) {
        m_image = static_cast<const tcGuiStripObject &>(from).m_image;
    }
}

void tcGuiStripObject::setImage(tcGuiImage *image)
{
    m_image = image;
}

void tcGuiStripObject::postLoad()
{
    tcGuiObject::postLoad();
    if (m_image) {
        m_image->postLoad();
        // The size is taken from the frame before computeObjectRect and measureCaption run.
        m_width = m_image->frameWidth();
        m_height = m_image->frameHeight();
    }
    computeObjectRect();
    measureCaption(m_alignment);
}
