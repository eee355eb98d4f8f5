/*
 * Answers the virtual controller's questions about its fault plan and uses up counted faults as it
 * asks.
 */
#include "emulator/ControllerFaultPlan.h"

#include <algorithm>

ControllerFaultPlan::Maker ControllerFaultPlan::maker() const
{
    return makerOverride.value_or (makerIdentifier);
}

bool ControllerFaultPlan::refusesSnapshotChange (std::initializer_list<std::pair<int, int>> places)
{
    // A counted refusal is used up first, even by a change that the place rule would refuse
    // anyway; the place rule itself is never used up.
    if (snapshotChangesToRefuse > 0)
    {
        --snapshotChangesToRefuse;
        return true;
    }

    return refusedSnapshotPlace.has_value()
        && std::find (places.begin(), places.end(), *refusedSnapshotPlace) != places.end();
}

std::optional<ControllerFaultPlan::AnswerFault> ControllerFaultPlan::takeAnswerFault (AnsweredBy kind)
{
    std::optional<AnswerFault> fault;
    // Every plan of this kind counts down. If several reach zero at once, the one later in the
    // list decides. For example, with nth 2 the first call leaves 1 and the second returns the
    // fault.
    for (auto& planned : answerFaults)
        if (planned.kind == kind && --planned.nth == 0)
            fault = planned.fault;

    // Spent ones go, and so do ones that could never come (nth of 0 or less).
    answerFaults.erase (std::remove_if (answerFaults.begin(), answerFaults.end(),
                                        [] (const PlannedAnswerFault& planned) { return planned.nth <= 0; }),
                        answerFaults.end());
    return fault;
}
