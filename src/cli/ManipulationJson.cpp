#include "ManipulationJson.h"

#include "Category.h"
#include "JsonId.h"
#include "Manipulation.h"
#include "ManipulationAction.h"
#include "Morphology.h"

#include <QJsonArray>

namespace Tessora::Cli {

QJsonObject ManipulationJson::record(DB* db, int id)
{
    return toJson(Manipulation(id, db));
}

QJsonObject ManipulationJson::toJson(const Manipulation& manipulation)
{
    return {{QStringLiteral("Id"), manipulation.id()},
            {QStringLiteral("Category"), jsonId(manipulation.category())},
            {QStringLiteral("Name"), manipulation.name()},
            {QStringLiteral("RootAction"), actionJson(manipulation.rootAction())}};
}

QJsonValue ManipulationJson::actionJson(const ManipulationAction* action)
{
    if (!action)
        return QJsonValue(QJsonValue::Null);
    const ManipulationAction::KindInfo& kind = action->kindInfo();
    QJsonObject json{{QStringLiteral("Id"), action->commonId()},
                     {QStringLiteral("Kind"), QString::fromLatin1(kind.table)},
                     {QStringLiteral("KindId"), action->id()}};
    if (kind.inputCount == 0)
        json.insert(QStringLiteral("Morphology"), jsonId(action->morphology()));
    for (int i = 0; i < kind.inputCount; ++i)
        json.insert(QString::fromLatin1(kind.inputColumns[i]), actionJson(action->input(i)));
    if (kind.placed) {
        json.insert(QStringLiteral("VectX"), action->vect().x());
        json.insert(QStringLiteral("VectY"), action->vect().y());
        json.insert(QStringLiteral("Rot"), action->rot());
    }
    if (kind.mirrored)
        json.insert(QStringLiteral("Reversed"), action->reversed());
    if (kind.areaKind) {
        QJsonArray points;
        for (const ActionAreaPoint* point : action->areaPoints())
            points.append(QJsonObject{{QStringLiteral("Id"), point->id()},
                                      {QStringLiteral("PointInd"), point->pointInd()},
                                      {QStringLiteral("PointX"), point->point().x()},
                                      {QStringLiteral("PointY"), point->point().y()}});
        json.insert(QStringLiteral("AreaPoint"), points);
    }
    return json;
}

} // namespace Tessora::Cli
