/*
 * Builds the caption font: the given family first when there is one, then DejaVu Sans, then
 * sans-serif, sized in pixels.
 */
#include "PictureFont.h"

#include <QStringList>

namespace Tessora {

QFont pictureFont(int pixelSize, bool bold, const QString& family)
{
    QStringList families{QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")};
    if (!family.isEmpty())
        families.prepend(family);
    QFont font(families.first());
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace Tessora
