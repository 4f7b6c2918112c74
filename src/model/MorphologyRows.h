#pragma once

#include "ChildRows.h"

namespace Tessora {

class DB;

// The rows below one stored morphology's joints and links, read when the
// morphology is loaded: one statement per table, and for nerve points one per
// level of the deepest tree. Joints, links, nerves and their points take their
// children from here instead of selecting them one parent at a time.
class MorphologyRows
{
public:
    MorphologyRows(DB* db, int morphologyId);

    const ChildRows& paramsByJoint() const { return m_params; }
    const ChildRows& digitsByLink() const { return m_digits; }
    const ChildRows& nervesByLink() const { return m_nerves; }
    const ChildRows& subJointsByLink() const { return m_subJoints; }
    // Every point of every nerve, reached from the nerves' root points.
    const ChildRows& pointsById() const { return m_pointsById; }
    const ChildRows& pointsByParent() const { return m_pointsByParent; }

private:
    ChildRows m_params;
    ChildRows m_digits;
    ChildRows m_nerves;
    ChildRows m_subJoints;
    ChildRows m_pointsById;
    ChildRows m_pointsByParent;
};

} // namespace Tessora
