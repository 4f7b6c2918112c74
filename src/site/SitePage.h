#pragma once

#include <QString>

namespace Tessora {

// One HTML page of an exported website: the head every page shares (its
// own style sheet and script only; the content security policy forbids
// everything else, so no request can leave the site), the site's navigation,
// the body the writer appends, and the footer. Texts given to heading() and
// text() are escaped; append() takes markup made by the caller.
class SitePage
{
public:
    // depth: how many folders below the site's root the page lies.
    SitePage(const QString& siteTitle, const QString& pageTitle, int depth);

    // The relative path from this page to path, given from the site's root.
    QString link(const QString& path) const;
    // <a href> to a page given from the root, with text escaped.
    QString anchor(const QString& path, const QString& text) const;

    void append(const QString& markup) { m_body += markup; }
    void heading(int level, const QString& text);
    void text(const QString& text);

    // The whole page; written whole or not at all (false with the reason).
    bool save(const QString& fileName, QString* error) const;
    QString html() const;

private:
    QString m_siteTitle;
    QString m_pageTitle;
    int m_depth;
    QString m_body;
};

} // namespace Tessora
