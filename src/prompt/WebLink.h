#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace Tessora {

// Opens web addresses found in library files. Libraries are exchanged between
// labs, so a text from a file is handed to the desktop only when it is an
// http or https address: never a local file, a bare path or another scheme.
class WebLink
{
public:
    using Opener = std::function<bool(const QUrl&)>;

    WebLink() = delete;

    // The web address text holds; an invalid URL when it holds none.
    static QUrl webAddress(const QString& text);
    static bool isWebAddress(const QString& text) { return webAddress(text).isValid(); }
    // Hands the address to the opener; false when text is no web address.
    static bool open(const QString& text);
    // Replaces the desktop's URL handler; an empty opener restores it.
    static void setOpener(Opener opener);
};

} // namespace Tessora
