#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace Tessora {

class DB;

// The index page of an exported website: the six lists and the search form,
// filled in the browser from the library's rows, which the page carries as
// JSON in a <script type="application/json"> element (read as data, never
// run; no request needed, so it works from file://). The JSON streams out row
// by row:
//   {"experiments": [[Id, name, species, manipulation, publication,
//                     [treatments], [resulting morphologies]], ...],
//    "manipulations": [[Id, category, name, [morphologies it starts from]]],
//    "morphologies": [[Id, category, name, segments, joints, digits, nerves]],
//    "treatments": [[Id, name]], "species": [[Id, category, name]],
//    "publications": [[Id, title, URL, year]]}
// (references are Ids; NULL is null).
class SiteIndex
{
public:
    SiteIndex() = delete;

    static bool write(DB* db, const QString& fileName, const QString& siteTitle,
                      const QHash<int, QList<int>>& usedMorphologies, QString* error);
};

} // namespace Tessora
