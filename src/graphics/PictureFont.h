#pragma once

#include <QFont>
#include <QString>

namespace Tessora {

// The size of small captions (a digit's bone count), as a screen shows the
// toolkit's default font.
constexpr int CaptionPixels = 12;

// The font of every caption in a picture: sized in pixels, so that a caption
// keeps its size relative to the drawing in PNG, SVG and PDF alike (a point
// size depends on the resolution of the device), and named by families that
// any SVG renderer finds, the generic "sans-serif" last.
QFont pictureFont(int pixelSize, bool bold = false, const QString& family = QString());

} // namespace Tessora
