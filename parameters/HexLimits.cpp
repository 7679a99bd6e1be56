#include "HexLimits.h"

#include "GridCells.h"
#include "ModelData.h"
#include "PollPlan.h"

bool IsWithinHexLimits(const CModelData* model, int32_t code, uint16_t value) {
    // Numbers need not follow the table's positions: a group may skip some.
    const int group = code / 65536;
    const int position = model && code >= 0 ? CPollPlan::Position(*model, group, code % 65536) : -1;
    const tagParameter* parameter = position >= 0 ? model->Parameter(group, position) : nullptr;
    if (!parameter)
        return false;
    return GridCells::ToInt(parameter->minimumText) <= value &&
           value <= GridCells::ToInt(parameter->maximumText);
}
