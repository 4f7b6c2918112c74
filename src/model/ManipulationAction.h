#pragma once

#include "ActionAreaPoint.h"
#include "DBElement.h"
#include "DBElementData.h"

#include <QList>
#include <QPointF>
#include <QVector>
#include <optional>

namespace Tessora {

class Manipulation;
class Morphology;

// One step of a manipulation's action tree. Every kind is this class driven by
// its KindInfo: the kinds differ only in their inputs, fields and tables, so
// loading, saving, removing, copying and comparing are written once here. The
// kind classes (MorphologyAction, RemoveAction, ...) choose the kind and expose
// the accessors that make sense for it.
//
// An action has two rows: its kind row (id(); area points refer to it) and its
// common ManipulationAction row (save()'s result; inputs and RootAction refer to
// that one).
class ManipulationAction : public DBElement
{
public:
    // The number is the kind's column in the ManipulationAction row.
    enum class Kind
    {
        Morphology = 1,
        Remove,
        Crop,
        Join,
        Irradiation,
        Reverse,
        Relocate
    };
    static constexpr int KindCount = 7;

    struct KindInfo
    {
        Kind kind;
        // The kind table, which is also the kind's column in ManipulationAction.
        const char* table;
        // 0 for a morphology selector (a leaf, column "Morphology"), else 1 or 2.
        int inputCount;
        const char* inputColumns[2];
        // Columns "VectX", "VectY", "Rot".
        bool placed;
        // Column "Reversed".
        bool mirrored;
        // Set for the kinds that have an area polygon.
        std::optional<ActionAreaPoint::OwnerKind> areaKind;
    };
    static const KindInfo& kindInfo(Kind kind);

    ~ManipulationAction() override;

    int id() const override { return m_kindData.id(); }
    int save(DB* db) override;
    bool remove() override;
    // Same kind and content; inputs compared recursively.
    virtual bool isEqual(const ManipulationAction& other) const;
    // Deep copy of the action and its input subtree.
    virtual ManipulationAction* clone(Manipulation* manipulation, ManipulationAction* toAction,
                                      bool keepIds) const;
    virtual void replaceFromAction(ManipulationAction* oldAction, ManipulationAction* newAction);
    // Takes the action out of its chain, handing its (first) input to its
    // consumer; returns that input.
    virtual ManipulationAction* unlink();
    // Takes the action and its whole input subtree out of the manipulation;
    // their rows are deleted at the manipulation's next save.
    virtual void detach();
    virtual QList<Morphology*> usedMorphologies() const;

    // The action and its input subtree in tree order: an action before its
    // inputs, the first input's subtree before the second's. Trees of a file
    // may be as deep as it likes, so code that visits them walks these lists
    // instead of recursing.
    QList<ManipulationAction*> subtree();
    QList<const ManipulationAction*> subtree() const;
    // The same actions with every action after its inputs (the first input's
    // subtree, then the second's): the order in which they can be written.
    QList<ManipulationAction*> subtreeInputsFirst();

    Kind kind() const { return m_info->kind; }
    const KindInfo& kindInfo() const { return *m_info; }
    int commonId() const { return m_common.id(); }
    // The kind row (the table of the kind, its Id).
    const DBElementData& kindData() const { return m_kindData; }
    Manipulation* manipulation() const { return m_manipulation; }
    ManipulationAction* toAction() const { return m_toAction; }
    void setToAction(ManipulationAction* action) { m_toAction = action; }
    int inputCount() const { return m_info->inputCount; }
    // Null for a missing input of a damaged file.
    ManipulationAction* input(int index) const { return m_inputs[index]; }

    // Fields of the kinds that have them (see KindInfo); defaults otherwise.
    QPointF vect() const { return m_vect; }
    double rot() const { return m_rot; }
    bool reversed() const { return m_reversed; }
    const QList<ActionAreaPoint*>& areaPoints() const { return m_areaPoints; }
    QVector<QPointF> polygon() const;
    Morphology* morphology() const { return m_morphology; }
    // Polygon editing, for the kinds that have an area (one area designer
    // serves them all). index < 0 (or past the end) appends; the following
    // vertices are renumbered.
    ActionAreaPoint* addAreaPoint(const QPointF& point, int index = -1);
    bool removeAreaPoint(int index);

protected:
    // A new action; a morphology selector takes ownership of morphology.
    ManipulationAction(Kind kind, Manipulation* manipulation, ManipulationAction* input1,
                       ManipulationAction* input2, ManipulationAction* toAction,
                       Morphology* morphology = nullptr);
    // Loads the kind row and the area points; the manipulation then loads the
    // inputs, whose common Ids the action keeps until then.
    ManipulationAction(Kind kind, ManipulationAction* toAction, Manipulation* manipulation,
                       int kindId, int commonId, DB* db);
    // Copies the action alone, without inputs; clone() copies the subtree.
    ManipulationAction(const ManipulationAction& other, Manipulation* manipulation,
                       ManipulationAction* toAction, bool keepIds);

    ManipulationAction* fromAction() const { return m_inputs[0]; }
    ManipulationAction* fromAction1() const { return m_inputs[0]; }
    ManipulationAction* fromAction2() const { return m_inputs[1]; }
    void setVect(const QPointF& vect) { m_vect = vect; }
    void setRot(double rot) { m_rot = rot; }
    void setReversed(bool reversed) { m_reversed = reversed; }
    void setMorphology(Morphology* morphology);

private:
    friend class Manipulation;
    friend class ManipulationSnapshot;

    // Creates an action of the kind, loaded as by the loading constructor.
    static ManipulationAction* load(Kind kind, ManipulationAction* toAction,
                                    Manipulation* manipulation, int kindId, int commonId, DB* db);
    void renumberAreaPoints(int from);
    ManipulationAction* copyAlone(Manipulation* manipulation, ManipulationAction* toAction,
                                  bool keepIds) const;
    // Everything but the inputs.
    bool hasEqualContent(const ManipulationAction& other) const;
    // The kind row, the area points and the common row; the inputs must have
    // been written.
    bool saveRows(DB* db);
    // The common row, area points and kind row, not the inputs.
    bool removeRows();

    const KindInfo* m_info;
    Manipulation* m_manipulation;
    ManipulationAction* m_toAction;
    ManipulationAction* m_inputs[2] = {nullptr, nullptr};
    // The inputs' common Ids from the kind row, until the manipulation has
    // loaded them.
    QVariant m_inputIds[2];
    QPointF m_vect;
    double m_rot = 0.0;
    bool m_reversed = false;
    QList<ActionAreaPoint*> m_areaPoints;
    Morphology* m_morphology = nullptr;
    DBElementData m_common;
    DBElementData m_kindData;
};

} // namespace Tessora
