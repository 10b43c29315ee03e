/*
 * Checks a sequence record and returns the first problem found as a message naming the sequence,
 * or an empty string when there is none.
 */
#include "app/sequences/sequenceblueprint.h"

#include "app/Groups/groupcontent.h"

namespace OV2 {

QString SequenceBlueprint::loadingError() const
{
    // Tested before the loop, so an oversized record is refused without walking it: 30 groups
    // pass, 31 do not.
    if (int(groups.size()) > maxGroups)
        return QStringLiteral("The sequence \"%1\" has %2 groups, more than %3")
            .arg(name)
            .arg(groups.size())
            .arg(maxGroups);
    if (position) {
        const QString misplaced = position->loadingError();
        if (!misplaced.isEmpty())
            return QStringLiteral("The sequence \"%1\": %2").arg(name, misplaced);
    }
    // Identifiers start at 1 and are unique within the sequence: 1, 2, 2 fails at the third group.
    QSet<int> seen;
    for (const std::shared_ptr<GroupContentBlueprint>& g : groups) {
        if (!g)
            return QStringLiteral("The sequence \"%1\" has an empty group record").arg(name);
        if (g->groupId < 1)
            return QStringLiteral("The sequence \"%1\" has a group with the invalid identifier %2").arg(name).arg(g->groupId);
        if (seen.contains(g->groupId))
            return QStringLiteral("The sequence \"%1\" has two groups with the identifier %2").arg(name).arg(g->groupId);
        seen.insert(g->groupId);
    }
    return QString();
}

} // namespace OV2
