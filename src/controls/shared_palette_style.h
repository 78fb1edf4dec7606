#pragma once

#include <QHash>
#include <QPalette>
#include <QProxyStyle>

// The app's style: Fusion, drawing with one palette for each set of colours. Fusion keeps the
// arrows, frames and handles it draws in the pixmap cache under a key that holds the palette's
// identity, and every widget with colours of its own (a style sheet, a palette set on it) has a
// palette of its own: each scroll bar and combo box of every page opened filled the cache anew,
// though it drew the same pixels. Handed an equal shared palette instead, Fusion finds what it
// drew for the last page.
class SharedPaletteStyle : public QProxyStyle
{
public:
    SharedPaletteStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

    // The shared palette with the colours of palette; palette itself when it holds a gradient or
    // a texture.
    QPalette shared(const QPalette& palette) const;

private:
    class Sharing;
    QPalette byColours(const QPalette& palette) const;

    mutable QHash<QByteArray, QPalette> m_palettes;
    // Palettes met before, by their identity (QPalette::cacheKey), to their shared palette.
    mutable QHash<qint64, QPalette> m_byIdentity;
};
