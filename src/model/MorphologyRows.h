#pragma once

#include "ChildRows.h"

#include <QList>
#include <QSet>

namespace Tessora {

class DB;
class PreloadedRows;

// The rows below one stored morphology's joints and links, read when the
// morphology is loaded: one statement per table, and for nerve points one per
// level of the deepest tree. Joints, links, nerves and their points take their
// children from here instead of selecting them one parent at a time.
class MorphologyRows
{
public:
    MorphologyRows(DB* db, int morphologyId);
    // The rows of many morphologies, read with the same few statements: their
    // own rows, joints and links go into preloaded, and while this exists,
    // morphologies loaded by Id from db that it covers take their rows from
    // here and from preloaded (which must outlive it). Without graphs, only
    // their own rows are read.
    MorphologyRows(DB* db, const QList<int>& morphologyIds, PreloadedRows& preloaded,
                   bool graphs = true);
    ~MorphologyRows();
    MorphologyRows(const MorphologyRows&) = delete;
    MorphologyRows& operator=(const MorphologyRows&) = delete;

    // Whether morphologies loaded by Id now read their own rows alone
    // (Morphology::GraphSkipping).
    static bool graphsSkipped();

    // The rows read for many morphologies that cover the one of db with the
    // Id; null when none does.
    static const MorphologyRows* covering(const DB* db, int morphologyId);

    const ChildRows& paramsByJoint() const { return m_params; }
    const ChildRows& digitsByLink() const { return m_digits; }
    const ChildRows& nervesByLink() const { return m_nerves; }
    const ChildRows& subJointsByLink() const { return m_subJoints; }
    // Every point of every nerve, reached from the nerves' root points.
    const ChildRows& pointsById() const { return m_pointsById; }
    const ChildRows& pointsByParent() const { return m_pointsByParent; }

private:
    // How statements choose the rows they read: the end of the statement and
    // the value bound to it.
    struct Choice
    {
        QString statementEnd;
        QVariant value;
    };
    // joints ends the statements of the joints' children, links those of the
    // links' children.
    void readGraphRows(DB* db, const Choice& joints, const Choice& links);

    const DB* m_db = nullptr;
    QSet<int> m_covered;
    ChildRows m_params;
    ChildRows m_digits;
    ChildRows m_nerves;
    ChildRows m_subJoints;
    ChildRows m_pointsById;
    ChildRows m_pointsByParent;
};

} // namespace Tessora
