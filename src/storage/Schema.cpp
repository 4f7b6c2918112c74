/*
 * Builds, checks and upgrades the library's table structure, both in SQLite files and on a server.
 * The creation script gets the link-type seed rows spliced in and is cut into statements.
 * tableNames and columnNames parse those same statements back, so the script is the one source of
 * what structureProblem expects. createSchema runs the statements and then ensureIndexes;
 * upgradeStructure carries a version-1 file to the current structure; indexTemporaryCopies gives
 * read-only passes indexed temporary copies of tables that lack lookup indexes. All of them run
 * SQL through execute, which counts a statement as done when its query is active.
 */
#include "Schema.h"

#include "DB.h"
#include "PostgresDialect.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <limits>
#include <memory>

namespace Tessora::Schema {

namespace {

// The whole creation script. creationStatements cuts it at every semicolon, so no literal in it
// may hold one. On SQLite its own BEGIN TRANSACTION and COMMIT bound the run, and the %LINKTYPES%
// line is where the seed rows of LinkType are spliced in.
const char* const Script = R"SQL(
PRAGMA foreign_keys=OFF;
BEGIN TRANSACTION;
CREATE TABLE [Treatment] ([Id] INTEGER NOT NULL PRIMARY KEY, [Name] VARCHAR NOT NULL UNIQUE);
CREATE TABLE [MorphologyAction] ([Id] INTEGER NOT NULL PRIMARY KEY, [Morphology] INTEGER NOT NULL REFERENCES [Morphology]([Id]));
CREATE TABLE [RemoveActionAreaPoint] ([Id] INTEGER NOT NULL PRIMARY KEY, [RemoveAction] INTEGER NOT NULL REFERENCES [RemoveAction]([Id]), [PointInd] INTEGER NOT NULL, [PointX] REAL NOT NULL, [PointY] REAL NOT NULL);
CREATE TABLE [ResultSet] ([Id] INTEGER NOT NULL PRIMARY KEY, [Experiment] INTEGER NOT NULL REFERENCES [Experiment]([Id]), [Num] INTEGER, [RegenPeriod] REAL, [Ambiguous] BOOL NOT NULL DEFAULT 0);
CREATE TABLE [Publication] ([Id] INTEGER NOT NULL PRIMARY KEY, [Title] VARCHAR NOT NULL UNIQUE, [URL] VARCHAR, [Year] INTEGER);
CREATE TABLE [ResultantMorphology] ([Id] INTEGER NOT NULL PRIMARY KEY, [ResultSet] INTEGER NOT NULL REFERENCES [ResultSet]([Id]), [Morphology] INTEGER NOT NULL REFERENCES [Morphology]([Id]), [Frequency] REAL NOT NULL);
CREATE TABLE [IrradiationActionAreaPoint] ([Id] INTEGER NOT NULL PRIMARY KEY, [IrradiationAction] INTEGER NOT NULL REFERENCES [IrradiationAction]([Id]), [PointInd] INTEGER NOT NULL, [PointX] REAL NOT NULL, [PointY] REAL NOT NULL);
CREATE TABLE [Joint] ([Id] INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, [Morphology] INTEGER NOT NULL CONSTRAINT [FK1] REFERENCES [Morphology]([Id]));
CREATE TABLE [ExperimentTreatment] ([Id] INTEGER NOT NULL PRIMARY KEY, [Experiment] INTEGER NOT NULL REFERENCES [Experiment]([Id]), [Treatment] INTEGER NOT NULL REFERENCES [Treatment]([Id]), [StartTime] REAL, [EndTime] REAL);
CREATE TABLE [JointParam] ([Id] INTEGER NOT NULL PRIMARY KEY, [Joint] INTEGER NOT NULL CONSTRAINT [FK1] REFERENCES [Joint]([Id]), [ParamInd] INTEGER NOT NULL, [Value] REAL NOT NULL);
CREATE TABLE [CropActionAreaPoint] ([Id] INTEGER NOT NULL PRIMARY KEY, [CropAction] INTEGER NOT NULL REFERENCES [CropAction]([Id]), [PointInd] INTEGER NOT NULL, [PointX] REAL NOT NULL, [PointY] REAL NOT NULL);
CREATE TABLE [Digit] ([Id] INTEGER NOT NULL PRIMARY KEY, [Link] INTEGER NOT NULL REFERENCES [Link]([Id]), [Dist] REAL NOT NULL, [Ang] REAL NOT NULL, [NumBones] INTEGER NOT NULL, [Reversed] BOOL NOT NULL);
CREATE TABLE [Experiment] ([Id] INTEGER NOT NULL PRIMARY KEY, [Name] VARCHAR NOT NULL UNIQUE, [Manipulation] INTEGER NOT NULL REFERENCES [Manipulation]([Id]), [Publication] INTEGER NOT NULL REFERENCES [Publication]([Id]), [Species] INTEGER NOT NULL REFERENCES [Species]([Id]));
CREATE TABLE [CropAction] ([Id] INTEGER NOT NULL PRIMARY KEY, [FromAction] INTEGER NOT NULL REFERENCES [ManipulationAction]([Id]) DEFERRABLE INITIALLY DEFERRED);
CREATE TABLE [IrradiationAction] ([Id] INTEGER NOT NULL PRIMARY KEY, [FromAction] INTEGER NOT NULL REFERENCES [ManipulationAction]([Id]) DEFERRABLE INITIALLY DEFERRED);
CREATE TABLE [JoinAction] ([Id] INTEGER NOT NULL PRIMARY KEY, [FromAction1] INTEGER NOT NULL REFERENCES [ManipulationAction]([Id]) DEFERRABLE INITIALLY DEFERRED, [FromAction2] INTEGER NOT NULL REFERENCES [ManipulationAction]([Id]) DEFERRABLE INITIALLY DEFERRED, [VectX] REAL NOT NULL, [VectY] REAL NOT NULL, [Rot] REAL NOT NULL);
CREATE TABLE [RemoveAction] ([Id] INTEGER NOT NULL PRIMARY KEY, [FromAction] INTEGER NOT NULL REFERENCES [ManipulationAction]([Id]) DEFERRABLE INITIALLY DEFERRED);
CREATE TABLE [ReverseAction] ([Id] INTEGER NOT NULL PRIMARY KEY, [FromAction] INTEGER NOT NULL REFERENCES [ManipulationAction]([Id]) DEFERRABLE INITIALLY DEFERRED);
CREATE TABLE [Link] ([Id] INTEGER NOT NULL PRIMARY KEY, [Type] INTEGER NOT NULL REFERENCES [LinkType]([Id]), [FromJoint] INTEGER NOT NULL CONSTRAINT [FK1] REFERENCES [Joint]([Id]), [ToJoint] INTEGER NOT NULL CONSTRAINT [FK2] REFERENCES [Joint]([Id]), [Dist] REAL NOT NULL, [Ang] REAL NOT NULL, [Side] BOOL NOT NULL, [Reversed] BOOL NOT NULL, [Inverted] BOOL NOT NULL, [NumBones] INTEGER NOT NULL DEFAULT 0);
CREATE TABLE [Nerve] ([Id] INTEGER NOT NULL PRIMARY KEY, [Link] INTEGER NOT NULL REFERENCES [Link]([Id]), [RootPoint] INTEGER NOT NULL REFERENCES [NervePoint]([Id]));
CREATE TABLE [NervePoint] ([Id] INTEGER NOT NULL PRIMARY KEY, [ParentPoint] INTEGER REFERENCES [NervePoint]([Id]), [Dist] REAL NOT NULL, [Ang] REAL NOT NULL);
CREATE TABLE [ManipulationAction] ([Id] INTEGER NOT NULL PRIMARY KEY, [MorphologyAction] INTEGER REFERENCES [MorphologyAction]([Id]) DEFERRABLE INITIALLY DEFERRED, [RemoveAction] INTEGER REFERENCES [RemoveAction]([Id]) DEFERRABLE INITIALLY DEFERRED, [CropAction] INTEGER REFERENCES [CropAction]([Id]) DEFERRABLE INITIALLY DEFERRED, [JoinAction] INTEGER REFERENCES [JoinAction]([Id]) DEFERRABLE INITIALLY DEFERRED, [IrradiationAction] INTEGER REFERENCES [IrradiationAction]([Id]) DEFERRABLE INITIALLY DEFERRED, [ReverseAction] INTEGER REFERENCES [ReverseAction]([Id]) DEFERRABLE INITIALLY DEFERRED, [RelocateAction] INTEGER REFERENCES [RelocateAction]([Id]) DEFERRABLE INITIALLY DEFERRED, CHECK ([MorphologyAction] IS NOT NULL OR [RemoveAction] IS NOT NULL OR [CropAction] IS NOT NULL OR [JoinAction] IS NOT NULL OR [IrradiationAction] IS NOT NULL OR [ReverseAction] IS NOT NULL OR [RelocateAction] IS NOT NULL));
CREATE TABLE [RelocateActionAreaPoint] ([Id] INTEGER NOT NULL PRIMARY KEY, [RelocateAction] INTEGER NOT NULL REFERENCES [RelocateAction]([Id]), [PointInd] INTEGER NOT NULL, [PointX] REAL NOT NULL, [PointY] REAL NOT NULL);
CREATE TABLE [RelocateAction] ([Id] INTEGER NOT NULL PRIMARY KEY, [FromAction] INTEGER NOT NULL REFERENCES [ManipulationAction]([Id]) DEFERRABLE INITIALLY DEFERRED, [VectX] REAL NOT NULL, [VectY] REAL NOT NULL, [Rot] REAL NOT NULL, [Reversed] BOOL NOT NULL);
CREATE TABLE [Category] ([Id] INTEGER NOT NULL PRIMARY KEY, [Name] VARCHAR NOT NULL UNIQUE);
INSERT INTO 'Category' VALUES(1,'Salamander');
INSERT INTO 'Category' VALUES(2,'Frog');
INSERT INTO 'Category' VALUES(3,'Crustacean');
INSERT INTO 'Category' VALUES(4,'Insect');
INSERT INTO 'Category' VALUES(5,'Arachnid');
CREATE TABLE [Morphology] ([Id] INTEGER NOT NULL PRIMARY KEY, [Category] INTEGER NOT NULL REFERENCES [Category]([Id]), [Name] VARCHAR NOT NULL, UNIQUE ([Category], [Name]));
CREATE TABLE [Manipulation] ([Id] INTEGER NOT NULL PRIMARY KEY, [Category] INTEGER NOT NULL REFERENCES [Category]([Id]), [Name] VARCHAR NOT NULL, [RootAction] INTEGER NOT NULL REFERENCES [ManipulationAction]([Id]) DEFERRABLE INITIALLY DEFERRED, UNIQUE ([Category], [Name]));
CREATE TABLE [LinkSubJoint] ([Id] INTEGER NOT NULL PRIMARY KEY, [Link] INTEGER NOT NULL REFERENCES [Link]([Id]) DEFERRABLE INITIALLY DEFERRED, [Joint] INTEGER NOT NULL REFERENCES [Joint]([Id]) DEFERRABLE INITIALLY DEFERRED, [Dist] REAL NOT NULL, [Ang] REAL NOT NULL);
CREATE TABLE [LinkType] ([Id] INTEGER NOT NULL PRIMARY KEY, [Category] INTEGER NOT NULL REFERENCES [Category]([Id]), [Name] VARCHAR NOT NULL);
%LINKTYPES%
CREATE TABLE [Meta] ([DBStructVer] INTEGER);
INSERT INTO 'Meta' VALUES(2);
CREATE TABLE [Species] ([Id] INTEGER NOT NULL PRIMARY KEY, [Category] INTEGER NOT NULL REFERENCES [Category]([Id]), [Name] VARCHAR NOT NULL, UNIQUE ([Category], [Name]));
COMMIT;
)SQL";

// One seed row of LinkType, turned into an INSERT statement by creationStatements.
struct SeedLinkType
{
    int id;
    int category;
    const char* name;
};

// Seed rows written with their Ids as they stand, so a gap in the sequence, such as the one after
// 24, stays a gap in the table.
const SeedLinkType LinkTypes[] = {
    {1, 1, "Upper arm"},      {2, 1, "Fore arm"},       {3, 1, "Hand"},          {4, 1, "Thigh"},
    {5, 1, "Shank"},          {6, 1, "Foot"},           {7, 2, "Upper arm"},     {8, 2, "Fore arm"},
    {9, 2, "Hand"},           {10, 2, "Thigh"},         {11, 2, "Shank"},        {12, 2, "Foot"},
    {13, 3, "Coxa"},          {14, 3, "Basis"},         {15, 3, "Ischium"},      {16, 3, "Merus"},
    {17, 3, "Carpus"},        {18, 3, "Propus"},        {19, 1, "Trunk"},        {20, 2, "Trunk"},
    {21, 3, "Cephalothorax"}, {22, 3, "Dactyl"},        {23, 3, "Fixed finger"}, {24, 3, "Abdomen"},
    {27, 4, "Coxa"},          {28, 4, "Trochanter"},    {29, 4, "Femur"},        {30, 4, "Tibia"},
    {31, 4, "Tarsomere"},     {32, 4, "Pretarsus"},     {33, 4, "Head"},         {34, 4, "Thorax"},
    {35, 4, "Abdomen"},       {36, 5, "Coxa"},          {37, 5, "Trochanter"},   {38, 5, "Femur"},
    {39, 5, "Patella"},       {40, 5, "Tibia"},         {41, 5, "Metatarsus"},   {42, 5, "Tarsus"},
    {43, 5, "Pretarsus"},     {44, 5, "Cephalothorax"}, {45, 5, "Abdomen"},
};

// Run in this order by upgradeStructure inside one transaction. Meta is created and set to the
// current version first, then the two columns a version-1 file lacks are appended, and
// Link.NumBones is filled according to each link's Type.
const char* const UpgradeStatements[] = {
    "CREATE TABLE [Meta] ([DBStructVer] INTEGER);",
    "INSERT INTO 'Meta' VALUES(2);",
    "ALTER TABLE Link ADD COLUMN NumBones INTEGER NOT NULL DEFAULT 0;",
    "UPDATE Link SET NumBones = 1 WHERE Type in (1, 4, 7, 8, 10, 11);",
    "UPDATE Link SET NumBones = 2 WHERE Type in (2, 5);",
    "UPDATE Link SET NumBones = 7 WHERE Type = 3;",
    "UPDATE Link SET NumBones = 8 WHERE Type = 6;",
    "UPDATE Link SET NumBones = 6 WHERE Type = 9;",
    "UPDATE Link SET NumBones = 5 WHERE Type = 12;",
    "ALTER TABLE ResultSet ADD COLUMN Ambiguous BOOL NOT NULL DEFAULT 0;",
};

// Table and column of every index. Loading a record reads its children by the
// parent column; deleting a row makes SQLite look for rows that still refer to
// it; the searches join along the same columns.
const char* const IndexedColumns[][2] = {
    {"Joint", "Morphology"},
    {"JointParam", "Joint"},
    {"Link", "FromJoint"},
    {"Link", "ToJoint"},
    {"Link", "Type"},
    {"LinkSubJoint", "Link"},
    {"LinkSubJoint", "Joint"},
    {"Digit", "Link"},
    {"Nerve", "Link"},
    {"Nerve", "RootPoint"},
    {"NervePoint", "ParentPoint"},
    {"Manipulation", "RootAction"},
    {"ManipulationAction", "MorphologyAction"},
    {"ManipulationAction", "RemoveAction"},
    {"ManipulationAction", "CropAction"},
    {"ManipulationAction", "JoinAction"},
    {"ManipulationAction", "IrradiationAction"},
    {"ManipulationAction", "ReverseAction"},
    {"ManipulationAction", "RelocateAction"},
    {"MorphologyAction", "Morphology"},
    {"RemoveAction", "FromAction"},
    {"CropAction", "FromAction"},
    {"IrradiationAction", "FromAction"},
    {"ReverseAction", "FromAction"},
    {"RelocateAction", "FromAction"},
    {"JoinAction", "FromAction1"},
    {"JoinAction", "FromAction2"},
    {"RemoveActionAreaPoint", "RemoveAction"},
    {"CropActionAreaPoint", "CropAction"},
    {"IrradiationActionAreaPoint", "IrradiationAction"},
    {"RelocateActionAreaPoint", "RelocateAction"},
    {"Experiment", "Manipulation"},
    {"Experiment", "Publication"},
    {"Experiment", "Species"},
    {"ExperimentTreatment", "Experiment"},
    {"ExperimentTreatment", "Treatment"},
    {"ResultSet", "Experiment"},
    {"ResultantMorphology", "ResultSet"},
    {"ResultantMorphology", "Morphology"},
};

// Table.column of the columns the upgrade appends.
const QStringList Version1Lacks = {QStringLiteral("Link.NumBones"),
                                   QStringLiteral("ResultSet.Ambiguous")};

// Runs sql on db and reports whether its query became active, which the query of a failed
// statement does not; the query is freed on return.
bool execute(DB* db, const QString& sql)
{
    std::unique_ptr<QSqlQuery> query(db->exec(sql));
    return query->isActive();
}

QString applicationIdStatement()
{
    return QStringLiteral("PRAGMA application_id=%1").arg(ApplicationId);
}

} // namespace

QStringList creationStatements()
{
    // Builds one INSERT line per seed row; for example, {1, 1, "Upper arm"} gives INSERT INTO
    // 'LinkType' VALUES(1,1,'Upper arm'); followed by a newline.
    QString linkTypes;
    for (const SeedLinkType& type : LinkTypes)
        linkTypes += QStringLiteral("INSERT INTO 'LinkType' VALUES(%1,%2,'%3');\n")
                         .arg(type.id)
                         .arg(type.category)
                         .arg(QLatin1String(type.name));
    // The placeholder is replaced together with its newline. Each inserted line ends in its own
    // semicolon, so the split below yields one statement per seed row.
    const QString script =
        QString::fromLatin1(Script).replace(QStringLiteral("%LINKTYPES%\n"), linkTypes);
    QStringList statements;
    // Pieces holding only whitespace, such as the newline after the final COMMIT, survive
    // SkipEmptyParts; trimming and the check below drop them.
    for (const QString& piece : script.split(';', Qt::SkipEmptyParts)) {
        const QString statement = piece.trimmed();
        if (!statement.isEmpty())
            statements.append(statement);
    }
    return statements;
}

QStringList tableNames()
{
    static const QRegularExpression create(QStringLiteral("^CREATE TABLE \\[(\\w+)\\]"));
    QStringList names;
    for (const QString& statement : creationStatements()) {
        const QRegularExpressionMatch match = create.match(statement);
        if (match.hasMatch())
            names.append(match.captured(1));
    }
    return names;
}

bool createSchema(DB* db)
{
    // A server gets the script translated into its own dialect and gets no application id.
    if (db->isServer()) {
        // A server runs the script as one transaction: all of it or nothing.
        db->beginTransaction();
        bool ok = true;
        // Because ok short-circuits, the statements stop at the first failure, and the whole
        // transaction is then rolled back.
        for (const QString& statement : PostgresDialect::creationStatements(creationStatements()))
            ok = ok && execute(db, statement);
        if (!ok) {
            db->rollbackTransaction();
            return false;
        }
        // The indexes go in a transaction of their own, and only after the structure has been
        // committed.
        return db->commitTransaction() && ensureIndexes(db);
    }
    // A file is marked with the application id first, outside the script's transaction. Every
    // statement then runs even after one fails, and the result is false if any of them failed.
    bool ok = execute(db, applicationIdStatement());
    for (const QString& statement : creationStatements())
        ok = execute(db, statement) && ok;
    // Indexes are attempted even when a creation statement failed, because ensureIndexes is
    // evaluated before ok.
    return ensureIndexes(db) && ok;
}

QStringList indexStatements()
{
    QStringList statements;
    // Makes one statement per pair, named after the table and column; for example, Joint and
    // Morphology give CREATE INDEX IF NOT EXISTS [IX_Joint_Morphology] ON [Joint]([Morphology]).
    // IF NOT EXISTS lets the list run again on a file that already has some of the indexes.
    for (const auto& [table, column] : IndexedColumns)
        statements.append(QStringLiteral("CREATE INDEX IF NOT EXISTS [IX_%1_%2] ON [%1]([%2])")
                              .arg(QLatin1String(table), QLatin1String(column)));
    return statements;
}

bool ensureIndexes(DB* db)
{
    // Every index statement runs even after one fails. Any failure rolls back all of them, so the
    // file gains either every missing index or none.
    db->beginTransaction();
    bool ok = true;
    for (const QString& statement : indexStatements())
        ok = execute(db, statement) && ok;
    if (!ok) {
        db->rollbackTransaction();
        return false;
    }
    return db->commitTransaction();
}

namespace {

// An identifier from the file, quoted for SQL.
QString quoted(const QString& identifier)
{
    // Doubles each double quote inside the name, so a"b becomes "a""b", and a name read from the
    // file cannot end the quoted identifier early.
    return QLatin1Char('"') + QString(identifier).replace('"', QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// Whether some index of the file's table starts with the column (the Id is
// the row id, which needs none).
bool hasIndexOn(DB* db, const QString& table, const QString& column)
{
    // Column 1 of index_list is the index name. All names are collected before any index_info
    // query runs.
    std::unique_ptr<QSqlQuery> indexes(
        db->exec(QStringLiteral("PRAGMA main.index_list([%1])").arg(table)));
    QStringList names;
    while (indexes->next())
        names.append(indexes->value(1).toString());
    for (const QString& index : std::as_const(names)) {
        std::unique_ptr<QSqlQuery> columns(
            db->exec(QStringLiteral("PRAGMA main.index_info(%1)").arg(quoted(index))));
        // Only the first row of index_info, the leading column of the index, is compared. An index
        // that holds the column further along does not count, because it cannot serve a lookup by
        // that column alone.
        if (columns->next() &&
            columns->value(2).toString().compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A temporary table of the same name and columns, with Id as its row id,
// holding the file table's rows.
bool copyToTemporary(DB* db, const QString& table)
{
    // A pass before this one on the same connection made the copy already.
    const std::unique_ptr<QSqlQuery> copied(db->execBound(
        QStringLiteral("SELECT name FROM temp.sqlite_master WHERE type = 'table' AND name = ?"),
        table));
    if (db->next(*copied))
        return true;
    // table_info lists the columns in their stored order, so the copy's columns line up with the
    // SELECT * below.
    std::unique_ptr<QSqlQuery> info(
        db->exec(QStringLiteral("PRAGMA main.table_info([%1])").arg(table)));
    QStringList columns;
    while (info->next()) {
        const QString name = info->value(1).toString();
        QString declared = info->value(2).toString();
        // Keeps only the letters and spaces of the declared type, so VARCHAR(20) becomes VARCHAR.
        // NOT NULL, REFERENCES and defaults are not part of this value and are not copied.
        declared.remove(QRegularExpression(QStringLiteral("[^A-Za-z ]")));
        // A column named Id, in any case, becomes the primary key, as in "Id" INTEGER PRIMARY KEY,
        // which makes it the row id of the copy.
        columns.append(QStringLiteral("%1 %2%3").arg(
            quoted(name), declared,
            name.compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0
                ? QStringLiteral(" PRIMARY KEY")
                : QString()));
    }
    if (execute(db, QStringLiteral("CREATE TEMP TABLE [%1] (%2)").arg(table, columns.join(", "))) &&
        execute(db, QStringLiteral("INSERT INTO temp.[%1] SELECT * FROM main.[%1]").arg(table)))
        return true;
    // A copy that could not be created or filled is dropped, so the pass reads the file's table
    // rather than a partial copy.
    execute(db, QStringLiteral("DROP TABLE IF EXISTS temp.[%1]").arg(table));
    return false;
}

} // namespace

int indexTemporaryCopies(DB* db)
{
    // A server joins unindexed tables by hashing; it needs no copies.
    if (db->isServer())
        return 0;
    // Each table enters the list once, however many of its indexed columns lack an index.
    QStringList unindexed;
    for (const auto& [table, column] : IndexedColumns) {
        const QString name = QLatin1String(table);
        if (!unindexed.contains(name) && !hasIndexOn(db, name, QLatin1String(column)))
            unindexed.append(name);
    }
    int copied = 0;
    for (const QString& name : std::as_const(unindexed)) {
        if (!copyToTemporary(db, name))
            continue;
        ++copied;
        // Every listed index of a copied table is created in the temp schema, not only the missing
        // ones. The results of these statements are not checked, and a copy that an earlier pass
        // made is counted again.
        for (const auto& [table, column] : IndexedColumns) {
            if (name == QLatin1String(table))
                execute(db, QStringLiteral("CREATE INDEX temp.[IX_%1_%2] ON [%1]([%2])")
                                .arg(QLatin1String(table), QLatin1String(column)));
        }
    }
    return copied;
}

int structureVersion(DB* db)
{
    // A file without Meta counts as version 1.
    if (!db->tableExists(QStringLiteral("Meta")))
        return 1;
    // Text, reals, NULL, blobs and numbers beyond int are no version; nor is
    // the first of several rows, which another row may contradict.
    const QString typeOf = db->isServer() ? QStringLiteral("CAST(pg_typeof(DBStructVer) AS TEXT)")
                                          : QStringLiteral("typeof(DBStructVer)");
    // LIMIT 2 fetches a second row only to learn that there is one.
    std::unique_ptr<QSqlQuery> query(
        db->exec(QStringLiteral("SELECT %1, DBStructVer FROM Meta LIMIT 2").arg(typeOf)));
    // No row at all gives -1, which is kept apart from UnknownVersion.
    if (!query->next())
        return -1;
    // pg_typeof names 2- and 8-byte integers smallint and bigint; both fold into integer, which is
    // what SQLite's typeof and the server give for the rest. For example, a single row holding 2
    // gives integer and 2, so the result is 2, while a row holding 2.0 is typed real and gives
    // UnknownVersion.
    QString type = query->value(0).toString();
    if (type == QLatin1String("smallint") || type == QLatin1String("bigint"))
        type = QStringLiteral("integer");
    const qlonglong stored = query->value(1).toLongLong();
    if (query->next() || type != QLatin1String("integer") || stored < 0 ||
        stored > std::numeric_limits<int>::max())
        return UnknownVersion;
    return int(stored);
}

QStringList columnNames(const QString& table)
{
    // Matches a bracketed name followed by one of the four column types, so REFERENCES
    // [Morphology]([Id]), CONSTRAINT [FK1] and UNIQUE ([Category], [Name]) yield no names; for
    // example, Joint gives Id and Morphology.
    static const QRegularExpression column(
        QStringLiteral("\\[(\\w+)\\] (?:INTEGER|VARCHAR|REAL|BOOL)"));
    // The closing bracket and the space keep the prefix to that one table's statement, so Link
    // does not also match LinkType.
    const QString prefix = QStringLiteral("CREATE TABLE [%1] ").arg(table);
    QStringList names;
    for (const QString& statement : creationStatements()) {
        if (!statement.startsWith(prefix))
            continue;
        for (auto it = column.globalMatch(statement); it.hasNext();)
            names.append(it.next().captured(1));
    }
    return names;
}

QString structureProblem(DB* db)
{
    // tables() may mark the connection as failed. Only a failure that begins with this call is
    // reported, so one left over from an earlier read does not stop the check.
    const bool failedBefore = db->readFailed();
    const QStringList tables = db->tables();
    if (!failedBefore && db->readFailed())
        return QStringLiteral("cannot read the file");
    // A server folds names to lower case.
    QSet<QString> present;
    // For a server, names are lowered on both sides of the comparison; for a file, they are kept
    // as they are.
    for (const QString& name : tables)
        present.insert(db->isServer() ? name.toLower() : name);
    auto isPresent = [db, &present](const QString& table) {
        return present.contains(db->isServer() ? table.toLower() : table);
    };
    // Without Meta the file is judged as version 1, and a missing table then means it is no
    // library at all rather than a damaged one.
    const bool version1 = !isPresent(QStringLiteral("Meta"));
    for (const QString& table : tableNames()) {
        if (table == QLatin1String("Meta"))
            continue;
        if (!isPresent(table))
            return version1 ? QStringLiteral("not a Tessora library (no table %1)").arg(table)
                            : QStringLiteral("the library lacks table %1").arg(table);
        const QStringList stored = db->columns(table);
        const QStringList wanted = columnNames(table);
        // Columns are compared by position, ignoring case; stored columns beyond the wanted ones
        // are never looked at.
        for (qsizetype i = 0; i < wanted.size(); ++i) {
            if (i < stored.size() && stored.at(i).compare(wanted.at(i), Qt::CaseInsensitive) == 0)
                continue;
            // The columns a version-1 library lacks come last in their tables.
            if (version1 && i == stored.size() &&
                Version1Lacks.contains(table + '.' + wanted.at(i)))
                break;
            // Tells a column that sits at another position apart from one that is absent.
            const bool elsewhere = stored.contains(wanted.at(i), Qt::CaseInsensitive);
            return elsewhere ? QStringLiteral("column %2 of table %1 is out of its place")
                                   .arg(table, wanted.at(i))
                             : QStringLiteral("table %1 lacks column %2").arg(table, wanted.at(i));
        }
    }
    return QString();
}

QString versionProblem(int version)
{
    return version == UnknownVersion ? QStringLiteral("unknown structure version") : QString();
}

bool isIntact(DB* db)
{
    // A server keeps its own pages sound; there is nothing to ask it.
    if (db->isServer())
        return db->isOpen();
    // integrity_check(1) stops after the first problem and returns a single row reading ok when it
    // finds none. No row, or any other text, counts as damaged.
    std::unique_ptr<QSqlQuery> check(db->exec(QStringLiteral("PRAGMA integrity_check(1)")));
    return check->next() && check->value(0).toString() == QLatin1String("ok");
}

QStringList danglingReferences(DB* db, const QString& table, int id)
{
    QStringList found;
    if (db->isServer() || !tableNames().contains(table))
        return found;
    // Each row of foreign_key_check is a broken reference: column 1 is the row id, which the Id
    // column holds, and column 3 is the number of the foreign key.
    std::unique_ptr<QSqlQuery> check(
        db->exec(QStringLiteral("PRAGMA foreign_key_check(%1)").arg(table)));
    QList<int> keys;
    while (db->next(*check))
        if (check->value(1).toInt() == id)
            keys.append(check->value(3).toInt());
    if (keys.isEmpty())
        return found;
    QHash<int, QString> columns;
    std::unique_ptr<QSqlQuery> list(
        db->exec(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(table)));
    while (db->next(*list))
        columns.insert(list->value(0).toInt(), list->value(3).toString());
    for (int key : keys) {
        const QString column = columns.value(key);
        // Reads the row's value of the broken column, giving for example "Link 5: Type 99 not
        // found"; NULL is written when no value is read.
        std::unique_ptr<QSqlQuery> value(
            db->execBound(QStringLiteral("SELECT %1 FROM %2 WHERE Id = ?").arg(column, table), id));
        found.append(QStringLiteral("%1 %2: %3 %4 not found")
                         .arg(table)
                         .arg(id)
                         .arg(column, db->next(*value) ? value->value(0).toString()
                                                       : QStringLiteral("NULL")));
    }
    return found;
}

bool upgradeStructure(DB* db, int version)
{
    // Only version 1 has an upgrade; the current version, -1 and UnknownVersion all report success
    // without writing.
    if (version != 1)
        return true;
    db->beginTransaction();
    // Every statement runs even after one fails, and any failure rolls back the whole upgrade,
    // including the new Meta row.
    bool ok = db->isServer() || execute(db, applicationIdStatement());
    for (const char* statement : UpgradeStatements)
        ok = execute(db, QString::fromLatin1(statement)) && ok;
    if (!ok) {
        db->rollbackTransaction();
        return false;
    }
    return db->commitTransaction();
}

} // namespace Tessora::Schema
