#include "controls/shared_palette_style.h"

#include <QStyleFactory>
#include <QStyleOption>

namespace {

// Distinct sets of colours in use stay few (two themes, a handful of coloured panels); past this
// the table starts again rather than grow.
constexpr qsizetype mostPalettes = 256;

} // namespace

// Lends an option the shared palette while it is drawn. Qt's widgets hand the style their own
// options, made for the one drawing, so the palette is swapped in place and put back after.
class SharedPaletteStyle::Sharing
{
public:
    Sharing(const SharedPaletteStyle& style, const QStyleOption* option) : m_option(const_cast<QStyleOption*>(option))
    {
        if (!m_option)
            return;
        m_own = m_option->palette;
        m_option->palette = style.shared(m_own);
    }
    ~Sharing()
    {
        if (m_option)
            m_option->palette = m_own;
    }
    Sharing(const Sharing&) = delete;
    Sharing& operator=(const Sharing&) = delete;

private:
    QStyleOption* m_option;
    QPalette m_own;
};

SharedPaletteStyle::SharedPaletteStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QPalette SharedPaletteStyle::shared(const QPalette& palette) const
{
    // A palette seen before is known by its identity, without reading its colours again: a table
    // draws the same few palettes thousands of times a frame.
    const auto known = m_byIdentity.constFind(palette.cacheKey());
    if (known != m_byIdentity.constEnd()) {
        QPalette result = *known;
        result.setCurrentColorGroup(palette.currentColorGroup());
        return result;
    }
    QPalette result = byColours(palette);
    if (m_byIdentity.size() >= mostPalettes)
        m_byIdentity.clear();
    m_byIdentity.insert(palette.cacheKey(), result);
    return result;
}

QPalette SharedPaletteStyle::byColours(const QPalette& palette) const
{
    QByteArray colours;
    colours.reserve(int(QPalette::NColorGroups) * int(QPalette::NColorRoles) * int(1 + sizeof(quint64)));
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            if (role == QPalette::NoRole)
                continue;
            const QBrush& brush =
                palette.brush(static_cast<QPalette::ColorGroup>(group), static_cast<QPalette::ColorRole>(role));
            if (brush.style() != Qt::SolidPattern && brush.style() != Qt::NoBrush)
                return palette;
            const quint64 rgba = brush.color().rgba64();
            colours.append(char(brush.style()));
            colours.append(reinterpret_cast<const char*>(&rgba), sizeof rgba);
        }
    }
    const auto found = m_palettes.constFind(colours);
    if (found == m_palettes.constEnd()) {
        if (m_palettes.size() >= mostPalettes)
            m_palettes.clear();
        m_palettes.insert(colours, palette);
        return palette;
    }
    // The group drawn in (active, inactive, disabled) is the option's own, kept beside the shared
    // colours.
    QPalette result = *found;
    result.setCurrentColorGroup(palette.currentColorGroup());
    return result;
}

void SharedPaletteStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                       const QWidget* widget) const
{
    const Sharing sharing(*this, option);
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void SharedPaletteStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const
{
    const Sharing sharing(*this, option);
    QProxyStyle::drawControl(element, option, painter, widget);
}

void SharedPaletteStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                            QPainter* painter, const QWidget* widget) const
{
    const Sharing sharing(*this, option);
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}
