#pragma once

#include "DBElement.h"
#include "DBElementData.h"

#include <QList>
#include <QSet>
#include <QString>

namespace Tessora {

class Category;
class CropAction;
class IrradiationAction;
class JoinAction;
class ManipulationAction;
class Morphology;
class RelocateAction;
class RemoveAction;
class ReverseAction;

// A surgical manipulation: a tree of actions whose leaves select morphologies
// and whose root produces the final piece. The manipulation owns every action
// of the tree; actions taken out wait in its removed elements until the next
// save deletes their rows.
class Manipulation : public DBElement
{
public:
    // Starts with one morphology selector holding the category's default
    // morphology (its "Wild Type" one, if db has one).
    Manipulation(DB* db, Category* category);
    // Loaded as a reference (DBElementData::ReferenceLoading), it reads its
    // own row alone, and removing it is refused.
    Manipulation(int id, DB* db);
    Manipulation(const Manipulation& other, bool keepIds);
    Manipulation& operator=(const Manipulation& other);
    ~Manipulation() override;

    int id() const override { return m_data.id(); }
    int save(DB* db) override;
    bool remove() override;

    Category* category() const { return m_category; }
    void setCategory(Category* category) { m_category = category; }
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // Null only for a damaged file whose root action is missing.
    ManipulationAction* rootAction() const { return m_root; }
    // After loading in post-order (inputs before their consumer, the root
    // last); after copying in tree order from the root.
    const QList<ManipulationAction*>& actions() const { return m_actions; }

    // Each inserts a new action after `after`, an action of this manipulation
    // (null otherwise): it takes `after`'s product and `after`'s place as input
    // of its consumer, or becomes the root.
    RemoveAction* addRemoveAction(ManipulationAction* after);
    CropAction* addCropAction(ManipulationAction* after);
    IrradiationAction* addIrradiationAction(ManipulationAction* after);
    ReverseAction* addReverseAction(ManipulationAction* after);
    RelocateAction* addRelocateAction(ManipulationAction* after);
    // The join's second input is a new selector holding morphology, which the
    // manipulation takes over in every case.
    JoinAction* addJoinAction(ManipulationAction* after, Morphology* morphology);
    // Refuses morphology selectors that feed another action or are the root.
    bool removeAction(ManipulationAction* action);

    // Replaces the whole tree by a copy of other's, to be written as new rows;
    // the old rows are deleted at the next save. Keeps this manipulation's Id.
    void copyContentFrom(const Manipulation& other);
    bool isEqual(const Manipulation& other) const;
    QList<Morphology*> usedMorphologies() const;

private:
    friend class ManipulationAction;
    friend class ManipulationSnapshot;

    // Loads the tree below the root's common row, input by input with an
    // explicit stack, and lists its actions inputs first.
    ManipulationAction* loadTree(const QVariant& rootId);
    // Loads the action of a common row without its inputs; null when the row
    // is missing, has no kind or was met before in this tree (a damaged file
    // may loop). Problems are reported on the referring row's column.
    ManipulationAction* loadAction(const QVariant& commonId, ManipulationAction* consumer,
                                   const DBElementData& referrer, const char* column);
    // Called by ManipulationAction::detach() with the actions leaving.
    void takeOut(const QList<ManipulationAction*>& actions);
    template <class Action> Action* insertAfter(ManipulationAction* after);
    void link(ManipulationAction* after, ManipulationAction* created);
    void adoptTreeOf(const Manipulation& other, bool keepIds);

    DBElementData m_data;
    Category* m_category = nullptr;
    QString m_name;
    ManipulationAction* m_root = nullptr;
    QList<ManipulationAction*> m_actions;
    // Common Ids met while loading; empty otherwise.
    QSet<int> m_loadingIds;
};

} // namespace Tessora
