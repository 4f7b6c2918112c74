#include "WebLink.h"

#include <QDesktopServices>

namespace Tessora {

namespace {
WebLink::Opener& opener()
{
    static WebLink::Opener installed;
    return installed;
}
} // namespace

QUrl WebLink::webAddress(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return {};
    return url;
}

bool WebLink::open(const QString& text)
{
    const QUrl url = webAddress(text);
    if (!url.isValid())
        return false;
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

void WebLink::setOpener(Opener replacement)
{
    opener() = std::move(replacement);
}

} // namespace Tessora
