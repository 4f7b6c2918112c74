#pragma once

#include "DBElement.h"

#include <QJsonValue>

namespace Tessora::Cli {

// A reference as export-json writes it: the Id, or null when it did not load.
inline QJsonValue jsonId(const DBElement* element)
{
    return element ? QJsonValue(element->id()) : QJsonValue(QJsonValue::Null);
}

} // namespace Tessora::Cli
