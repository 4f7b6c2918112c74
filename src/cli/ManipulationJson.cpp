#include "ManipulationJson.h"

#include "Category.h"
#include "GeometryLimits.h"
#include "JsonId.h"
#include "JsonTree.h"
#include "Manipulation.h"
#include "ManipulationAction.h"
#include "Morphology.h"

#include <QJsonArray>

namespace Tessora::Cli {

QByteArray ManipulationJson::record(DB* db, int id)
{
    const Manipulation manipulation(id, db);
    // Values no picture can hold are exported as they are (infinities as
    // null), and reported as damage.
    GeometryLimits::problems(manipulation, true);
    return toJson(manipulation);
}

QByteArray ManipulationJson::toJson(const Manipulation& manipulation)
{
    const QList<QByteArray> open =
        JsonTree::around({{QStringLiteral("Id"), manipulation.id()},
                          {QStringLiteral("Category"), jsonId(manipulation.category())},
                          {QStringLiteral("Name"), manipulation.name()}},
                         {QStringLiteral("RootAction")});
    return open.at(0) + actionJson(manipulation.rootAction()) + open.at(1);
}

namespace {

// The fields of one action, its inputs left out.
QJsonObject actionFields(const ManipulationAction& action)
{
    const ManipulationAction::KindInfo& kind = action.kindInfo();
    QJsonObject json{{QStringLiteral("Id"), action.commonId()},
                     {QStringLiteral("Kind"), QString::fromLatin1(kind.table)},
                     {QStringLiteral("KindId"), action.id()}};
    if (kind.inputCount == 0)
        json.insert(QStringLiteral("Morphology"), jsonId(action.morphology()));
    if (kind.placed) {
        json.insert(QStringLiteral("VectX"), action.vect().x());
        json.insert(QStringLiteral("VectY"), action.vect().y());
        json.insert(QStringLiteral("Rot"), action.rot());
    }
    if (kind.mirrored)
        json.insert(QStringLiteral("Reversed"), action.reversed());
    if (kind.areaKind) {
        QJsonArray points;
        for (const ActionAreaPoint* point : action.areaPoints())
            points.append(QJsonObject{{QStringLiteral("Id"), point->id()},
                                      {QStringLiteral("PointInd"), point->pointInd()},
                                      {QStringLiteral("PointX"), point->point().x()},
                                      {QStringLiteral("PointY"), point->point().y()}});
        json.insert(QStringLiteral("AreaPoint"), points);
    }
    return json;
}

} // namespace

QByteArray ManipulationJson::actionJson(const ManipulationAction* action)
{
    if (!action)
        return "null";
    // Action chains are as long as a file makes them.
    return JsonTree::write(action, [](const ManipulationAction* current) {
        const ManipulationAction::KindInfo& kind = current->kindInfo();
        QStringList inputKeys;
        for (int i = 0; i < kind.inputCount; ++i)
            inputKeys.append(QString::fromLatin1(kind.inputColumns[i]));
        const QList<QByteArray> open = JsonTree::around(actionFields(*current), inputKeys);
        QList<JsonTree::Piece<ManipulationAction>> pieces{open.at(0)};
        for (int i = 0; i < kind.inputCount; ++i) {
            if (const ManipulationAction* input = current->input(i))
                pieces.append(input);
            else
                pieces.append(QByteArray("null"));
            pieces.append(open.at(i + 1));
        }
        return pieces;
    });
}

} // namespace Tessora::Cli
