#include "DamagedLibraries.h"

#include "SearchFixture.h"
#include "TestSupport.h"

#include <QFile>

namespace Tessora::Test {

namespace {

// The first row of a table.
QString first(const QString& table)
{
    return QStringLiteral("(SELECT MIN(Id) FROM %1)").arg(table);
}

// The table rebuilt by another tool without one of its columns.
QStringList withoutColumn(const QString& table, const QStringList& columns, const QString& dropped)
{
    QStringList kept = columns;
    kept.removeAll(dropped);
    return {QStringLiteral("CREATE TABLE Rebuilt AS SELECT %1 FROM %2").arg(kept.join(", "), table),
            QStringLiteral("DROP TABLE %1").arg(table),
            QStringLiteral("ALTER TABLE Rebuilt RENAME TO %1").arg(table)};
}

void overwrite(QByteArray& bytes, qsizetype at, qsizetype length, char with)
{
    for (qsizetype i = at; i < qMin(at + length, bytes.size()); ++i)
        bytes[i] = with;
}

} // namespace

QList<DamagedLibraries::Variant> DamagedLibraries::variants()
{
    QList<Variant> variants;
    variants.append({QStringLiteral("sound"), {}, {}});

    for (const char* table :
         {"Morphology", "Joint", "NervePoint", "ManipulationAction", "MorphologyAction",
          "JoinAction", "Experiment", "ResultSet", "Species", "LinkType"}) {
        const QString name = QLatin1String(table);
        variants.append({QStringLiteral("deleted first %1").arg(name),
                         {QStringLiteral("DELETE FROM %1 WHERE Id = %2").arg(name, first(name))},
                         {}});
    }

    const QList<QPair<const char*, const char*>> references{
        {"Link", "FromJoint"},          {"Link", "Type"},
        {"Nerve", "RootPoint"},         {"NervePoint", "ParentPoint"},
        {"Manipulation", "RootAction"}, {"ManipulationAction", "MorphologyAction"},
        {"RemoveAction", "FromAction"}, {"JoinAction", "FromAction2"},
        {"Experiment", "Manipulation"}, {"ResultantMorphology", "Morphology"}};
    for (const auto& [table, column] : references) {
        const QString name = QLatin1String(table);
        variants.append({QStringLiteral("dangling %1.%2").arg(name, QLatin1String(column)),
                         {QStringLiteral("UPDATE %1 SET %2 = 987654 WHERE Id = %3")
                              .arg(name, QLatin1String(column), first(name))},
                         {}});
    }
    variants.append({QStringLiteral("zero reference"),
                     {QStringLiteral("UPDATE JoinAction SET FromAction1 = 0")},
                     {}});
    variants.append({QStringLiteral("action with no kind"),
                     {QStringLiteral("PRAGMA ignore_check_constraints = ON"),
                      QStringLiteral("UPDATE ManipulationAction SET MorphologyAction = NULL, "
                                     "RemoveAction = NULL, JoinAction = NULL, CropAction = NULL, "
                                     "ReverseAction = NULL, IrradiationAction = NULL, "
                                     "RelocateAction = NULL WHERE Id = %1")
                          .arg(first("ManipulationAction"))},
                     {}});

    variants.append(
        {QStringLiteral("nerve point loop"),
         {QStringLiteral("INSERT INTO NervePoint (Id, ParentPoint, Dist, Ang) SELECT 500, "
                         "RootPoint, 1, 0.5 FROM Nerve WHERE Id = %1")
              .arg(first("Nerve")),
          QStringLiteral("UPDATE NervePoint SET ParentPoint = 500 WHERE Id = (SELECT RootPoint "
                         "FROM Nerve WHERE Id = %1)")
              .arg(first("Nerve"))},
         {}});
    variants.append({QStringLiteral("action consumes itself"),
                     {QStringLiteral("UPDATE RemoveAction SET FromAction = (SELECT Id FROM "
                                     "ManipulationAction WHERE ManipulationAction.RemoveAction = "
                                     "RemoveAction.Id)")},
                     {}});
    variants.append({QStringLiteral("join feeds itself"),
                     {QStringLiteral("UPDATE JoinAction SET FromAction2 = (SELECT Id FROM "
                                     "ManipulationAction WHERE ManipulationAction.JoinAction = "
                                     "JoinAction.Id)")},
                     {}});
    variants.append({QStringLiteral("shared branch"),
                     {QStringLiteral("UPDATE JoinAction SET FromAction2 = FromAction1")},
                     {}});
    variants.append({QStringLiteral("deep nerve"), nerveChain(3000), {}});
    variants.append({QStringLiteral("deep actions"), actionChain(3000), {}});

    for (const QString& table : {QStringLiteral("Joint"), QStringLiteral("ResultSet"),
                                 QStringLiteral("CropActionAreaPoint"), QStringLiteral("Meta")})
        variants.append({QStringLiteral("dropped table %1").arg(table),
                         {QStringLiteral("DROP TABLE %1").arg(table)},
                         {}});
    variants.append({QStringLiteral("dropped column Experiment.Name"),
                     withoutColumn(QStringLiteral("Experiment"),
                                   {"Id", "Name", "Manipulation", "Publication", "Species"},
                                   QStringLiteral("Name")),
                     {}});
    variants.append({QStringLiteral("dropped column Link.Dist"),
                     withoutColumn(QStringLiteral("Link"),
                                   {"Id", "Type", "FromJoint", "ToJoint", "Dist", "Ang", "Side",
                                    "Reversed", "Inverted", "NumBones"},
                                   QStringLiteral("Dist")),
                     {}});
    variants.append({QStringLiteral("moved column NervePoint.Dist"),
                     {QStringLiteral("CREATE TABLE Rebuilt AS SELECT Id, ParentPoint, Ang, Dist "
                                     "FROM NervePoint"),
                      QStringLiteral("DROP TABLE NervePoint"),
                      QStringLiteral("ALTER TABLE Rebuilt RENAME TO NervePoint")},
                     {}});
    variants.append({QStringLiteral("extra column and table"),
                     {QStringLiteral("ALTER TABLE Experiment ADD COLUMN Notes VARCHAR"),
                      QStringLiteral("CREATE TABLE LabNotes (Text)")},
                     {}});
    variants.append({QStringLiteral("indexes dropped"),
                     {QStringLiteral("DROP INDEX IX_Joint_Morphology"),
                      QStringLiteral("DROP INDEX IX_NervePoint_ParentPoint"),
                      QStringLiteral("DROP INDEX IX_RemoveAction_FromAction")},
                     {}});

    const QList<QPair<const char*, const char*>> metas{
        {"empty", "DELETE FROM Meta"},
        {"text", "UPDATE Meta SET DBStructVer = 'two'"},
        {"fraction", "UPDATE Meta SET DBStructVer = 2.5"},
        {"two rows", "INSERT INTO Meta VALUES (2)"},
        {"too new", "UPDATE Meta SET DBStructVer = 3"}};
    for (const auto& [name, statement] : metas)
        variants.append(
            {QStringLiteral("Meta %1").arg(QLatin1String(name)), {QLatin1String(statement)}, {}});

    // Values no picture can hold (SQLite stores 9e999 as an infinity), one
    // column of each family, and counts beyond any limb.
    const QList<QPair<const char*, const char*>> impossible{{"Link.Dist", "1e308"},
                                                            {"Link.Ang", "9e999"},
                                                            {"Digit.Dist", "-9e999"},
                                                            {"NervePoint.Ang", "1e308"},
                                                            {"CropActionAreaPoint.PointX", "9e999"},
                                                            {"JoinAction.Rot", "-1e308"},
                                                            {"RelocateAction.VectY", "1e7"}};
    for (const auto& [column, value] : impossible) {
        const QStringList parts = QString::fromLatin1(column).split('.');
        variants.append(
            {QStringLiteral("impossible %1 %2").arg(QLatin1String(column), QLatin1String(value)),
             {QStringLiteral("UPDATE %1 SET %2 = %3 WHERE Id = %4")
                  .arg(parts.at(0), parts.at(1), QLatin1String(value), first(parts.at(0)))},
             {}});
    }
    variants.append({QStringLiteral("impossible JointParam.Value 9e999"),
                     {QStringLiteral("INSERT INTO JointParam (Joint, ParamInd, Value) SELECT "
                                     "MIN(Id), 0, 9e999 FROM Joint")},
                     {}});
    variants.append({QStringLiteral("absurd digit count"),
                     {QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM "
                                     "N WHERE I < 10000) INSERT INTO Digit (Link, Dist, Ang, "
                                     "NumBones, Reversed) SELECT %1, 5, I * 0.001, 2, 0 FROM N")
                          .arg(first(QStringLiteral("Link")))},
                     {}});
    variants.append({QStringLiteral("absurd area point count"),
                     {QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM "
                                     "N WHERE I < 100000) INSERT INTO CropActionAreaPoint "
                                     "(CropAction, PointInd, PointX, PointY) SELECT %1, I, "
                                     "(I * 7919) % 601 - 300, (I * 104729) % 599 - 300 FROM N")
                          .arg(first(QStringLiteral("CropAction")))},
                     {}});

    // Page 1 holds the header and the schema; pages are 4096 bytes here.
    const QList<QPair<const char*, std::function<void(QByteArray&)>>> bytes{
        {"header", [](QByteArray& b) { overwrite(b, 0, 16, 'x'); }},
        {"schema page", [](QByteArray& b) { overwrite(b, 100, 400, '\xff'); }},
        {"middle", [](QByteArray& b) { overwrite(b, b.size() / 2, 512, '\x5a'); }},
        {"truncated", [](QByteArray& b) { b.truncate(b.size() / 2); }},
    };
    for (const auto& [name, damage] : bytes)
        variants.append({QStringLiteral("bytes: %1").arg(QLatin1String(name)), {}, damage});
    return variants;
}

QString DamagedLibraries::write(const QTemporaryDir& dir, const Variant& variant,
                                const QString& name)
{
    const QString path = createSearchLibrary(dir, name);
    // Parts the search library lacks: a nerve with more than one point and an
    // area polygon.
    const QStringList statements =
        QStringList{QStringLiteral("PRAGMA foreign_keys = OFF"),
                    QStringLiteral("INSERT INTO NervePoint (ParentPoint, Dist, Ang) SELECT "
                                   "RootPoint, 2, 0.25 FROM Nerve"),
                    QStringLiteral("INSERT INTO CropActionAreaPoint (CropAction, PointInd, "
                                   "PointX, PointY) SELECT Id, 0, 1.5, 2.5 FROM CropAction")} +
        variant.statements;
    if (path.isEmpty() || !execStatements(path, statements))
        return {};
    if (variant.damageBytes) {
        QByteArray bytes = fileContents(path);
        variant.damageBytes(bytes);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            return {};
    }
    return path;
}

QStringList DamagedLibraries::nerveChain(int depth, int firstId, int nerveId)
{
    const QString nerve = nerveId > 0 ? QString::number(nerveId) : first(QStringLiteral("Nerve"));
    return {QStringLiteral("WITH RECURSIVE Chain(Id) AS (SELECT %1 UNION ALL SELECT Id + 1 FROM "
                           "Chain WHERE Id < %2) INSERT INTO NervePoint (Id, ParentPoint, Dist, "
                           "Ang) SELECT Id, CASE WHEN Id = %1 THEN (SELECT RootPoint FROM Nerve "
                           "WHERE Id = %3) ELSE Id - 1 END, 1.5, 0.25 FROM Chain")
                .arg(firstId)
                .arg(firstId + depth - 1)
                .arg(nerve)};
}

QStringList DamagedLibraries::actionChain(int depth, int firstId, int manipulationId)
{
    const QString chain =
        QStringLiteral("WITH RECURSIVE Chain(Id) AS (SELECT %1 UNION ALL SELECT Id + 1 FROM Chain "
                       "WHERE Id < %2) ")
            .arg(firstId)
            .arg(firstId + depth - 1);
    const QString manipulation = manipulationId > 0 ? QString::number(manipulationId)
                                                    : first(QStringLiteral("Manipulation"));
    return {chain +
                QStringLiteral("INSERT INTO ReverseAction (Id, FromAction) SELECT Id, CASE WHEN "
                               "Id = %1 THEN (SELECT RootAction FROM Manipulation WHERE Id = "
                               "%2) ELSE Id - 1 END FROM Chain")
                    .arg(firstId)
                    .arg(manipulation),
            chain + QStringLiteral("INSERT INTO ManipulationAction (Id, ReverseAction) SELECT Id, "
                                   "Id FROM Chain"),
            QStringLiteral("UPDATE Manipulation SET RootAction = %1 WHERE Id = %2")
                .arg(firstId + depth - 1)
                .arg(manipulation)};
}

} // namespace Tessora::Test
