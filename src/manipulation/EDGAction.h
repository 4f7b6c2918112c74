#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QString>

namespace Tessora {

class ManipulationAction;

// One node of the manipulation graph: a circle with the caption of the action
// it stands for. Selected by a click (with Ctrl, toggled), never dragged: the
// layout places it.
class EDGAction : public QGraphicsItem
{
public:
    enum
    {
        Type = UserType + 161
    };

    explicit EDGAction(ManipulationAction* action, QGraphicsItem* parent = nullptr);
    ~EDGAction() override = default;

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    ManipulationAction* action() const { return m_action; }
    QString label() const { return m_label; }
    void setLabel(const QString& label);
    QColor outlineColor() const { return m_outlineColor; }
    void setOutlineColor(const QColor& color);

    // The font a caption is drawn in: the usual size, smaller where the caption
    // would not fit inside the circle otherwise.
    static QFont captionFont(const QString& label);
    // How wide a caption may be.
    static qreal captionWidth();

protected:
    // A press neither drags nor selects: the release selects the node.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    ManipulationAction* m_action;
    QString m_label;
    QColor m_labelColor = Qt::black;
    QColor m_fillColor = Qt::white;
    QColor m_outlineColor = Qt::darkBlue;
};

} // namespace Tessora
