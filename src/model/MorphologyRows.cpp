#include "MorphologyRows.h"

#include <QSet>
#include <algorithm>

namespace Tessora {

namespace {

// None of these statements sorts or removes duplicates: SQLite would build a
// temporary table for that on every run, and setting one up costs more than
// the whole read. Rows come in the order of the query plan, which depends on
// the file's indexes, so the order within a parent is made in memory: by Id,
// or by a value and then by Id.

// Children of the links of one morphology; a link belongs to the morphology
// of its from-joint, as when the links themselves are selected.
ChildRows::Rows linkChildren(DB* db, const char* table, int morphologyId)
{
    return ChildRows::read(
        db,
        QStringLiteral("SELECT %1.* FROM %1 INNER JOIN Link ON %1.Link = Link.Id INNER JOIN Joint "
                       "ON Link.FromJoint = Joint.Id WHERE Joint.Morphology = ?")
            .arg(QLatin1String(table)),
        morphologyId);
}

ChildRows::Rows inIdOrder(ChildRows::Rows rows)
{
    std::sort(rows.begin(), rows.end(), [](const QVariantList& a, const QVariantList& b) {
        return a.value(0).toInt() < b.value(0).toInt();
    });
    return rows;
}

// Rows of equal value keep the order of their Ids.
ChildRows::Rows sortedBy(ChildRows::Rows rows, int column)
{
    rows = inIdOrder(std::move(rows));
    std::stable_sort(rows.begin(), rows.end(),
                     [column](const QVariantList& a, const QVariantList& b) {
                         return a.value(column).toDouble() < b.value(column).toDouble();
                     });
    return rows;
}

QString jsonArray(const QList<int>& ids)
{
    QStringList texts;
    texts.reserve(ids.size());
    for (int id : ids)
        texts.append(QString::number(id));
    return QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Every point of the trees under the given roots, read a level at a time.
// A point met again (a ParentPoint loop in a damaged file) is not followed
// twice, so the walk always ends.
ChildRows::Rows nervePoints(DB* db, const QList<int>& rootIds)
{
    ChildRows::Rows points;
    if (rootIds.isEmpty())
        return points;
    QSet<int> seen;
    ChildRows::Rows level = ChildRows::read(
        db,
        QStringLiteral("SELECT NervePoint.* FROM json_each(?) AS Wanted INNER JOIN NervePoint ON "
                       "NervePoint.Id = Wanted.value"),
        jsonArray(rootIds));
    while (!level.isEmpty()) {
        QList<int> parents;
        for (const QVariantList& row : std::as_const(level)) {
            const int id = row.value(0).toInt();
            if (seen.contains(id))
                continue;
            seen.insert(id);
            points.append(row);
            parents.append(id);
        }
        if (parents.isEmpty())
            break;
        level = ChildRows::read(db,
                                QStringLiteral("SELECT NervePoint.* FROM json_each(?) AS Parent "
                                               "INNER JOIN NervePoint ON NervePoint.ParentPoint = "
                                               "Parent.value"),
                                jsonArray(parents));
    }
    return points;
}

} // namespace

MorphologyRows::MorphologyRows(DB* db, int morphologyId)
{
    m_params = ChildRows(
        sortedBy(ChildRows::read(db,
                                 QStringLiteral("SELECT JointParam.* FROM JointParam INNER "
                                                "JOIN Joint ON JointParam.Joint = Joint.Id "
                                                "WHERE Joint.Morphology = ?"),
                                 morphologyId),
                 2),
        1);
    m_digits = ChildRows(sortedBy(linkChildren(db, "Digit", morphologyId), 3), 1);
    m_subJoints = ChildRows(inIdOrder(linkChildren(db, "LinkSubJoint", morphologyId)), 1);
    const ChildRows::Rows nerves = inIdOrder(linkChildren(db, "Nerve", morphologyId));
    m_nerves = ChildRows(nerves, 1);
    QList<int> roots;
    for (const QVariantList& nerve : nerves)
        roots.append(nerve.value(2).toInt());
    const ChildRows::Rows points = inIdOrder(nervePoints(db, roots));
    m_pointsById = ChildRows(points, 0);
    m_pointsByParent = ChildRows(points, 1);
}

} // namespace Tessora
