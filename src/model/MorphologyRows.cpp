#include "MorphologyRows.h"

#include "PreloadedRows.h"

#include <QSet>
#include <algorithm>

namespace Tessora {

namespace {

// None of these statements sorts or removes duplicates: SQLite would build a
// temporary table for that on every run, and setting one up costs more than
// the whole read. Rows come in the order of the query plan, which depends on
// the file's indexes, so the order within a parent is made in memory: by Id,
// or by a value and then by Id.

QList<const MorphologyRows*>& batches()
{
    static QList<const MorphologyRows*> list;
    return list;
}

// How the statements choose the joints of the morphologies read: one
// morphology's, or those of a list of them. Each statement names the table it
// reads first, which is the one a failed read is reported on.
const QString OneMorphology = QStringLiteral(" WHERE Joint.Morphology = ?");
const QString ManyMorphologies =
    QStringLiteral(" INNER JOIN json_each(?) AS Wanted ON Joint.Morphology = Wanted.value");

// How the statements choose the children of the links (%1 stands for the
// child table): those of one morphology's links, a link belonging to the
// morphology of its from-joint as when the links themselves are selected; or,
// once a chunk's links are read, those of a list of link Ids, which spares
// SQLite the walk down from the joints to the links for every child table.
const QString OneMorphologyLinks =
    QStringLiteral(" INNER JOIN Link ON %1.Link = Link.Id INNER JOIN Joint ON Link.FromJoint = "
                   "Joint.Id WHERE Joint.Morphology = ?");
const QString ListedLinks = QStringLiteral(" INNER JOIN json_each(?) AS Wanted ON %1.Link = "
                                           "Wanted.value");

QString linkChildren(const char* table, const QString& links)
{
    const QLatin1String name(table);
    return QStringLiteral("SELECT %1.* FROM %1").arg(name) + links.arg(name);
}

// The Ids of the rows as the one value bound to json_each(?), kept whole.
QString idListOf(const ChildRows::Rows& rows)
{
    QStringList ids;
    ids.reserve(rows.size());
    for (const QVariantList& row : rows)
        ids.append(QString::number(row.value(0).toLongLong()));
    return QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']');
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
    ChildRows::Rows level = PreloadedRows::readForIds(
        db,
        QStringLiteral("SELECT NervePoint.* FROM json_each(?) AS Wanted INNER JOIN NervePoint ON "
                       "NervePoint.Id = Wanted.value"),
        rootIds);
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
        level = PreloadedRows::readForIds(
            db,
            QStringLiteral("SELECT NervePoint.* FROM json_each(?) AS Parent INNER JOIN NervePoint "
                           "ON NervePoint.ParentPoint = Parent.value"),
            parents);
    }
    return points;
}

} // namespace

MorphologyRows::MorphologyRows(DB* db, int morphologyId)
{
    readGraphRows(db, {OneMorphology, morphologyId}, {OneMorphologyLinks, morphologyId});
}

MorphologyRows::MorphologyRows(DB* db, const QList<int>& morphologyIds, PreloadedRows& preloaded,
                               bool graphs)
    : m_db(db)
{
    batches().append(this);
    preloaded.addRows(QStringLiteral("Morphology"),
                      PreloadedRows::readForIds(db,
                                                QStringLiteral("SELECT Morphology.* FROM "
                                                               "json_each(?) AS Wanted INNER JOIN "
                                                               "Morphology ON Morphology.Id = "
                                                               "Wanted.value"),
                                                morphologyIds),
                      morphologyIds);
    // Without graphs it covers no morphology: one loaded whole reads its own.
    if (!graphs)
        return;
    m_covered = QSet<int>(morphologyIds.cbegin(), morphologyIds.cend());
    const ChildRows::Rows joints = ChildRows::inIdOrder(PreloadedRows::readForIds(
        db, QStringLiteral("SELECT Joint.* FROM Joint") + ManyMorphologies, morphologyIds));
    preloaded.addChildren(
        PreloadedRows::childrenKey(QStringLiteral("Joint"), QStringLiteral("Morphology")), joints,
        1, morphologyIds);
    // A morphology's links in the order of the single selection's plan: by
    // from-joint, then by Id.
    const ChildRows::Rows links = ChildRows::inIdOrder(PreloadedRows::readForIds(
        db,
        QStringLiteral("SELECT Link.* FROM Link INNER JOIN Joint ON Link.FromJoint = Joint.Id") +
            ManyMorphologies,
        morphologyIds));
    const ChildRows linksByJoint(links, 2);
    const ChildRows jointsByMorphology(joints, 1);
    const QString linksKey =
        PreloadedRows::joinedChildrenKey(QStringLiteral("Link"), QStringLiteral("FromJoint"),
                                         QStringLiteral("Joint"), QStringLiteral("Morphology"));
    for (int morphologyId : std::as_const(morphologyIds)) {
        ChildRows::Rows links;
        for (const QVariantList& joint : jointsByMorphology.rowsOf(morphologyId))
            links += linksByJoint.rowsOf(joint.value(0).toInt());
        preloaded.addChildren(linksKey, morphologyId, links);
    }
    readGraphRows(db,
                  {ManyMorphologies, PreloadedRows::idList(PreloadedRows::distinct(morphologyIds))},
                  {ListedLinks, idListOf(links)});
}

MorphologyRows::~MorphologyRows()
{
    batches().removeOne(this);
}

const MorphologyRows* MorphologyRows::covering(const DB* db, int morphologyId)
{
    for (const MorphologyRows* batch : std::as_const(batches()))
        if (batch->m_db == db && batch->m_covered.contains(morphologyId))
            return batch;
    return nullptr;
}

void MorphologyRows::readGraphRows(DB* db, const Choice& joints, const Choice& links)
{
    m_params = ChildRows(
        ChildRows::sortedBy(ChildRows::read(db,
                                            QStringLiteral("SELECT JointParam.* FROM JointParam "
                                                           "INNER JOIN Joint ON JointParam.Joint "
                                                           "= Joint.Id") +
                                                joints.statementEnd,
                                            joints.value),
                            2),
        1);
    m_digits = ChildRows(
        ChildRows::sortedBy(
            ChildRows::read(db, linkChildren("Digit", links.statementEnd), links.value), 3),
        1);
    m_subJoints = ChildRows(ChildRows::inIdOrder(ChildRows::read(
                                db, linkChildren("LinkSubJoint", links.statementEnd), links.value)),
                            1);
    const ChildRows::Rows nerves = ChildRows::inIdOrder(
        ChildRows::read(db, linkChildren("Nerve", links.statementEnd), links.value));
    m_nerves = ChildRows(nerves, 1);
    QList<int> roots;
    for (const QVariantList& nerve : nerves)
        roots.append(nerve.value(2).toInt());
    const ChildRows::Rows points = ChildRows::inIdOrder(nervePoints(db, roots));
    m_pointsById = ChildRows(points, 0);
    m_pointsByParent = ChildRows(points, 1);
}

} // namespace Tessora
