#pragma once

#include "ImageExport.h"

#include <QHash>
#include <QList>
#include <QString>

namespace Tessora {

class DB;
class SiteFigures;
class SitePage;
struct DrawnKind;

// The page of each element of an exported website, read from the library
// with one small indexed statement per relation, so that the pages stream
// out one at a time. Cross relations are links between pages.
class SitePages
{
public:
    // usedMorphologies: manipulation Id -> the morphologies its action tree
    // selects, in the order a walk from the root meets them.
    SitePages(DB* db, const QString& root, const QString& siteTitle, const SiteFigures& figures,
              const QHash<int, QList<int>>& usedMorphologies);

    // Each writes the page of one element; false with the reason.
    bool writeExperiment(int id, QString* error);
    bool writeManipulation(int id, QString* error);
    bool writeMorphology(int id, QString* error);
    bool writeTreatment(int id, QString* error);
    bool writeSpecies(int id, QString* error);
    bool writePublication(int id, QString* error);

    // The page of an element from the site's root, by the list's key
    // ("experiments", ...).
    static QString path(const char* kind, int id);

private:
    // The page of a morphology or a manipulation.
    bool writeDrawn(const DrawnKind& kind, int id, QString* error);
    // An element's two figures side by side.
    QString figures(const SitePage& page, ImageExport::Kind kind, int id,
                    const QString& name) const;

    DB* m_db;
    QString m_root;
    QString m_siteTitle;
    const SiteFigures& m_figures;
    // Manipulation Id -> the morphologies it starts from.
    const QHash<int, QList<int>> m_usedMorphologies;
    // Morphology Id -> the manipulations starting from it.
    QHash<int, QList<int>> m_usingManipulations;
};

} // namespace Tessora
