#include "OwnedRowsReader.h"

#include "DB.h"

#include <QSqlRecord>

namespace Tessora::Bench {

namespace {

// Deeper trees come only from damaged files, which the benchmark does not make.
constexpr int MaxDepth = 64;

const char* const ActionKinds[] = {"MorphologyAction", "RemoveAction",      "CropAction",
                                   "JoinAction",       "IrradiationAction", "ReverseAction",
                                   "RelocateAction"};

} // namespace

OwnedRowsReader::OwnedRowsReader(DB* db) : m_db(db) {}

QList<QVariantList> OwnedRowsReader::rows(const QString& sql, const QVariant& value)
{
    auto found = m_queries.find(sql);
    if (found == m_queries.end()) {
        QSqlQuery query(m_db->connection());
        query.setForwardOnly(true);
        query.prepare(sql);
        found = m_queries.insert(sql, query);
    }
    found->bindValue(0, value);
    found->exec();
    QList<QVariantList> result;
    const int columns = found->record().count();
    while (found->next()) {
        QVariantList row;
        // Values are kept as read, as the record classes keep them: turning
        // each into text would cost more than reading it.
        row.reserve(columns);
        for (int column = 0; column < columns; ++column)
            row.append(found->value(column));
        m_sink += row.size();
        result.append(row);
    }
    found->finish();
    return result;
}

void OwnedRowsReader::readExperiment(int id)
{
    // One read transaction for the experiment, as the record classes read
    // one: outside a transaction every statement takes and drops the file's
    // shared lock.
    const DB::ReadScope reading(m_db);
    const QList<QVariantList> experiment =
        rows(QStringLiteral("SELECT * FROM Experiment WHERE Id = ?"), id);
    if (experiment.isEmpty())
        return;
    readManipulation(experiment.first().value(2).toInt());
    rows(QStringLiteral("SELECT * FROM Publication WHERE Id = ?"), experiment.first().value(3));
    rows(QStringLiteral("SELECT * FROM Species WHERE Id = ?"), experiment.first().value(4));
    for (const QVariantList& treatment :
         rows(QStringLiteral("SELECT * FROM ExperimentTreatment WHERE Experiment = ?"), id))
        rows(QStringLiteral("SELECT * FROM Treatment WHERE Id = ?"), treatment.value(2));
    for (const QVariantList& resultSet :
         rows(QStringLiteral("SELECT * FROM ResultSet WHERE Experiment = ?"), id))
        for (const QVariantList& entry :
             rows(QStringLiteral("SELECT * FROM ResultantMorphology WHERE ResultSet = ?"),
                  resultSet.value(0)))
            readMorphology(entry.value(2).toInt());
}

void OwnedRowsReader::readManipulation(int id)
{
    const QList<QVariantList> manipulation =
        rows(QStringLiteral("SELECT * FROM Manipulation WHERE Id = ?"), id);
    if (!manipulation.isEmpty())
        readAction(manipulation.first().value(3).toInt(), 0);
}

void OwnedRowsReader::readAction(int id, int depth)
{
    if (depth > MaxDepth)
        return;
    const QList<QVariantList> common =
        rows(QStringLiteral("SELECT * FROM ManipulationAction WHERE Id = ?"), id);
    if (common.isEmpty())
        return;
    for (int kind = 0; kind < int(std::size(ActionKinds)); ++kind) {
        const QVariant kindId = common.first().value(kind + 1);
        if (kindId.isNull())
            continue;
        const QString table = QString::fromLatin1(ActionKinds[kind]);
        const QList<QVariantList> row =
            rows(QStringLiteral("SELECT * FROM %1 WHERE Id = ?").arg(table), kindId);
        if (row.isEmpty())
            return;
        if (kind == 0) {
            readMorphology(row.first().value(1).toInt());
            return;
        }
        if (table != QLatin1String("JoinAction") && table != QLatin1String("ReverseAction"))
            rows(QStringLiteral("SELECT * FROM %1AreaPoint WHERE %1 = ? ORDER BY PointInd")
                     .arg(table),
                 kindId);
        readAction(row.first().value(1).toInt(), depth + 1);
        if (table == QLatin1String("JoinAction"))
            readAction(row.first().value(2).toInt(), depth + 1);
        return;
    }
}

void OwnedRowsReader::readMorphology(int id)
{
    // One statement per table for the whole graph: a link belongs to the
    // morphology of its from-joint.
    static const QString linkChildren =
        QStringLiteral("SELECT %1.* FROM %1 INNER JOIN Link ON %1.Link = Link.Id INNER JOIN Joint "
                       "ON Link.FromJoint = Joint.Id WHERE Joint.Morphology = ?");
    static const QStringList statements{
        QStringLiteral("SELECT * FROM Morphology WHERE Id = ?"),
        QStringLiteral("SELECT * FROM Joint WHERE Morphology = ?"),
        QStringLiteral("SELECT JointParam.* FROM JointParam INNER JOIN Joint ON JointParam.Joint "
                       "= Joint.Id WHERE Joint.Morphology = ?"),
        QStringLiteral("SELECT Link.* FROM Link INNER JOIN Joint ON Link.FromJoint = Joint.Id "
                       "WHERE Joint.Morphology = ?"),
        linkChildren.arg(QLatin1String("Digit")),
        linkChildren.arg(QLatin1String("LinkSubJoint"))};
    for (const QString& statement : statements)
        rows(statement, id);
    QStringList ids;
    for (const QVariantList& nerve : rows(linkChildren.arg(QLatin1String("Nerve")), id))
        ids.append(nerve.value(2).toString());
    readNervePoints(ids);
}

void OwnedRowsReader::readNervePoints(QStringList rootIds)
{
    // The trees under the root points a level at a time, one statement per
    // level over the Ids of the level above: a recursive statement would set
    // up a temporary table on every run, which costs more than the read.
    QString statement =
        QStringLiteral("SELECT NervePoint.* FROM json_each(?) AS Wanted INNER JOIN NervePoint ON "
                       "NervePoint.Id = Wanted.value");
    for (int depth = 0; !rootIds.isEmpty() && depth <= MaxDepth; ++depth) {
        const QList<QVariantList> level =
            rows(statement, QLatin1Char('[') + rootIds.join(QLatin1Char(',')) + QLatin1Char(']'));
        rootIds.clear();
        for (const QVariantList& point : level)
            rootIds.append(point.value(0).toString());
        statement = QStringLiteral("SELECT NervePoint.* FROM json_each(?) AS Parent INNER JOIN "
                                   "NervePoint ON NervePoint.ParentPoint = Parent.value");
    }
}

} // namespace Tessora::Bench
