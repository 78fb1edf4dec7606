#pragma once

#include <QFontDatabase>
#include <QHash>
#include <QResource>
#include <QString>

// The typefaces bundled in the resources (":/assets/fonts"), each registered with the font
// database when first written in rather than all at start: a registration parses the file and
// makes the database drop its caches, and a start in the dark theme writes in none of them but
// the icons. The resources must be initialised first (the window's loadFonts does).
namespace bundledFonts {

// Registers the bundled file once per process; true once it is there.
inline bool use(const QString& file)
{
    static QHash<QString, bool> registered;
    const auto known = registered.constFind(file);
    if (known != registered.constEnd())
        return *known;
    // Registered in place: the typeface is read from the executable's resource data, not copied.
    const QResource font(QStringLiteral(":/assets/fonts/") + file);
    const QByteArray data =
        font.isValid() && font.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char*>(font.data()), qsizetype(font.size()))
            : font.uncompressedData();
    const bool there = font.isValid() && QFontDatabase::addApplicationFontFromData(data) >= 0;
    registered.insert(file, there);
    return there;
}

// Josefin Sans: the light theme's texts and the receipts.
inline bool useJosefinSans()
{
    const bool regular = use(QStringLiteral("JosefinSans-Regular.ttf"));
    const bool semiBold = use(QStringLiteral("JosefinSans-SemiBold.ttf"));
    const bool bold = use(QStringLiteral("JosefinSans-Bold.ttf"));
    return regular && semiBold && bold;
}

// Varela Round, the light theme's default, and its texts' Josefin Sans.
inline bool useLightTheme()
{
    const bool varela = use(QStringLiteral("VarelaRound-Regular.ttf"));
    return useJosefinSans() && varela;
}

// Lobster, the brand name's second half.
inline bool useBrand()
{
    return use(QStringLiteral("Lobster-Regular.ttf"));
}

} // namespace bundledFonts
