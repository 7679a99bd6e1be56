#include "HexLimits.h"

#include "GridCells.h"
#include "ModelData.h"

bool IsWithinHexLimits(const CModelData* model, int32_t code, uint16_t value) {
    const tagParameter* parameter =
        model && code >= 0 ? model->Parameter(code / 65536, code % 65536) : nullptr;
    if (!parameter)
        return false;
    return GridCells::ToInt(parameter->minimumText) <= value &&
           value <= GridCells::ToInt(parameter->maximumText);
}
