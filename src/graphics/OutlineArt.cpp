/*
 * Turns plain SVG text into layered outlines and caches them per file. fromSvg checks for an svg
 * root, reads its view box and makes each path child a layer through readLayer and readPathData;
 * any other element or unreadable path rejects the whole picture. It then builds the disjoint
 * layers by taking from each layer what the layers above it cover. load keeps every result, null
 * pictures included, in a static hash, so a file is read at most once per process.
 */
#include "OutlineArt.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace Tessora {

namespace {

// Sign and exponent letters count as number characters, so "1e-3" is read as one token.
bool isNumberChar(QChar c)
{
    return c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E';
}

// Reads path data of absolute moves and lines ("M x y x y ... Z", a move's
// further points being lines); false for anything else, such as curves or
// relative commands, which these files never hold.
bool readPathData(QStringView data, QPainterPath* path)
{
    QChar command;
    QList<double> pending;
    bool started = false;
    qsizetype i = 0;
    while (i < data.size()) {
        const QChar c = data[i];
        if (c.isSpace() || c == u',') {
            ++i;
        } else if (isNumberChar(c)) {
            // A sign ends the number unless it follows an exponent letter: "10-5" reads as 10 and
            // -5, while "1e-5" stays one number.
            qsizetype end = i + 1;
            while (end < data.size() && isNumberChar(data[end]) &&
                   !((data[end] == u'-' || data[end] == u'+') && data[end - 1] != u'e' &&
                     data[end - 1] != u'E'))
                ++end;
            bool ok = false;
            const double value = data.mid(i, end - i).toDouble(&ok);
            if (!ok || !qIsFinite(value) || command.isNull() || command == u'Z')
                return false;
            pending.append(value);
            // Coordinates pair up; the first pair after M moves, then the command turns into L so
            // further pairs draw lines: "M 0 0 10 0 10 10 Z" gives a move and two lines, closed.
            if (pending.size() == 2) {
                if (command == u'M') {
                    path->moveTo(pending[0], pending[1]);
                    started = true;
                    command = u'L';
                } else {
                    path->lineTo(pending[0], pending[1]);
                }
                pending.clear();
            }
            i = end;
        } else {
            // A letter is refused while half a pair is pending, and any letter other than M, L or
            // Z is refused.
            if (!pending.isEmpty() || (c != u'M' && c != u'L' && c != u'Z'))
                return false;
            // A line needs a point to start from.
            if (c != u'M' && !started)
                return false;
            if (c == u'Z')
                path->closeSubpath();
            command = c;
            ++i;
        }
    }
    // An odd coordinate left over, or data with no move at all (empty d included), is refused.
    return pending.isEmpty() && started;
}

QRectF readViewBox(const QXmlStreamAttributes& attributes)
{
    const QStringList numbers =
        attributes.value(QLatin1String("viewBox"))
            .toString()
            .split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    // Four numbers split by spaces or commas; a token that is no number reads as 0, and fromSvg
    // then refuses a zero width or height.
    if (numbers.size() == 4)
        return QRectF(numbers[0].toDouble(), numbers[1].toDouble(), numbers[2].toDouble(),
                      numbers[3].toDouble());
    // Without a view box, the width and height attributes span an area starting at the origin.
    return QRectF(0, 0, attributes.value(QLatin1String("width")).toDouble(),
                  attributes.value(QLatin1String("height")).toDouble());
}

bool readLayer(const QXmlStreamAttributes& attributes, OutlineArt::Layer* layer)
{
    // A missing fill or a name QColor does not know gives an invalid colour, which refuses the
    // layer.
    layer->colour = QColor(attributes.value(QLatin1String("fill")).toString());
    if (!layer->colour.isValid())
        return false;
    // Any fill-rule other than evenodd is taken as nonzero, the SVG default.
    if (attributes.value(QLatin1String("fill-rule")) == QLatin1String("evenodd"))
        layer->path.setFillRule(Qt::OddEvenFill);
    else
        layer->path.setFillRule(Qt::WindingFill);
    return readPathData(attributes.value(QLatin1String("d")), &layer->path);
}

} // namespace

OutlineArt OutlineArt::fromSvg(const QByteArray& svg)
{
    QXmlStreamReader xml(svg);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("svg"))
        return {};
    OutlineArt art;
    art.m_viewBox = readViewBox(xml.attributes());
    // Written as a negation so that a NaN width or height fails too.
    if (!(art.m_viewBox.width() > 0 && art.m_viewBox.height() > 0))
        return {};
    while (xml.readNextStartElement()) {
        Layer layer;
        if (xml.name() != QLatin1String("path") || !readLayer(xml.attributes(), &layer))
            return {};
        art.m_layers.append(layer);
        // Passes over the path's content and end tag, so the next call finds its sibling.
        xml.skipCurrentElement();
    }
    // Malformed XML anywhere refuses the picture, even after layers were read.
    if (xml.hasError())
        return {};
    QPainterPath covered;
    // Walking down from the topmost layer, covered holds the union of all layers above; prepend
    // keeps the original order. With three layers, layer 2 stays whole, layer 1 loses what layer 2
    // covers, and layer 0 loses what 1 and 2 cover.
    for (qsizetype i = art.m_layers.size() - 1; i >= 0; --i) {
        const Layer& layer = art.m_layers[i];
        art.m_disjointLayers.prepend({layer.path.subtracted(covered), layer.colour});
        covered = covered.united(layer.path);
    }
    return art;
}

const OutlineArt& OutlineArt::load(const QString& fileName)
{
    // A file that cannot be opened or parsed is stored as a null picture too, so it is not tried
    // again.
    static QHash<QString, OutlineArt> pictures;
    auto found = pictures.find(fileName);
    if (found == pictures.end()) {
        QFile file(fileName);
        const OutlineArt art =
            file.open(QIODevice::ReadOnly) ? fromSvg(file.readAll()) : OutlineArt();
        found = pictures.insert(fileName, art);
    }
    return *found;
}

} // namespace Tessora
