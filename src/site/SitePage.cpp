/*
 * Builds one HTML page of the exported site as a string. The caller fills the body through
 * append(), heading() and text(), then html() wraps that body in the shared head, the header
 * navigation and the footer, and save() writes the result. Every link the page emits goes through
 * link(), which climbs m_depth folders back to the root. So the same root-relative paths work from
 * index.html at depth 0 and from a page such as experiments/12.html at depth 1.
 */
#include "SitePage.h"

#include "SiteText.h"

#include <QSaveFile>

namespace Tessora {

namespace {

// The site's own files and nothing else; images may be inline data (the
// figures carry their bone images inside them).
const char* const SecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "base-uri 'none'; form-action 'none'";

// One header link: a root-relative target and its label, both fixed strings, so html() inserts the
// label without escaping it.
struct NavigationEntry
{
    const char* target;
    const char* text;
};

// The order here is the order of the links in every page's header; each target is an anchor on the
// index page.
const NavigationEntry Navigation[] = {
    {"index.html#experiments", "Experiments"},
    {"index.html#manipulations", "Manipulations"},
    {"index.html#morphologies", "Morphologies"},
    {"index.html#treatments", "Treatments"},
    {"index.html#species", "Species"},
    {"index.html#publications", "Publications"},
    {"index.html#search", "Search"},
};

} // namespace

SitePage::SitePage(const QString& siteTitle, const QString& pageTitle, int depth)
    : m_siteTitle(siteTitle), m_pageTitle(pageTitle), m_depth(depth)
{
}

QString SitePage::link(const QString& path) const
{
    // Example: at depth 1, "site.css" becomes "../site.css"; at depth 0 the path comes back
    // unchanged.
    return QStringLiteral("../").repeated(m_depth) + path;
}

QString SitePage::anchor(const QString& path, const QString& text) const
{
    // The href is escaped as well as the text, since an attribute value ends at the first
    // unescaped quote.
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(SiteText::html(link(path)), SiteText::html(text));
}

void SitePage::heading(int level, const QString& text)
{
    m_body += QStringLiteral("<h%1>%2</h%1>\n").arg(level).arg(SiteText::html(text));
}

void SitePage::text(const QString& text)
{
    m_body += QStringLiteral("<p>%1</p>\n").arg(SiteText::html(text));
}

QString SitePage::html() const
{
    QString page;
    // Room for the fixed frame around the body, so the appends below rarely have to grow the
    // string.
    page.reserve(m_body.size() + 2048);
    // On the page whose title equals the site title, the site title stands alone; otherwise it
    // reads "page - site", with both parts escaped.
    const QString title =
        m_pageTitle == m_siteTitle
            ? SiteText::html(m_siteTitle)
            : SiteText::html(m_pageTitle) + QStringLiteral(" - ") + SiteText::html(m_siteTitle);
    // The policy sits in a meta element, so it applies even where no server sends headers, as when
    // a page is opened from disk; the deferred script runs only after the body has been parsed.
    page += QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                           "<meta http-equiv=\"Content-Security-Policy\" content=\"%1\">\n"
                           "<meta name=\"viewport\" content=\"width=device-width, "
                           "initial-scale=1\">\n<title>%2</title>\n"
                           "<link rel=\"stylesheet\" href=\"%3\">\n"
                           "<script src=\"%4\" defer></script>\n</head>\n<body>\n")
                .arg(QLatin1String(SecurityPolicy), title, link(QStringLiteral("site.css")),
                     link(QStringLiteral("site.js")));
    page += QStringLiteral("<header>\n<p class=\"site-title\"><a href=\"%1\">%2</a></p>\n<nav>\n")
                .arg(link(QStringLiteral("index.html")), SiteText::html(m_siteTitle));
    for (const NavigationEntry& entry : Navigation)
        page += QStringLiteral("<a href=\"%1\">%2</a>\n")
                    .arg(link(QLatin1String(entry.target)), QLatin1String(entry.text));
    page += QStringLiteral("</nav>\n</header>\n<main>\n");
    page += m_body;
    page += QStringLiteral("</main>\n<footer>\n<p>Exported from a Tessora library.</p>\n</footer>\n"
                           "</body>\n</html>\n");
    return page;
}

bool SitePage::save(const QString& fileName, QString* error) const
{
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and replaces fileName only on commit(), so a failure at
    // any of the three steps leaves any earlier file as it was and reports errorString().
    if (!file.open(QIODevice::WriteOnly) || file.write(html().toUtf8()) < 0 || !file.commit()) {
        *error = QStringLiteral("%1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

} // namespace Tessora
